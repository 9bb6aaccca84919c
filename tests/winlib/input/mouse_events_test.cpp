// The mouse layer: presses, releases, drags and moves from the driver's
// counters, the content cell of an event, the queue, and the swap of the
// hook slots.
#include <functional>
#include <vector>

#include "tests/winlib/input/events_fixture.h"

namespace {

using Mouse = ScrolledWindowTest;

TEST_F(Mouse, APressAndReleaseBetweenTwoPollsGiveF011hThenF021hWithCount1) {
  move_to(12, 7);
  // Takes the move out of the way, so that the next poll holds only the press and the release.
  poll_events();
  press(0);
  release(0);
  const std::vector<InputEvent> events = poll_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, MOUSE_LEFT_PRESS);
  EXPECT_EQ(events[0].count, 1);
  EXPECT_EQ(events[1].code, MOUSE_LEFT_RELEASE);
  EXPECT_EQ(events[1].count, 1);
  EXPECT_EQ(events[0].window, window);
  // The view starts at (10, 5) and is scrolled by (3, 2): column 12 gives 12 - 10 + 3 = 5, and row
  // 7 gives 7 - 5 + 2 = 4.
  EXPECT_EQ(events[0].col, 2 + 3);
  EXPECT_EQ(events[0].row, 2 + 2);
  EXPECT_EQ(events[0].x, 12 * 8 + 4);
}

TEST_F(Mouse, TwoPressesBetweenPollsAreOneEventWithCount2) {
  press(1);
  release(1);
  // Two presses but one release, so the button is still down at the poll and the mask of the press
  // event shows it held.
  press(1);
  const std::vector<InputEvent> events = poll_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, MOUSE_RIGHT_PRESS);
  EXPECT_EQ(events[0].count, 2);
  EXPECT_EQ(events[0].buttons, BUTTON_RIGHT) << "the mask when queued";
  EXPECT_EQ(events[1].code, MOUSE_RIGHT_RELEASE);
  EXPECT_EQ(events[1].count, 1);
}

TEST_F(Mouse, AMoveInsideACellGivesNothingAndToTheNextCellWithRightHeldOneF082h) {
  pc_mouse_move(15 * 8 + 1, 8 * 8 + 1);
  poll_events();
  press(1);
  ASSERT_EQ(poll_events().size(), 1u) << "the press";
  // Pixel (126, 71) is still in cell (15, 8), since 126 / 8 and 71 / 8 round down to 15 and 8. The
  // next move to x 129 enters cell 16.
  pc_mouse_move(15 * 8 + 6, 8 * 8 + 7);
  EXPECT_TRUE(poll_events().empty()) << "same cell";
  pc_mouse_move(16 * 8 + 1, 8 * 8 + 7);
  const std::vector<InputEvent> events = poll_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, MOUSE_RIGHT_DRAG);
  EXPECT_EQ(events[0].count, 0);
}

TEST_F(Mouse, MovesGiveOneDragPerHeldButtonOrOneF040h) {
  // Makes the library treat the mouse as one with three buttons; with two, presses of button 2
  // give no event.
  mouse_state.buttons = 3;
  press(0);
  press(2);
  poll_events();
  // One move gives two events, as two buttons are held, and the left one comes first. After both
  // releases the same kind of move gives a single plain move.
  move_to(40, 20);
  std::vector<InputEvent> events = poll_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, MOUSE_LEFT_DRAG);
  EXPECT_EQ(events[1].code, MOUSE_MIDDLE_DRAG);
  release(0);
  release(2);
  poll_events();
  move_to(41, 20);
  events = poll_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, MOUSE_MOVE);
  EXPECT_EQ(events[0].window, nullptr);
  EXPECT_EQ(events[0].col, -1);
  EXPECT_EQ(events[0].row, -1);
}

TEST_F(Mouse, TheMiddleButtonCountsOnlyWithThreeButtons) {
  press(2);
  release(2);
  EXPECT_TRUE(poll_events().empty()) << "a two-button mouse";
}

TEST_F(Mouse, TheContentCellOfEveryPartOfAWindow) {
  // Inside the view the scroll is added: the bottom-right cell gives 29 - 10 + 3 = 22 and 10 - 5 +
  // 2 = 7. A border gives -1 or the content size, 30 or 12, however far the window is scrolled,
  // and the other coordinate is still counted as usual.
  struct Case {
    const char* name;
    int column, row;
    int col, row_expected;
  };
  // View at (10, 5), 20 x 6, origin (3, 2), content 30 x 12.
  const Case cases[] = {
      {"top-left of the view", 10, 5, 3, 2},
      {"bottom-right of the view", 29, 10, 22, 7},
      {"left border", 9, 7, -1, 4},
      {"top border", 12, 4, 5, -1},
      {"right border", 30, 7, 30, 4},
      {"bottom border", 12, 11, 5, 12},
      {"bottom-right corner", 30, 11, 30, 12},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(post_mouse_event(MOUSE_LEFT_PRESS, 1, c.column * 8 + 4, c.row * 8 + 4),
              MOUSE_LEFT_PRESS);
    InputEvent e;
    ASSERT_EQ(mouse_take_event(&e), 1);
    EXPECT_EQ(e.window, window) << c.name;
    EXPECT_EQ(e.col, c.col) << c.name;
    EXPECT_EQ(e.row, c.row_expected) << c.name;
    EXPECT_EQ(e.region_value, 0) << c.name;
  }
}

