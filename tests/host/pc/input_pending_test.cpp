// What a front end learns of the input it gave: the keys still in the
// type-ahead buffer, the mouse presses and releases not yet asked for, and a
// count of what the program took.
#include "tests/host/pc/pc_fixture.h"

namespace {

using InputPending = PcTest;

TEST_F(InputPending, KeysAndMouseCountsUntilTheProgramTakesThem) {
  EXPECT_EQ(pc_inputs_taken(), 0u);
  ASSERT_TRUE(pc_push_key(0x4800));  // Up: two bytes for DOS
  ASSERT_TRUE(pc_push_key('a'));
  EXPECT_EQ(pc_keys_pending(), 2u);
  call(0x21, 0x0600, 0, 0, 0x00FF);  // the 0 of Up
  EXPECT_EQ(pc_keys_pending(), 2u) << "Up's scan code is still to come";
  call(0x21, 0x0600, 0, 0, 0x00FF);
  EXPECT_EQ(pc_keys_pending(), 1u);
  EXPECT_EQ(pc_inputs_taken(), 2u);

  EXPECT_FALSE(pc_mouse_events_pending());
  pc_mouse_button(0, true);
  pc_mouse_button(0, false);
  EXPECT_TRUE(pc_mouse_events_pending());
  call(0x33, 0x0005, 0);  // presses of the left button
  EXPECT_TRUE(pc_mouse_events_pending()) << "the release is still to be asked for";
  call(0x33, 0x0006, 0);
  EXPECT_FALSE(pc_mouse_events_pending());
  EXPECT_EQ(pc_inputs_taken(), 4u);
  call(0x33, 0x0006, 0);
  EXPECT_EQ(pc_inputs_taken(), 4u) << "an empty count takes nothing";
}

}  // namespace
