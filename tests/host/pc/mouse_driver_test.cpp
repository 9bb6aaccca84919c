// The mouse driver's functions and the front end's side of the mouse.
#include "pc_fixture.h"

namespace {
using MouseDriverTest = PcTest;
}

TEST_F(MouseDriverTest, ResetReportsTheButtonsAndHidesThePointer) {
  RegisterBlock r = call(0x33, 0x0000);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
  PcMouseState s = pc_mouse_state();
  EXPECT_EQ(s.visibility, -1);
  EXPECT_EQ(s.x, 320);
  EXPECT_EQ(s.y, 100);
  EXPECT_EQ(s.x_max, 639);
  EXPECT_EQ(s.y_max, 199);
  call(0x33, 0x0001);
  call(0x33, 0x0001);  // the count stops at 0
  EXPECT_EQ(pc_mouse_state().visibility, 0);
  call(0x33, 0x0002);
  call(0x33, 0x0002);
  EXPECT_EQ(pc_mouse_state().visibility, -2);
  EXPECT_EQ(screen.mouse_calls(0x02), 2u);
}

TEST_F(MouseDriverTest, WithoutAMouseNothingAnswers) {
  pc_reset(PcConfig{.mouse_present = false});
  const RegisterBlock r = call(0x33, 0x0000);
  EXPECT_EQ(r.ax, 0x0000);
}

TEST_F(MouseDriverTest, PressesAndReleasesAreCountedWithTheirPlaces) {
  call(0x33, 0x0000);
  pc_mouse_move(100, 40);
  pc_mouse_button(0, true);
  pc_mouse_move(120, 48);
  pc_mouse_button(0, false);
  pc_mouse_button(0, false);  // no change, no release
  pc_mouse_button(1, true);
  RegisterBlock r = call(0x33, 0x0005, 0);
  EXPECT_EQ(r.ax, 0x0002);  // the right button is held now
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 40);
  r = call(0x33, 0x0006, 0);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 120);
  EXPECT_EQ(r.dx, 48);
  EXPECT_EQ(call(0x33, 0x0005, 0).bx, 0);  // counts start again
  EXPECT_EQ(call(0x33, 0x0005, 1).bx, 1);
  r = call(0x33, 0x0003);
  EXPECT_EQ(r.bx, 2);
  EXPECT_EQ(r.cx, 120);
  EXPECT_EQ(r.dx, 48);
}

TEST_F(MouseDriverTest, LimitsClampThePointer) {
  call(0x33, 0x0000);
  call(0x33, 0x0007, 0, 300, 100);  // given in the wrong order
  call(0x33, 0x0008, 0, 16, 80);
  RegisterBlock r = call(0x33, 0x0003);
  EXPECT_EQ(r.cx, 300);
  EXPECT_EQ(r.dx, 80);
  pc_mouse_move(0, 500);
  r = call(0x33, 0x0003);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 80);
  call(0x33, 0x0004, 0, 200, 20);
  r = call(0x33, 0x0003);
  EXPECT_EQ(r.cx, 200);
  EXPECT_EQ(r.dx, 20);
}

TEST_F(MouseDriverTest, MotionCountersAndSavedState) {
  call(0x33, 0x0000);
  pc_mouse_move(330, 104);
  RegisterBlock r = call(0x33, 0x000B);
  EXPECT_EQ(static_cast<std::int16_t>(r.cx), 10);
  EXPECT_EQ(static_cast<std::int16_t>(r.dx), 8);  // two mickeys a unit down
  EXPECT_EQ(call(0x33, 0x000B).cx, 0);

  const std::uint16_t size = call(0x33, 0x0015).bx;
  const FarPtr buffer = pc_far_alloc(size);
  r = RegisterBlock{};
  r.ax = 0x0016;
  r.es = buffer.seg;
  r.dx = buffer.off;
  pc_int(0x33, r);
  call(0x33, 0x0001);
  call(0x33, 0x0004, 0, 0, 0);
  r.ax = 0x0017;
  pc_int(0x33, r);
  const PcMouseState s = pc_mouse_state();
  EXPECT_EQ(s.x, 330);
  EXPECT_EQ(s.y, 104);
  EXPECT_EQ(s.visibility, -1);
}

TEST_F(MouseDriverTest, AnIdleMousePollWaitsAndAScriptedClickArrives) {
  call(0x33, 0x0000);
  screen.mouse_move_to_cell(10, 5).mouse_click(0);
  call(0x33, 0x0003);  // nothing new: waits, the move arrives
  RegisterBlock r = call(0x33, 0x0003);
  EXPECT_EQ(r.cx / 8, 10);
  EXPECT_EQ(r.dx / 8, 5);
  r = call(0x33, 0x0005, 0);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(call(0x33, 0x0006, 0).bx, 1);
  EXPECT_GE(screen.waits(), 2u);
}

TEST_F(MouseDriverTest, ScriptWaitsUntilTheProgramHasTakenEarlierInput) {
  call(0x33, 0x0000);
  std::size_t keys_when_called = 99;
  screen.key('a').mouse_click(0).call([&] { keys_when_called = pc_keys_pending(); });
  call(0x33, 0x0003);  // waits: the key arrives
  call(0x33, 0x0003);  // waits again, but the key is not taken yet: no action
  EXPECT_EQ(screen.actions_left(), 2u);
  EXPECT_EQ(reg_lo(call(0x21, 0x0600, 0, 0, 0x00FF).ax), 'a');
  call(0x33, 0x0003);  // now the click
  call(0x33, 0x0003);  // its counts are still to be asked for: nothing
  EXPECT_EQ(screen.actions_left(), 1u);
  EXPECT_EQ(call(0x33, 0x0005, 0).bx, 1);
  EXPECT_EQ(call(0x33, 0x0006, 0).bx, 1);
  call(0x33, 0x0003);
  EXPECT_EQ(screen.actions_left(), 0u);
  EXPECT_EQ(keys_when_called, 0u);
}