TEST_F(Mouse, AFullQueueDropsTheNewEvent) {
  // The x of each event is its number, so the first one taken shows whether the refused event has
  // pushed out the oldest.
  for (int i = 0; i < MOUSE_QUEUE_SIZE; ++i) ASSERT_EQ(post_mouse_event(0xF011, 1, i, 0), 0xF011);
  EXPECT_EQ(post_mouse_event(0xF012, 1, 0, 0), -1);
  EXPECT_EQ(mouse_queue_count(), MOUSE_QUEUE_SIZE);
  InputEvent e;
  mouse_take_event(&e);
  EXPECT_EQ(e.x, 0);
  EXPECT_EQ(mouse_unget_event(&e), 0xF011);
  EXPECT_EQ(mouse_unget_event(&e), -1) << "full again";
  // Only the 16 accepted posts are counted; neither the refused ones nor the event put back adds
  // to the number.
  EXPECT_EQ(winlib_state.mouse_events_queued, 16u);
}

TEST_F(Mouse, AReadyRecordGetsTheTimeWhenItHasNone) {
  // Moves the clock on, so that a time filled in by the library differs from a record's unset one.
  pc_advance_time(1000);
  InputEvent ready;
  ready.code = 0xF011;
  ready.col = 4;
  ASSERT_EQ(post_event_record(&ready), 0xF011);
  InputEvent e;
  ASSERT_EQ(mouse_take_event(&e), 1);
  EXPECT_EQ(e.time, clock_ms());
  EXPECT_EQ(e.col, 4);
}

TEST_F(Mouse, EnablingAndDisablingSwapHookSlots3To8) {
  EXPECT_EQ(hooks.get_event, read_event);
  EXPECT_EQ(hooks.event_ready, mouse_poll);
  EXPECT_EQ(hooks.unget_event, mouse_unget_event);
  EXPECT_EQ(hooks.dispatch, region_dispatch);
  EXPECT_EQ(hooks.drag_scroll, drag_scroll);
  EXPECT_EQ(hooks.pointer_guard, mouse_pointer_guard);
  EXPECT_EQ(driver_state.pointer_on, 1);
  EXPECT_EQ(pc_mouse_state().visibility, 0) << "the pointer is shown";
  EXPECT_EQ(mouse_disable(), 0);
  EXPECT_EQ(hooks.get_event, HOOK_DEFAULTS.get_event);
  EXPECT_EQ(hooks.event_ready, HOOK_DEFAULTS.event_ready);
  EXPECT_EQ(hooks.pointer_guard, HOOK_DEFAULTS.pointer_guard);
  // Only the mouse's own slots go back to their defaults, and mouse_enable later fills them again.
  EXPECT_EQ(hooks.notify, HOOK_DEFAULTS.notify) << "slots outside 3-8 stay";
  EXPECT_EQ(driver_state.pointer_on, 0);
  EXPECT_EQ(pc_mouse_state().visibility, -1);
  press(0);
  EXPECT_TRUE(poll_events().empty()) << "disabled: the mouse is not read";
  EXPECT_EQ(mouse_enable(), 0);
  EXPECT_EQ(hooks.get_event, read_event);
}

