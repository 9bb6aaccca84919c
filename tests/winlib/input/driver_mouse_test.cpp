// The mouse services over int 33h and clock_ms.
#include "driver_fixture.h"

namespace {
using DriverMouseTest = DriverTest;
}

// A reset puts the count at -1, hidden. Showing stops at 0 however often it is called, but each
// hide takes off one more, so two hides lead from 0 to -2 and would need two shows to undo.
TEST_F(DriverMouseTest, ResetShowAndHideKeepTheVisibilityCount) {
  EXPECT_EQ(mou_reset(), 2);
  EXPECT_EQ(mouse_state.visibility, -1);
  EXPECT_EQ(mou_show(), 0);
  EXPECT_EQ(mou_show(), 0);
  EXPECT_EQ(pc_mouse_state().visibility, 0);
  EXPECT_EQ(mou_hide(), -1);
  EXPECT_EQ(mou_hide(), -2);
  EXPECT_EQ(pc_mouse_state().visibility, -2);
  EXPECT_EQ(mou_reset(), 2);
  EXPECT_EQ(mouse_state.visibility, -1);
}

TEST_F(DriverMouseTest, WithoutAMouseDriverResetFails) {
  pc_reset(PcConfig{.mouse_present = false});
  EXPECT_EQ(mou_reset(), -1);
  EXPECT_EQ(mouse_state.visibility, -1);
}

TEST_F(DriverMouseTest, ButtonInformationPassesTheButtonNumber) {
  pc_reset(PcConfig{.mouse_buttons = 3});
  EXPECT_EQ(mou_reset(), 3);
  // The pointer moves between press and release, so each query must report the place of its own
  // event: 40, 16 for the press and 48 for the release. Buttons are asked for by mask, 4 for
  // button 2 and 2 for button 1, while the return value is the mask of buttons held now, here
  // button 1 only.
  pc_mouse_move(40, 16);
  pc_mouse_button(2, true);  // middle
  pc_mouse_move(48, 24);
  pc_mouse_button(2, false);
  pc_mouse_button(1, true);
  std::uint16_t count = 0;
  std::int16_t x = 0, y = 0;
  EXPECT_EQ(mou_press_info(4, count, x, y), 0x0002);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 16);
  EXPECT_EQ(mou_release_info(4, count, x, y), 0x0002);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 48);
  EXPECT_EQ(mou_press_info(2, count, x, y), 0x0002);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(mou_press_info(1, count, x, y), 0x0002);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(mou_read(x, y), 0x0002);
  EXPECT_EQ(x, 48);
  EXPECT_EQ(y, 24);
}

TEST_F(DriverMouseTest, MovesUseTheScaleFactors) {
  mou_reset();
  // Cells become pointer units by multiplying with these factors: column 10 gives 80 and row 3
  // gives 24. mou_move_to_pixel takes its values unscaled.
  mouse_state.units_per_col = 8;
  mouse_state.units_per_row = 8;
  mou_move_to_cell(10, 3);
  std::int16_t x = 0, y = 0;
  mou_read(x, y);
  EXPECT_EQ(x, 80);
  EXPECT_EQ(y, 24);
  mou_move_to_pixel(5, 6);
  mou_read(x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  std::int16_t dx = 0, dy = 0;
  mou_motion(dx, dy);
  EXPECT_EQ(dx, 0);  // placing the pointer is no motion
  pc_mouse_move(9, 6);
  mou_motion(dx, dy);
  EXPECT_EQ(dx, 4);
}

TEST_F(DriverMouseTest, LimitsAreSetOnlyForNonNegativeRanges) {
  mou_reset();
  // Each axis is judged by itself. The first call has a negative x minimum and sets only the y
  // range, the second sets only the x range, so functions 07h and 08h are each called once and the
  // skipped axis keeps its earlier limits.
  mou_set_limits(-1, 100, 8, 96);
  PcMouseState s = pc_mouse_state();
  EXPECT_EQ(s.x_min, 0);
  EXPECT_EQ(s.x_max, 639);
  EXPECT_EQ(s.y_min, 8);
  EXPECT_EQ(s.y_max, 96);
  mou_set_limits(16, 320, -5, -5);
  s = pc_mouse_state();
  EXPECT_EQ(s.x_min, 16);
  EXPECT_EQ(s.x_max, 320);
  EXPECT_EQ(s.y_max, 96);
  EXPECT_EQ(screen.mouse_calls(0x07), 1u);
  EXPECT_EQ(screen.mouse_calls(0x08), 1u);
}

TEST_F(DriverMouseTest, StateIsSavedAndRestored) {
  mou_reset();
  mou_move_to_pixel(100, 50);
  // The size comes from the mouse driver, so it has to be asked for before the buffer is
  // allocated.
  const std::uint16_t size = mou_state_size();
  ASSERT_GT(size, 0);
  const FarPtr buffer = pc_far_alloc(size);
  mou_save_state(buffer);
  mou_move_to_pixel(0, 0);
  mou_restore_state(buffer);
  std::int16_t x = 0, y = 0;
  mou_read(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(screen.mouse_calls(0x15), 3u);
}

TEST_F(DriverMouseTest, ClockCountsMillisecondsSinceMidnightInHundredths) {
  EXPECT_EQ(clock_ms(), 12u * 3600u * 1000u);
  // The DOS clock has a resolution of 10 ms, so of the 4567 ms only 4560 show up: 43,200,000 for
  // noon plus 180,000 plus 4,560.
  pc_advance_time(3 * 60 * 1000 + 4567);
  EXPECT_EQ(clock_ms(), 12u * 3600u * 1000u + 3u * 60u * 1000u + 4560u);
}

TEST_F(DriverMouseTest, WaitingOnTheClockEnds) {
  const std::uint32_t deadline = clock_ms() + 4;
  // Nothing here advances the time, so reading the clock must itself move it on. The limit of 100
  // reads turns a clock that stands still into a failure instead of an endless loop.
  int reads = 0;
  while (clock_ms() < deadline) ASSERT_LT(++reads, 100);
}
