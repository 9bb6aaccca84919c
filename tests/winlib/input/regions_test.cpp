// Mouse regions and the event stream: matching, the border and relative
// coordinates, busy regions, a procedure that closes its window, and
// next_event against read_event. Also the help key.
#include <string>
#include <vector>

#include "tests/winlib/input/events_fixture.h"

namespace {

class Regions : public ScrolledWindowTest {
 protected:
  void SetUp() override {
    ScrolledWindowTest::SetUp();
    // The list is static and outlives the fixture object, so values left by an earlier test would
    // otherwise show up here.
    taken.clear();
  }

  // A mouse event at a screen cell, as mouse_poll would queue it.
  static InputEvent event_at(int code, int column, int row) {
    // Cells are 8 x 8 mouse units and the event is placed in the middle of one: column 30, row 7
    // gives 244, 60.
    post_mouse_event(code, 1, column * 8 + 4, row * 8 + 4);
    InputEvent e;
    mouse_take_event(&e);
    return e;
  }

  static std::vector<int> taken;
  static void take(InputEvent* e) { taken.push_back(e->region_value); }
};
std::vector<int> Regions::taken;

TEST_F(Regions, AClickOnTheRightBorderIsTakenByARegionEndingAt7FFFh) {
  ASSERT_EQ(region_add(window, 0, 0, REGION_BORDER, REGION_BORDER, take, MOUSE_LEFT_PRESS, 5), 0);
  InputEvent e = event_at(MOUSE_LEFT_PRESS, 30, 7);
  // Scrolling alone would turn screen column 30 into content column 30 - 10 + 3 = 23; the border
  // is reported as one past the last content column instead.
  EXPECT_EQ(e.col, 30) << "the content width";
  EXPECT_EQ(region_dispatch(&e), 1);
  EXPECT_EQ(taken, std::vector<int>{5});
  EXPECT_EQ(e.region_value, 5);
}

TEST_F(Regions, ARegionForF011hDoesNotTakeF012h) {
  ASSERT_EQ(region_add(window, 0, 0, 29, 11, take, MOUSE_LEFT_PRESS), 0);
  InputEvent right = event_at(MOUSE_RIGHT_PRESS, 15, 7);
  EXPECT_EQ(region_dispatch(&right), 0);
  InputEvent left = event_at(MOUSE_LEFT_PRESS, 15, 7);
  EXPECT_EQ(region_dispatch(&left), 1);
  EXPECT_EQ(taken.size(), 1u);
}

// A click at screen (12, 7) falls on content column 12 - 10 + 3 = 5 and row 7 - 5 + 2 = 4, which
// is why the first case names cell (5, 4).
TEST_F(Regions, WhatEachKindOfCoordinateCovers) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    int column, row;  // screen cell clicked
    bool taken;
  };
  // View columns 10-29 show content columns 3-22; rows 5-10 show 2-7.
  const Case cases[] = {
      {"content cell in view", 5, 4, 5, 4, 12, 7, true},
      {"content cell beside", 6, 4, 6, 4, 12, 7, false},
      {"corners given in reverse", 5, 4, 3, 2, 12, 7, true},
      {"last visible column 7FFEh", REGION_BORDER - 1, 0, REGION_BORDER - 1, 11, 29, 7, true},
      {"7FFEh is not the border", REGION_BORDER - 1, 0, REGION_BORDER - 1, 11, 30, 7, false},
      {"beyond the content means the border", 40, 0, 40, 11, 30, 7, true},
      {"left border", -1, 0, -1, 11, 9, 7, true},
      // On the top border a region's x is in view coordinates.
      {"top border, view column 2", 2, -1, 2, -1, 12, 4, true},
      {"bottom border, 7FFFh row", 0, REGION_BORDER, 19, REGION_BORDER, 15, 11, true},
      {"outside the window", 0, 0, 29, 11, 50, 20, false},
  };
  for (const Case& c : cases) {
    taken.clear();
    ASSERT_EQ(region_add(window, c.x1, c.y1, c.x2, c.y2, take, MOUSE_LEFT_PRESS), 0) << c.name;
    InputEvent e = event_at(MOUSE_LEFT_PRESS, c.column, c.row);
    EXPECT_EQ(region_dispatch(&e), c.taken ? 1 : 0) << c.name;
    // Removal is given the corners as the case wrote them, reversed or past the content, and must
    // still find the region. An empty list here keeps one case's region from answering the next
    // case's click.
    EXPECT_EQ(region_remove(window, c.x1, c.y1, c.x2, c.y2, MOUSE_LEFT_PRESS), 0) << c.name;
    EXPECT_EQ(window->regions, nullptr) << c.name;
  }
}