TEST_F(Mouse, ThePointerComesBackWhenTheMouseIsSwitchedOnAgain) {
  struct Case {
    const char* name;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"disabled once", [] { mouse_disable(); }},
      {"disabled twice", [] { mouse_disable(), mouse_disable(); }},
      {"shut down, then disabled", [] { mouse_shutdown(), mouse_disable(); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh init, which the last one needs because it shuts the mouse
    // down.
    ASSERT_EQ(mouse_init(), 0) << c.name;
    c.before();
    // The driver counts visibility, so a second hide would take it to -2 and a single show would
    // then leave the pointer hidden. Disabling twice must therefore hide it once.
    EXPECT_EQ(pc_mouse_state().visibility, -1) << c.name << ": hidden";
    EXPECT_EQ(mouse_enable(), 0) << c.name;
    EXPECT_EQ(pc_mouse_state().visibility, 0) << c.name << ": shown again";
  }
}

TEST_F(Mouse, ShutdownResetsTheDriverAndLeavesTheSlots) {
  mouse_shutdown();
  EXPECT_EQ(mouse_state.enabled, 0);
  EXPECT_EQ(driver_state.pointer_on, 0);
  // Unlike mouse_disable, the shutdown leaves mouse_poll in its slot, so mouse_poll has to check
  // for itself that the mouse is off.
  EXPECT_EQ(hooks.get_event, read_event);
  EXPECT_EQ(pc_mouse_state().visibility, -1);
  press(0);
  EXPECT_EQ(mouse_poll(), 0);
}

TEST_F(Mouse, ConfiningThePointerToAWindowAndToTheScreen) {
  // The limits are the first pixels of the outer cells of the view: columns 10 to 29 give 80 and
  // 232, rows 5 to 10 give 40 and 80.
  ASSERT_EQ(confine_pointer(window), 0);
  PcMouseState s = pc_mouse_state();
  EXPECT_EQ(s.x_min, 80);
  EXPECT_EQ(s.x_max, 29 * 8);
  EXPECT_EQ(s.y_min, 40);
  EXPECT_EQ(s.y_max, 10 * 8);
  ASSERT_EQ(confine_pointer(nullptr), 0);
  s = pc_mouse_state();
  EXPECT_EQ(s.x_max, 79 * 8);
  EXPECT_EQ(s.y_max, 24 * 8);
  Window bogus;
  EXPECT_EQ(confine_pointer(&bogus), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
}

TEST_F(Mouse, SavedDriverStatesArePushedAndPopped) {
  move_to(5, 5);
  const int first = mouse_push_state();
  ASSERT_GT(first, 0);
  move_to(50, 20);
  const int second = mouse_push_state();
  ASSERT_GT(second, first);
  move_to(70, 1);
  // The states form a stack: going back to the first one restores its position, x 44, and makes
  // the second handle unknown.
  EXPECT_EQ(mouse_pop_state(first), 0) << "drops the newer state too";
  EXPECT_EQ(pc_mouse_state().x, 5 * 8 + 4);
  winlib_state.last_error = 0;
  EXPECT_EQ(mouse_pop_state(second), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_MOUSE_STATE);
  EXPECT_EQ(mouse_pop_state(), -1) << "the list is empty";
}

TEST_F(Mouse, PointerWindowAndSnapshot) {
  // Column 30 is the right border, so the column returned is the content width; the row is 7 - 5 +
  // 2 = 4.
  move_to(30, 7);
  int col = 0, row = 0;
  EXPECT_EQ(pointer_window(&col, &row), window);
  EXPECT_EQ(col, 30);
  EXPECT_EQ(row, 4);
  InputEvent e;
  press(0);
  // A snapshot reads the mouse as it is now, without a poll. It describes no event, so its code is
  // 0.
  mouse_snapshot(&e);
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.buttons, BUTTON_LEFT);
  EXPECT_EQ(e.x, 30 * 8 + 4);
}

TEST_F(Mouse, ASecondPressWithinTheWaitIsADoublePress) {
  // Ten idle waits pass before the press and fit into the wait of 200; the hundred used below do
  // not.
  front.idle(10).call([] { press(0); });
  EXPECT_EQ(mouse_double_press(BUTTON_LEFT, 200), 1);
  front.idle(100).call([] { press(1); });
  EXPECT_EQ(mouse_double_press(BUTTON_RIGHT, 200), 0) << "too late";
  EXPECT_EQ(mouse_double_press(BUTTON_LEFT, 0, 2), 1) << "a count of 2 is one already";
}

TEST_F(Mouse, ClearingCountsDiscardsPendingPresses) {
  press(0);
  release(0);
  // Without this the poll would report the press and the release from the driver's counters.
  mouse_clear_counts();
  EXPECT_TRUE(poll_events().empty());
}

// Resets the machine with its own configuration and does not call the base SetUp, so that no mouse
// driver is there from the start.
class NoMouse : public EventsTest {
 protected:
  void SetUp() override {
    PcConfig config;
    config.mouse_present = false;
    reset(config);
  }
};

TEST_F(NoMouse, InitFailsAndSlot3ReturnsKeysOnly) {
  EXPECT_EQ(mouse_init(), -1);
  // A failed init must not put the mouse's functions into the slots; the default one goes on
  // serving the keys.
  EXPECT_EQ(hooks.get_event, HOOK_DEFAULTS.get_event);
  EXPECT_EQ(mouse_enable(), -1);
  EXPECT_EQ(mouse_disable(), -1);
  // A click the absent driver never reports, with a key after it.
  front.call([] {
    pc_mouse_button(0, true);
    pc_mouse_button(0, false);
    pc_push_key('m');
  });
  InputEvent e;
  // The call waits for the scripted input, passes over the click and returns the key that follows
  // it.
  EXPECT_EQ(hook_get_event(&e), 'm');
  EXPECT_EQ(hook_event_ready(), 0);
}

}  // namespace
