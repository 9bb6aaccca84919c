/*
 * Checks the numbered lists in which the library keeps handles: adding, looking up and removing,
 * which list numbers are accepted, and what happens without memory. A handle is just an address
 * here, so pointers to local ints serve. Each entry takes near memory, which removal must return.
 */
#include "state_fixture.h"

namespace {

using HandleLists = StateFixture;

// The order of steps matters. With a and b in the list, b is the tail; if removing it left the
// tail on its old node, c would be hooked onto that node and could not be found from a. Removing a
// next takes the head away, and c must still be found.
TEST_F(HandleLists, AddContainsAndRemove) {
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(handle_list_add(HANDLE_LIST_FIELDS, &a), 1);
  EXPECT_EQ(handle_list_add(HANDLE_LIST_FIELDS, &b), 1);
  EXPECT_EQ(handle_list_contains(HANDLE_LIST_FIELDS, &a), 1);
  EXPECT_EQ(handle_list_contains(HANDLE_LIST_FIELDS, &b), 1);
  EXPECT_EQ(handle_list_contains(HANDLE_LIST_FIELDS, &c), 0);
  EXPECT_EQ(handle_list_contains(HANDLE_LIST_MENUS, &a), 0) << "the lists are separate";

  // Removing the tail moves the tail back, so a later add is still reachable.
  EXPECT_EQ(handle_list_remove(HANDLE_LIST_FIELDS, &b), 1);
  EXPECT_EQ(handle_list_remove(HANDLE_LIST_FIELDS, &b), 0) << "removed already";
  EXPECT_EQ(handle_list_add(HANDLE_LIST_FIELDS, &c), 1);
  EXPECT_EQ(handle_list_remove(HANDLE_LIST_FIELDS, &a), 1);
  EXPECT_EQ(handle_list_contains(HANDLE_LIST_FIELDS, &c), 1);
  EXPECT_EQ(handle_list_remove(HANDLE_LIST_FIELDS, &c), 1);
  // The list is empty now; head and tail both start afresh.
  EXPECT_EQ(handle_list_add(HANDLE_LIST_FIELDS, &a), 1);
  EXPECT_EQ(handle_list_contains(HANDLE_LIST_FIELDS, &a), 1);
  EXPECT_EQ(handle_list_remove(HANDLE_LIST_FIELDS, &a), 1);
  EXPECT_EQ(pc_near_in_use(), 0u) << "every node's bytes are given back";
}

TEST_F(HandleLists, OnlyLists0To4Without1Exist) {
  int a = 0;
  for (int list : {1, -1, 5}) {
    EXPECT_EQ(handle_list_add(list, &a), 0) << "list " << list;
    EXPECT_EQ(handle_list_contains(list, &a), 0) << "list " << list;
    EXPECT_EQ(handle_list_remove(list, &a), 0) << "list " << list;
  }
  for (int list : {0, 2, 3, 4}) {
    EXPECT_EQ(handle_list_add(list, &a), 1) << "list " << list;
    EXPECT_EQ(handle_list_remove(list, &a), 1) << "list " << list;
  }
}

// The list code begins no operation of its own, so the error is charged to the one its caller
// began.
TEST_F(HandleLists, NoNearMemoryFailsWithCode6) {
  int a = 0;
  pc_set_near_budget(0);
  begin_operation(OP_HOTKEY_ADD);
  EXPECT_EQ(handle_list_add(HANDLE_LIST_MENUS, &a), 0);
  EXPECT_EQ(winlib_state.last_error, ERR_NEAR_MEMORY);
  EXPECT_EQ(winlib_state.error_operation, OP_HOTKEY_ADD);
  EXPECT_EQ(handle_list_contains(HANDLE_LIST_MENUS, &a), 0);
}

}  // namespace
