// Hot keys: the sorted list, the enable count, the scope window, busy
// entries and the errors.
#include <functional>
#include <string>
#include <vector>

#include "tests/winlib/input/events_fixture.h"

namespace {

using HotKeys = EventsTest;

// Records which procedures ran, and in what order. It outlives a single test, so a test that
// checks it must clear it first.
std::vector<std::string> calls;
void first(int) {
  calls.push_back("first");
}
void second(int) {
  calls.push_back("second");
}
void other(int) {
  calls.push_back("other");
}

std::vector<int> list_keys() {
  std::vector<int> keys;
  for (const HotKey* h = winlib_state.hotkeys; h != nullptr; h = h->next) keys.push_back(h->key);
  return keys;
}

// Keys are kept in ascending order, and a new binding goes in front of older ones for the same
// key. Dispatch therefore runs second before first, and removing key 5 takes off the newest
// binding and brings the older one back into use.
TEST_F(HotKeys, TheListIsSortedAndTheNewestBindingOfAKeyComesFirst) {
  calls.clear();
  ASSERT_EQ(hotkey_add(5, first, nullptr), 0);
  ASSERT_EQ(hotkey_add(3, other, nullptr), 0);
  ASSERT_EQ(hotkey_add(9, other, nullptr), 0);
  ASSERT_EQ(hotkey_add(5, second, nullptr), 0);
  EXPECT_EQ(list_keys(), (std::vector<int>{3, 5, 5, 9}));
  EXPECT_EQ(hotkey_dispatch(5), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
  ASSERT_EQ(hotkey_remove(5, nullptr), 0);
  EXPECT_EQ(hotkey_dispatch(5), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(hotkey_dispatch(4), 0);
}

TEST_F(HotKeys, ErrorsOfAddingAndRemoving) {
  Window* w = bordered(5, 5, 10, 3, 10, 3);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(hotkey_add(1, first, w), 0);
  // This window was never made by window_create, so it must be refused although its address is
  // valid. Being static, it can be used in the lambda without a capture.
  static Window bogus;
  struct Case {
    const char* name;
    std::function<int()> call;
    int code;
    int op;
  };
  // The binding added above is key 1 with window w. Removal has to match both, so the right key
  // with a null window fails just as another key with the right window does.
  const Case cases[] = {
      {"null procedure", [] { return hotkey_add(1, nullptr, nullptr); }, ERR_NULL_PROCEDURE,
       OP_HOTKEY_ADD},
      {"invalid window", [] { return hotkey_add(1, first, &bogus); }, ERR_NOT_WINDOW,
       OP_HOTKEY_ADD},
      {"removing with another window", [] { return hotkey_remove(1, nullptr); },
       ERR_HOTKEY_NOT_FOUND, OP_HOTKEY_REMOVE},
      {"removing another key", [w] { return hotkey_remove(2, w); }, ERR_HOTKEY_NOT_FOUND,
       OP_HOTKEY_REMOVE},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that an error code left by the case before cannot pass for this
    // one.
    winlib_state.last_error = 0;
    EXPECT_EQ(c.call(), -1) << c.name;
    EXPECT_EQ(winlib_state.last_error, c.code) << c.name;
    EXPECT_EQ(winlib_state.error_operation, c.op) << c.name;
  }
  EXPECT_EQ(hotkey_remove(1, w), 0);
  EXPECT_EQ(winlib_state.hotkeys, nullptr);
}

TEST_F(HotKeys, NoMemoryRecordsCode6) {
  // The budget is set to exactly what is in use, so the next near allocation, the one for the new
  // entry, must fail.
  pc_set_near_budget(pc_near_in_use());
  EXPECT_EQ(hotkey_add(1, first, nullptr), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NEAR_MEMORY);
  EXPECT_EQ(winlib_state.error_operation, OP_HOTKEY_ADD);
}

// Key -1 stands for no key but moves the enable count: removing it lowers the count, adding it
// raises it, and the null procedure is accepted there. Keys work only while the count is above 0.
// Here it goes 1, 0, -1, 0, 1, so two removals need two additions before key 7 is dispatched
// again.
TEST_F(HotKeys, TheEnableCountSwitchesHotKeysOffAndOn) {
  calls.clear();
  ASSERT_EQ(hotkey_add(7, first, nullptr), 0);
  EXPECT_EQ(hotkey_remove(-1, nullptr), 0);
  EXPECT_EQ(hotkey_dispatch(7), 0) << "count 0";
  EXPECT_EQ(hotkey_remove(-1, nullptr), 0);
  EXPECT_EQ(hotkey_add(-1, nullptr, nullptr), 0);
  EXPECT_EQ(hotkey_dispatch(7), 0) << "count back to 0 only";
  EXPECT_EQ(hotkey_add(-1, nullptr, nullptr), 0);
  EXPECT_EQ(hotkey_dispatch(7), 1);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(HotKeys, AKeyBoundToAWindowWorksWhileTheScopeIsThatWindowOrAboveIt) {
  Window* dialog = bordered(5, 5, 20, 5, 20, 5);
  Window* inner = bordered(7, 7, 5, 1, 5, 1);
  Window* innermost = bordered(8, 7, 2, 1, 2, 1);
  Window* elsewhere = bordered(40, 15, 10, 3, 10, 3);
  // The windows form a chain, dialog over inner over innermost, with 'j' bound to the middle one.
  // The key is taken when the scope is inner itself or its parent, or when there is no scope, but
  // not when the scope is the child or an unrelated window.
  ASSERT_EQ(window_attach(dialog, inner, nullptr), 0);
  ASSERT_EQ(window_attach(inner, innermost, nullptr), 0);
  ASSERT_EQ(hotkey_add('j', first, inner), 0);
  ASSERT_EQ(hotkey_add('u', second, nullptr), 0);
  struct Case {
    const char* name;
    Window* scope;
    int taken;
  };
  const Case cases[] = {
      {"no scope", nullptr, 1},    {"the window", inner, 1},         {"its parent", dialog, 1},
      {"its child", innermost, 0}, {"another window", elsewhere, 0},
  };
  for (const Case& c : cases) {
    calls.clear();
    set_scope_window(c.scope);
    EXPECT_EQ(hotkey_dispatch('j'), c.taken) << c.name;
    EXPECT_EQ(calls.size(), static_cast<std::size_t>(c.taken)) << c.name;
    EXPECT_EQ(hotkey_dispatch('u'), 1) << c.name << ": a key with no window always works";
  }
  // The scope is cleared while the window it names still exists, because the fixture closes all
  // windows after the test.
  set_scope_window(nullptr);
}

TEST_F(HotKeys, ABindingSkippedForItsWindowLetsAnOtherBindingOfTheKeyTakeIt) {
  Window* dialog = bordered(5, 5, 20, 5, 20, 5);
  Window* elsewhere = bordered(40, 15, 10, 3, 10, 3);
  ASSERT_EQ(hotkey_add('k', other, nullptr), 0);
  ASSERT_EQ(hotkey_add('k', first, dialog), 0);  // newest: tried first
  calls.clear();
  // The newest binding belongs to dialog and is out of scope here, so the search must go on to the
  // older one without a window. With the scope on dialog, the newest wins again.
  set_scope_window(elsewhere);
  EXPECT_EQ(hotkey_dispatch('k'), 1);
  set_scope_window(dialog);
  EXPECT_EQ(hotkey_dispatch('k'), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"other", "first"}));
  set_scope_window(nullptr);
}

// Starts at a value other than the 0 or 1 that dispatch returns in these tests, so a result of 0
// proves that the nested call was made.
int nested_result = -2;
void reenter(int key) {
  calls.push_back("outer");
  nested_result = hotkey_dispatch(key);
}

TEST_F(HotKeys, ABusyEntryEndsTheSearchAndTheKeyIsNotTaken) {
  calls.clear();
  ASSERT_EQ(hotkey_add('b', other, nullptr), 0);
  // Added last, so it is found first. While it runs its entry is busy, and the nested dispatch
  // must stop there with 0 instead of going on to the older binding, so "other" never appears. The
  // mark must be gone afterwards, or the key would stay dead.
  ASSERT_EQ(hotkey_add('b', reenter, nullptr), 0);
  EXPECT_EQ(hotkey_dispatch('b'), 1);
  EXPECT_EQ(nested_result, 0) << "the busy entry is not re-entered nor passed over";
  EXPECT_EQ(calls, std::vector<std::string>{"outer"});
  EXPECT_EQ(winlib_state.hotkeys->busy, 0);
}

void remove_self(int key) {
  hotkey_remove(key, nullptr);
}

// The entry is freed while dispatch is still running its procedure, so dispatch must not write to
// it afterwards, not even to take back the busy mark. The key still counts as taken, because the
// procedure did run.
TEST_F(HotKeys, AProcedureThatRemovesItsOwnEntryTouchesNothingFreed) {
  ASSERT_EQ(hotkey_add('r', remove_self, nullptr), 0);
  EXPECT_EQ(hotkey_dispatch('r'), 1);
  EXPECT_EQ(winlib_state.hotkeys, nullptr);
  EXPECT_EQ(hotkey_dispatch('r'), 0);
}

TEST_F(HotKeys, BindingTheSameProcedureAgainAtARestartKeepsOneEntry) {
  // A program that builds its screen afresh binds Ctrl+C to its background
  // window each time: after three builds one key press runs it once.
  calls.clear();
  // Closing all windows leaves the hot key in the list, bound to a window that is gone. Adding the
  // same key and procedure must then bind the entry to the new background rather than add a second
  // one. The last build is left open so that the key can be tried.
  for (int build = 0; build < 3; ++build) {
    Window* background = bordered(0, 0, 78, 23, 78, 23);
    ASSERT_EQ(hotkey_add(3, first, background), 0);
    EXPECT_EQ(list_keys(), std::vector<int>{3}) << "build " << build;
    EXPECT_EQ(winlib_state.hotkeys->window, background);
    if (build < 2) window_close_all();
  }
  EXPECT_EQ(hotkey_dispatch(3), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  // Another procedure on the key, or the same one on a live other window,
  // is a binding of its own.
  Window* dialog = bordered(5, 5, 20, 5, 20, 5);
  // The background is still open here, so the same procedure on another window counts as a
  // separate binding and the list grows.
  ASSERT_EQ(hotkey_add(3, first, dialog), 0);
  ASSERT_EQ(hotkey_add(3, second, nullptr), 0);
  EXPECT_EQ(list_keys(), (std::vector<int>{3, 3, 3}));
}

}  // namespace
