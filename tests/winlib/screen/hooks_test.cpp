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

TEST_F(Hooks, TheDefaultEventSourceReadsKeysThroughDos) {
  front.key('A').key(0x4800).key(0x3B00);
  EXPECT_EQ(hook_get_event(nullptr), 0x0041);
  EXPECT_EQ(hook_get_event(nullptr), 0x4800) << "an extended key is its scan code * 256";
  EXPECT_EQ(key_read(), 0x3B00);
  EXPECT_GT(front.dos_calls(0x06), 0u);
}

}  // namespace