TEST_F(Regions, TheNewestRegionComesFirst) {
  ASSERT_EQ(region_add(window, 0, 0, 29, 11, take, MOUSE_LEFT_PRESS, 1), 0);
  ASSERT_EQ(region_add(window, 0, 0, 29, 11, take, MOUSE_LEFT_PRESS, 2), 0);
  InputEvent e = event_at(MOUSE_LEFT_PRESS, 12, 7);
  // Both regions cover the cell; the one added last stands at the head of the window's list and
  // wins. region_find also fills in the event's value.
  EXPECT_EQ(region_find(&e), window->regions);
  EXPECT_EQ(e.region_value, 2);
}

TEST_F(Regions, AddingAndRemovingErrors) {
  Window bogus;
  EXPECT_EQ(region_add(&bogus, 0, 0, 1, 1, take, MOUSE_LEFT_PRESS), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
  EXPECT_EQ(winlib_state.error_operation, OP_REGION_ADD);
  EXPECT_EQ(region_add(window, 0, 0, 1, 1, nullptr, MOUSE_LEFT_PRESS), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NULL_PROCEDURE);
  // With the budget equal to what is in use, the next near allocation fails.
  pc_set_near_budget(pc_near_in_use());
  EXPECT_EQ(region_add(window, 0, 0, 1, 1, take, MOUSE_LEFT_PRESS), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NEAR_MEMORY);
  pc_set_near_budget(SIZE_MAX);
  EXPECT_EQ(region_remove(window, 0, 0, 1, 1, 0), -1) << "nothing to remove";
  // Two regions share the rectangle (0, 0)-(1, 1), one written with its corners reversed and each
  // with its own button; the third is one cell larger and has to survive.
  region_add(window, 0, 0, 1, 1, take, MOUSE_LEFT_PRESS);
  region_add(window, 1, 1, 0, 0, take, MOUSE_RIGHT_PRESS);
  region_add(window, 0, 0, 2, 2, take, MOUSE_RIGHT_PRESS);
  EXPECT_EQ(region_remove(window, 1, 1, 0, 0, 0), 0) << "code 0: every region of the rectangle";
  ASSERT_NE(window->regions, nullptr);
  EXPECT_EQ(window->regions->next, nullptr);
  EXPECT_EQ(window->regions->x2, 2);
}

TEST_F(Regions, ABusyRegionIsSkipped) {
  static int depth = 0;
  static int inner = -1;
  depth = 0;
  auto reenter = [](InputEvent* e) {
    // The nested dispatch finds the region busy and returns 0. Testing for depth 1 keeps a failure
    // finite: a region entered again would not dispatch a third time.
    if (++depth == 1) inner = region_dispatch(e);
  };
  ASSERT_EQ(region_add(window, 0, 0, 29, 11, reenter, MOUSE_LEFT_PRESS), 0);
  InputEvent e = event_at(MOUSE_LEFT_PRESS, 12, 7);
  EXPECT_EQ(region_dispatch(&e), 1);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(window->regions->busy, 0) << "busy again 0 after the call";
}

TEST_F(Regions, AProcedureThatClosesItsOwnWindowTouchesNothingFreed) {
  // A second window keeps the library running.
  Window* other = bordered(50, 15, 10, 3, 10, 3);
  ASSERT_NE(other, nullptr);
  // Closing the window frees the region whose procedure is still running, so the dispatcher may
  // not read the window or the region once this returns.
  auto close_own = [](InputEvent* e) { window_close(e->window); };
  ASSERT_EQ(region_add(window, 0, 0, 29, 11, close_own, MOUSE_LEFT_PRESS), 0);
  ASSERT_EQ(region_add(window, 0, 0, 29, 11, take, MOUSE_RIGHT_PRESS), 0);
  const std::size_t near_before = pc_near_in_use();
  InputEvent e = event_at(MOUSE_LEFT_PRESS, 12, 7);
  EXPECT_EQ(region_dispatch(&e), 1);
  EXPECT_FALSE(window_is_valid(window));
  EXPECT_LT(pc_near_in_use(), near_before) << "the window and its regions were freed";
  window = nullptr;
}

TEST_F(Regions, AScopeWindowLimitsRegionsToItsFamily) {
  Window* other = bordered(50, 15, 10, 3, 10, 3);
  ASSERT_EQ(region_add(window, 0, 0, 29, 11, take, MOUSE_LEFT_PRESS), 0);
  set_scope_window(other);
  InputEvent e = event_at(MOUSE_LEFT_PRESS, 12, 7);
  EXPECT_EQ(region_dispatch(&e), 0);
  set_scope_window(window);
  // The same event is dispatched again; with the scope moved to its own window the region takes
  // it.
  EXPECT_EQ(region_dispatch(&e), 1);
  EXPECT_EQ(set_scope_window(nullptr), window);
}

TEST_F(Regions, NextEventReturnsWhatNoRegionTookAndReadEventEverything) {
  ASSERT_EQ(region_add(window, 0, 0, 29, 11, take, MOUSE_LEFT_PRESS, 9), 0);
  move_to(12, 7);
  InputEvent e;
  EXPECT_EQ(next_event(&e), MOUSE_MOVE);
  press(0);
  release(0);
  press(1);
  release(1);
  front.idle(20).key('q');
  std::vector<int> codes;
  while (next_event(&e) != 'q') codes.push_back(e.code);
  EXPECT_EQ(taken, std::vector<int>{9}) << "the region took the left press";
  // The right press comes out ahead of the left release, although it was made after it: the four
  // changes happen before the loop runs again, and presses are then queued before releases.
  EXPECT_EQ(codes, (std::vector<int>{MOUSE_RIGHT_PRESS, MOUSE_LEFT_RELEASE, MOUSE_RIGHT_RELEASE}));
  EXPECT_EQ(e.x, -1) << "a key event";
  EXPECT_EQ(e.window, nullptr);

  taken.clear();
  codes.clear();
  press(0);
  release(0);
  front.idle(20).key('q');
  while (read_event(&e) != 'q') codes.push_back(e.code);
  // The region is still registered, but read_event does not dispatch, so the press comes back to
  // the caller.
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(codes, (std::vector<int>{MOUSE_LEFT_PRESS, MOUSE_LEFT_RELEASE}));
}

TEST_F(Regions, AKeyEventCarriesTheScopeWindowAndTheTime) {
  set_scope_window(window);
  front.idle(3).key(KEY_UP);
  InputEvent e;
  EXPECT_EQ(next_event(&e), KEY_UP);
  EXPECT_EQ(e.code, KEY_UP);
  EXPECT_EQ(e.window, window);
  EXPECT_EQ(e.time, clock_ms());
  set_scope_window(nullptr);
}

using Help = EventsTest;

std::vector<std::string> topics;
int state_inside = -1;
void show_help(const char* topic) {
  // A std::string may not be built from a null pointer, so a missing topic gets a text of its own.
  topics.push_back(topic != nullptr ? topic : "(none)");
  // Asked from inside the hook, because the state is 2 while help runs and something else once the
  // hook has returned.
  state_inside = help_state(nullptr, nullptr);
}

TEST_F(Help, TheHelpKeyCallsTheHookWithTheTopic) {
  topics.clear();
  // Nothing is added to topics here, yet the key is still claimed with 1.
  EXPECT_EQ(help_key_field(HELP_KEY, "path1"), 1) << "no hook: still the help key";
  set_help_hook(show_help);
  EXPECT_EQ(help_key_field('a', "path1"), 0);
  EXPECT_EQ(help_key_field(HELP_KEY, "path1"), 1);
  winlib_settings.values[SET_HELP_KEY] = 0x3C00;  // F2
  EXPECT_EQ(help_key_field(HELP_KEY, "path1"), 0);
  EXPECT_EQ(help_key_field(0x3C00, "pattern"), 1);
  EXPECT_EQ(topics, (std::vector<std::string>{"path1", "pattern"}));
}

TEST_F(Help, OnAMenuItemTheCursorGoesToTheItemAndHelpStateIs2) {
  topics.clear();
  Window* menu = bordered(20, 3, 12, 4, 12, 4);
  ASSERT_NE(menu, nullptr);
  set_help_hook(show_help);
  EXPECT_EQ(help_key_item(HELP_KEY, menu, 2, 3, "item"), 1);
  EXPECT_EQ(state_inside, 2);
  EXPECT_EQ(topics, std::vector<std::string>{"item"});
  EXPECT_EQ(menu->geometry->cursor_x, 2);
  EXPECT_EQ(menu->geometry->cursor_y, 3);
  int column = 0, row = 0;
  const int state = help_state(&column, &row);
  // The item's screen position: 20 + 2 across and 3 + 3 down, as the menu is not scrolled.
  EXPECT_EQ(column, 22);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(state, winlib_state.cursor_shown ? 1 : 0) << "help no longer runs";
  EXPECT_EQ(help_key_item(KEY_UP, menu, 0, 0, "item"), 0);
}

}  // namespace
