/*
 * Checks the library's hooks, the replaceable routines it calls through: their results at load,
 * the default key source and the default change listener. Most defaults simply answer 0.
 */
#include "state_fixture.h"

namespace {

using Hooks = StateFixture;

TEST_F(Hooks, DefaultsAtLoad) {
  EXPECT_EQ(hook_set_mode(80, 25), 0);
  EXPECT_EQ(hook_notify(nullptr, 9), 0);
  EXPECT_EQ(hook_event_ready(), 0);
  EXPECT_EQ(hook_unget_event(nullptr), 0);
  EXPECT_EQ(hook_dispatch(nullptr), 0);
  EXPECT_EQ(hook_drag_scroll(nullptr), 0);
  EXPECT_EQ(hook_pointer_guard(1), 0);
  EXPECT_EQ(hook_pointer_guard(0), 0);
  EXPECT_EQ(hooks.copy_cells, &drv_copy_cells);
  FarPtr screen = hook_screen_address(SEG_MONO);
  EXPECT_EQ(screen.seg, SEG_MONO);
  EXPECT_EQ(screen.off, 0);
}

// For an extended key, DOS function 6 gives a zero first and the scan code on the next call; the
// source joins both into one code, so 0x48 becomes 0x4800.
TEST_F(Hooks, TheDefaultEventSourceReadsKeysThroughDos) {
  front.key('A').key(0x4800).key(0x3B00);
  EXPECT_EQ(hook_get_event(nullptr), 0x0041);
  EXPECT_EQ(hook_get_event(nullptr), 0x4800) << "an extended key is its scan code * 256";
  EXPECT_EQ(key_read(), 0x3B00);
  EXPECT_GT(front.dos_calls(0x06), 0u);
}

}  // namespace

namespace {

int own_calls = 0;
int own_args[7];
// Notes its arguments, the window as 1 or 0, and returns 42, a value the default listener would
// not give by itself.
int own_routine(Window* window, int op, int phase, int a, int b, int c, int d) {
  ++own_calls;
  int args[7] = {window != nullptr, op, phase, a, b, c, d};
  for (int i = 0; i < 7; ++i) own_args[i] = args[i];
  return 42;
}

TEST_F(Hooks, TheDefaultChangeListenerCallsTheWindowsOwnRoutine) {
  ViewGeometry geometry;
  Window window;
  window.geometry = &geometry;
  // Reset before both calls, so a final count of 1 also shows that the first reached no routine.
  own_calls = 0;
  EXPECT_EQ(hook_change(&window, WEV_MOVE, WEV_BEFORE, 1, 2, 3, 4), 0) << "no own routine";
  geometry.own_handler = own_routine;
  EXPECT_EQ(hook_change(&window, WEV_MOVE, WEV_BEFORE, 1, 2, 3, 4), 42);
  EXPECT_EQ(own_calls, 1);
  int expected[7] = {1, WEV_MOVE, WEV_BEFORE, 1, 2, 3, 4};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(own_args[i], expected[i]) << "argument " << i;
}

}  // namespace
