// Window geometry: moving, resizing the view and the content, scrolling the
// view, the content cursor and window_get_info, with their errors.
#include <functional>

#include "window_fixture.h"

namespace {

// The window shared by these tests. Its 20 by 5 view covers screen columns 45-64 and rows 5-9,
// with the border one cell outside, and its content is 40 by 10. The origin can therefore reach at
// most column 20 (40 - 20) and row 5 (10 - 5), which is where many of the expected values below
// come from.
class WindowGeometry : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    FrameTemplate frame = single_border();
    w = window_create(45, 5, 20, 5, 40, 10, &frame, 0x1F, 1, 1);
    // A fatal failure in SetUp() keeps the test body from running, so the tests use w without
    // checking it for null.
    ASSERT_NE(w, nullptr);
  }
  Window* w = nullptr;
};

// One call that must change nothing, with the traces it must leave. The table mixes real errors
// (-1) with scrolls that have nowhere to go (1), and not every -1 records a code.
struct ErrorCase {
  const char* name;
  std::function<int(Window*)> call;
  // -1 for a refused call, 1 for a scroll that would take the view outside the content.
  int result;
  int code;  // 0: no code recorded
  // The operation number recorded with the code. It is 0 where no code is recorded, because the
  // loop clears the field before each call.
  int op;
};

// The table runs against one window, so a case that changed anything would also disturb the cases
// after it. Closed windows and a failed allocation are checked after the table.
TEST_F(WindowGeometry, ErrorsLeaveTheWindowAsItWas) {
  // Most limits are missed by exactly one. Moving to column 60 puts the view's last column at 79
  // and the border at 80, and a view 41 wide is one more than the content. A 40-column view at
  // column 45 would run to column 84.
  const ErrorCase cases[] = {
      {"move a bordered window to 0,0", [](Window* x) { return window_move(x, 0, 0); }, -1,
       ERR_OFF_SCREEN, OP_WINDOW_MOVE},
      {"move past the right edge", [](Window* x) { return window_move(x, 60, 5); }, -1,
       ERR_OFF_SCREEN, OP_WINDOW_MOVE},
      {"view one column wider than the content",
       [](Window* x) { return window_resize_view(x, 41, 5); }, -1, ERR_VIEW_TOO_LARGE,
       OP_WINDOW_RESIZE_VIEW},
      {"view one row higher than the content",
       [](Window* x) { return window_resize_view(x, 20, 11); }, -1, ERR_VIEW_TOO_LARGE,
       OP_WINDOW_RESIZE_VIEW},
      {"view of width 0", [](Window* x) { return window_resize_view(x, 0, 5); }, -1, ERR_SIZE,
       OP_WINDOW_RESIZE_VIEW},
      {"view off the screen", [](Window* x) { return window_resize_view(x, 40, 5); }, -1,
       ERR_OFF_SCREEN, OP_WINDOW_RESIZE_VIEW},
      {"content of 40,000 cells", [](Window* x) { return window_resize_content(x, 100, 400); }, -1,
       ERR_CONTENT_TOO_LARGE, OP_WINDOW_RESIZE_CONTENT},
      {"content lower than the view", [](Window* x) { return window_resize_content(x, 40, 4); }, -1,
       ERR_VIEW_TOO_LARGE, OP_WINDOW_RESIZE_CONTENT},
      {"scroll in direction 20", [](Window* x) { return window_scroll_view(x, 20, 1); }, -1, 0, 0},
      {"scroll up from the top", [](Window* x) { return window_scroll_view(x, SCROLL_UP, 1); }, 1,
       0, 0},
      {"scroll left from the left", [](Window* x) { return window_scroll_view(x, SCROLL_LEFT, 1); },
       1, 0, 0},
      {"scroll down by -2 past the top",
       [](Window* x) { return window_scroll_view(x, SCROLL_DOWN, -2); }, 1, 0, 0},
      {"scroll right past the content",
       [](Window* x) { return window_scroll_view(x, SCROLL_RIGHT, 21); }, 1, 0, 0},
      {"cursor to content_w", [](Window* x) { return window_set_cursor(x, 40, 0); }, -1,
       ERR_CURSOR_OUTSIDE, OP_WINDOW_SET_CURSOR},
      {"cursor to a negative row", [](Window* x) { return window_set_cursor(x, 0, -1); }, -1,
       ERR_CURSOR_OUTSIDE, OP_WINDOW_SET_CURSOR},
      {"cursor left by 3 at column 2", [](Window* x) { return window_cursor_left(x, 3); }, -1,
       ERR_CURSOR_OUTSIDE, OP_WINDOW_CURSOR_LEFT},
      {"cursor up by 2 at row 1", [](Window* x) { return window_cursor_up(x, 2); }, -1,
       ERR_CURSOR_OUTSIDE, OP_WINDOW_CURSOR_UP},
      {"cursor up by -9 below the content", [](Window* x) { return window_cursor_up(x, -9); }, -1,
       ERR_CURSOR_OUTSIDE, OP_WINDOW_CURSOR_UP},
      {"cursor down past the content", [](Window* x) { return window_cursor_down(x, 9); }, -1,
       ERR_CURSOR_OUTSIDE, OP_WINDOW_CURSOR_DOWN},
      {"cursor right past the content", [](Window* x) { return window_cursor_right(x, 38); }, -1,
       ERR_CURSOR_OUTSIDE, OP_WINDOW_CURSOR_RIGHT},
      {"info selector 12", [](Window* x) { return window_get_info(x, 12); }, -1, 0, 0},
      {"info selector 23", [](Window* x) { return window_get_info(x, 23); }, -1, 0, 0},
      {"scroll region of another direction",
       [](Window* x) { return window_scroll_region(x, 0, 0, 3, 3, 15, 1); }, -1, 0, 0},
      {"scroll region past the content",
       [](Window* x) { return window_scroll_region(x, 0, 0, 40, 3, SCROLL_UP, 1); }, -1,
       ERR_POSITION, OP_WINDOW_SCROLL_REGION},
  };
  // The relative cursor cases count from column 2, row 1: left by 3 gives column -1, right by 38
  // gives column 40, and both down by 9 and up by -9 give row 10. Each is the first position
  // outside the 40 by 10 content.
  window_set_cursor(w, 2, 1);
  for (const ErrorCase& c : cases) {
    // A copy of the structure, not a pointer to it, so that the comparison after the call sees the
    // old values.
    ViewGeometry before = *w->geometry;
    std::vector<std::uint16_t> screen = screen_cells();
    // 99 is a marker: a case without a code must leave it in place, which shows that the call
    // recorded nothing at all, not even 0.
    set_error(99);
    winlib_state.error_operation = 0;
    EXPECT_EQ(c.call(w), c.result) << c.name;
    EXPECT_EQ(winlib_state.last_error, c.code != 0 ? c.code : 99) << c.name;
    EXPECT_EQ(winlib_state.error_operation, c.op) << c.name;
    const ViewGeometry& g = *w->geometry;
    EXPECT_TRUE(g.x == before.x && g.y == before.y && g.view_w == before.view_w &&
                g.view_h == before.view_h && g.content_w == before.content_w &&
                g.content_h == before.content_h && g.origin_x == before.origin_x &&
                g.origin_y == before.origin_y && g.cursor_x == before.cursor_x &&
                g.cursor_y == before.cursor_y)
        << c.name;
    // The whole screen is compared, so a refused call may not draw part of its change before it
    // fails.
    EXPECT_EQ(screen_cells(), screen) << c.name;
  }
  const std::function<int(Window*)> every_op[] = {
      [](Window* x) { return window_move(x, 5, 5); },
      [](Window* x) { return window_resize_view(x, 5, 5); },
      [](Window* x) { return window_resize_content(x, 50, 5); },
      [](Window* x) { return window_scroll_view(x, SCROLL_DOWN, 1); },
      [](Window* x) { return window_set_cursor(x, 0, 0); },
      [](Window* x) { return window_cursor_down(x, 1); },
      [](Window* x) { return window_get_info(x, 0); },
  };
  // The pointer keeps its old value after window_close(), and each operation has to recognise that
  // it no longer names a window.
  Window* closed = window_create(50, 15, 5, 2, 5, 2, nullptr, 7, 1, 1);
  window_close(closed);
  for (const auto& call : every_op) {
    // Cleared for each call, since the code left by the previous one would otherwise satisfy the
    // check.
    set_error(0);
    EXPECT_EQ(call(closed), -1);
    EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
  }
  // With the budget equal to what is already in use, the larger content of 50 by 10 cannot be
  // allocated. The call must fail before it gives up the old content, so the width is still 40
  // afterwards.
  pc_set_far_budget(pc_far_in_use());
  EXPECT_EQ(window_resize_content(w, 50, 10), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_FAR_MEMORY);
  // The limit is lifted again before the test ends. The checks above it are non-fatal, so this
  // line is reached even when they fail.
  pc_set_far_budget(SIZE_MAX);
  EXPECT_EQ(window_get_info(w, 4), 40);
}

TEST_F(WindowGeometry, MoveAndResizeTheView) {
  Window* bare = window_create(0, 20, 5, 2, 5, 2, nullptr, 7, 1, 1);
  EXPECT_EQ(window_move(bare, 0, 0), 0) << "no border, no shadow: 0,0 is allowed";
  // The size itself is allowed, but from column 45 a 40-column view leaves the screen. The same
  // call succeeds once the window stands at 1,1.
  EXPECT_EQ(window_resize_view(w, 40, 10), -1);
  EXPECT_EQ(window_move(w, 1, 1), 0);
  EXPECT_EQ(window_resize_view(w, 40, 10), 0) << "the view may grow to the content";
  // The frame's lower right corner lies one cell beyond the view: 1 + 40 = 41 and 1 + 10 = 11.
  // After the view shrinks to 10 by 3 it is at 11,4.
  EXPECT_EQ(uch(41, 11), 217);
  window_scroll_view(w, SCROLL_DOWN, 0);
  EXPECT_EQ(window_resize_view(w, 10, 3), 0);
  EXPECT_EQ(window_get_info(w, 2), 10);
  EXPECT_EQ(uch(11, 4), 217);
  // 7 is the furthest origin for three visible rows out of ten. Growing the view to five rows
  // lowers that limit to 5, so the resize has to pull the origin back from 7 to 5.
  EXPECT_EQ(window_scroll_view(w, SCROLL_DOWN, 7), 0);
  EXPECT_EQ(window_resize_view(w, 10, 5), 0);
  EXPECT_EQ(window_get_info(w, 1), 5) << "the origin keeps the view inside the content";
}

// Grows the content from 18 to 400 rows and then cuts it to 30, following the text, the cursor,
// the origin and the notifications. 73 by 400 is 29,200 cells, which is accepted, unlike the
// 40,000 in the error table.
TEST_F(WindowGeometry, ResizeTheContent) {
  Window* t = window_create(2, 2, 73, 18, 73, 18, nullptr, 0x1F, 1, 1);
  window_put_string(t, 0, 17, "last row");
  window_set_cursor(t, 5, 3);
  // Recording starts after the text and the cursor are set, so the empty cursor_notes below speaks
  // for the resize alone: a cursor that stays where it was is not reported.
  record_slots();
  EXPECT_EQ(window_resize_content(t, 73, 400), 0);
  EXPECT_EQ(window_get_info(t, 5), 400);
  EXPECT_EQ(window_get_info(t, 6), 5);
  EXPECT_EQ(window_get_info(t, 7), 3);
  EXPECT_EQ(window_get_info(t, 1), 0);
  EXPECT_TRUE(recorder.cursor_notes.empty());
  // With the origin at row 1, content row 17 appears on screen row 2 + 17 - 1 = 18, and the first
  // added row, 18, on the line below it.
  window_scroll_view(t, SCROLL_DOWN, 1);
  EXPECT_EQ(text(2, 18, 8), "last row") << "the first 18 rows are kept";
  EXPECT_EQ(text(2, 19, 73), std::string(73, ' ')) << "the rest is blank";
  EXPECT_EQ(attr(40, 19), 0x1F) << "in the window attribute";
  EXPECT_EQ(window_scroll_view(t, SCROLL_UP, 1), 0);
  window_set_cursor(t, 1, 390);
  // The cursor move has just produced its own note and origin event. Both lists are emptied so
  // that the counts of one below belong to the shrinking resize.
  recorder.cursor_notes.clear();
  recorder.events.clear();
  // Row 390 becomes the lowest of the 18 visible rows: 390 - 18 + 1 = 373.
  EXPECT_EQ(window_get_info(t, 1), 373) << "the view followed the cursor";
  EXPECT_EQ(window_resize_content(t, 73, 30), 0);
  EXPECT_EQ(window_get_info(t, 7), 29) << "the cursor moves to the new last row";
  ASSERT_EQ(recorder.cursor_notes.size(), 1u);
  EXPECT_EQ(recorder.cursor_notes[0].second, CURSOR_ROW_CHANGED);
  // 30 rows of content less 18 visible rows leave 12 as the highest origin.
  EXPECT_EQ(window_get_info(t, 1), 12);
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].op, WEV_ORIGIN);
  EXPECT_EQ(recorder.events[0].a, 0);
  // The sign is the reverse of the one used by scrolling and cursor moves, which report new minus
  // old. A listener gets +361 here although the view moved up.
  EXPECT_EQ(recorder.events[0].b, 373 - 12) << "old minus new";
  EXPECT_EQ(text(2, 7, 8), "last row");
}

TEST_F(WindowGeometry, ScrollTheViewAndReportTheChange) {
  record_slots();
  hooks.copy_cells = drv_copy_cells;
  for (int i = 0; i < 10; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "row %d", i);
    window_put_string(w, 0, i, line);
  }
  // From origin 0 to 5, the last position that keeps five rows visible, so one more row is refused
  // with 1.
  EXPECT_EQ(window_scroll_view(w, SCROLL_DOWN, 5), 0);
  EXPECT_EQ(text(45, 5, 5), "row 5");
  EXPECT_EQ(window_scroll_view(w, SCROLL_DOWN, 1), 1) << "at the content's bottom";
  EXPECT_EQ(window_scroll_view(w, SCROLL_DOWN, -2), 0) << "n is signed";
  EXPECT_EQ(text(45, 5, 5), "row 3");
  EXPECT_EQ(window_scroll_view(w, SCROLL_DOWN, 0), 0);
  EXPECT_EQ(window_scroll_view(w, SCROLL_RIGHT, 2), 0);
  // The origin is now column 2, row 3, so the line "row 3" is seen from its third character on.
  EXPECT_EQ(text(45, 5, 3), "w 3");
  std::vector<std::pair<int, int>> shifts;
  for (const WindowEvent& e : recorder.events) {
    if (e.op == WEV_ORIGIN) shifts.emplace_back(e.a, e.b);
  }
  // The refused scroll leaves no event, while the scroll by 0 succeeds and is reported as a shift
  // of 0,0.
  EXPECT_EQ(shifts, (std::vector<std::pair<int, int>>{{0, 5}, {0, -2}, {0, 0}, {2, 0}}));
}

TEST_F(WindowGeometry, TheCursorMovesAndTheViewFollows) {
  record_slots();
  EXPECT_EQ(window_set_cursor(w, 39, 9), 0);
  // The view moves just far enough to show the cell: 39 - 20 + 1 = 20 across and 9 - 5 + 1 = 5
  // down.
  EXPECT_EQ(window_get_info(w, 0), 20) << "the cell is in the view's bottom-right corner";
  EXPECT_EQ(window_get_info(w, 1), 5);
  // Column and row both changed in this move, and the note given is the one for the row.
  EXPECT_EQ(recorder.cursor_notes.back().second, CURSOR_ROW_CHANGED);
  EXPECT_EQ(recorder.events.back().op, WEV_ORIGIN);
  EXPECT_EQ(recorder.events.back().a, 20);
  EXPECT_EQ(window_cursor_up(w, 9), 0);
  EXPECT_EQ(recorder.cursor_notes.back().second, CURSOR_MOVED_UP_DOWN);
  EXPECT_EQ(window_get_info(w, 1), 0);
  EXPECT_EQ(window_cursor_left(w, 39), 0);
  EXPECT_EQ(recorder.cursor_notes.back().second, CURSOR_COLUMN_CHANGED);
  EXPECT_EQ(window_get_info(w, 0), 0);
  EXPECT_EQ(window_cursor_right(w, 3), 0);
  EXPECT_EQ(window_cursor_down(w, 2), 0);
  EXPECT_EQ(window_get_info(w, 6), 3);
  EXPECT_EQ(window_get_info(w, 7), 2);
}

TEST_F(WindowGeometry, InfoSelectors) {
  winlib_set(SET_SCROLL, 1);
  FrameTemplate frame = with_shadow(single_border());
  Window* t = window_create(3, 4, 6, 2, 8, 5, &frame, 0x2E, 1, 1);
  window_set_cursor(t, 7, 4);
  // The cursor at 7,4 has pulled the origin of the 6 by 2 view to 7 - 6 + 1 = 2 and 4 - 2 + 1 = 3.
  // Pairs 2 to 7 are the view size, the content size and the cursor; 17 and 18 are the window's
  // position and 19 its attribute.
  const int expected[][2] = {{0, 2},  {1, 3},     {2, 6},  {3, 2},  {4, 8},  {5, 5},
                             {6, 7},  {7, 4},     {8, 1},  {9, 0},  {16, 1}, {17, 3},
                             {18, 4}, {19, 0x2E}, {20, 1}, {21, 0}, {22, 1}};
  for (const auto& e : expected) {
    EXPECT_EQ(window_get_info(t, e[0]), e[1]) << "selector " << e[0];
  }
}

TEST_F(WindowGeometry, ScrollARegionOfTheContent) {
  Window* t = window_create(2, 2, 6, 3, 6, 3, nullptr, 0x1F, 1, 1);
  window_put_string(t, 0, 0, "abcdef");
  window_put_string(t, 0, 1, "ghijkl");
  window_put_string(t, 0, 2, "mnopqr");
  // The corners are inclusive: columns 1 to 4 of rows 0 to 2 move up. Columns 0 and 5 keep their
  // letters, so "a" and "f" now enclose "hijk" from the second row.
  EXPECT_EQ(window_scroll_region(t, 1, 0, 4, 2, SCROLL_UP, 1), 0);
  EXPECT_EQ(text(2, 2, 6), "ahijkf");
  EXPECT_EQ(text(2, 3, 6), "gnopql");
  EXPECT_EQ(text(2, 4, 6), "m    r");
  EXPECT_EQ(window_scroll_region(t, 0, 0, 5, 0, SCROLL_RIGHT, 2), 0);
  EXPECT_EQ(text(2, 2, 6), "  ahij");
  // Whole rows down, and by more rows than the region has: blanks.
  EXPECT_EQ(window_scroll_region(t, 0, 0, 5, 2, SCROLL_DOWN, 1), 0);
  EXPECT_EQ(text(2, 2, 6), "      ");
  EXPECT_EQ(text(2, 3, 6), "  ahij");
  EXPECT_EQ(text(2, 4, 6), "gnopql");
  // Five rows is more than the two in the region, so nothing is left to copy and both are blanked.
  EXPECT_EQ(window_scroll_region(t, 0, 1, 5, 2, SCROLL_UP, 5), 0);
  EXPECT_EQ(text(2, 3, 6), "      ");
  EXPECT_EQ(text(2, 4, 6), "      ");
}

}  // namespace

namespace {

// A listener that closes its window when it hears `closing_op` in phase 0
// (or, for closing_op 0, when hook slot 1 hears of the cursor).
int closing_op = 0;
// Runs inside the library call that raised the event. When it returns, that call still holds a
// pointer to a window that is gone, and it must finish without using it.
int close_on_event(Window* window, int op, int phase, int, int, int, int) {
  if (op == closing_op && phase == WEV_AFTER) window_close(window);
  return 0;
}
int close_on_cursor_note(Window* window, int) {
  if (closing_op == 0) window_close(window);
  return 0;
}

// Each case closes the window from inside a different operation. The operation must still report
// success, and the fixture's own window must survive.
TEST_F(WindowGeometry, AListenerMayCloseTheWindowWhileItChanges) {
  // Resizing the content to 10 by 6 appears twice because it moves both origin (12,6 to 2,2) and
  // cursor (19,9 to 9,5), and either report may close the window. Moving up by 1 from row 9 stays
  // within visible rows 6 to 9, so there the cursor note does the closing.
  struct Case {
    const char* name;
    int op;  // the event that closes the window; 0 for hook slot 1
    std::function<int(Window*)> call;
  } cases[] = {
      {"move", WEV_MOVE, [](Window* x) { return window_move(x, 3, 3); }},
      {"resize the view", WEV_RESIZE_VIEW, [](Window* x) { return window_resize_view(x, 4, 2); }},
      {"resize the content, origin pulled back", WEV_ORIGIN,
       [](Window* x) { return window_resize_content(x, 10, 6); }},
      {"resize the content, cursor pulled back", 0,
       [](Window* x) { return window_resize_content(x, 10, 6); }},
      {"scroll the view", WEV_ORIGIN,
       [](Window* x) { return window_scroll_view(x, SCROLL_UP, 1); }},
      {"set the cursor", WEV_ORIGIN, [](Window* x) { return window_set_cursor(x, 0, 0); }},
      {"set the cursor, told to hook slot 1", 0,
       [](Window* x) { return window_set_cursor(x, 0, 0); }},
      {"move the cursor up, told to hook slot 1", 0,
       [](Window* x) { return window_cursor_up(x, 1); }},
      {"teletype output, told to hook slot 1", 0,
       [](Window* x) { return window_write(x, "ab") == 2 ? 0 : -1; }},
  };
  for (const Case& c : cases) {
    Window* t = window_create(2, 2, 8, 4, 20, 10, nullptr, 0x2F, 1, 1);
    ASSERT_NE(t, nullptr) << c.name;
    window_set_cursor(t, 19, 9);  // the view follows: origin 12, 6
    // The listeners are installed only after the cursor is placed, since that move raises the same
    // reports and would close the window before the call under test.
    t->geometry->own_handler = close_on_event;
    hooks.notify = close_on_cursor_note;
    closing_op = c.op;
    EXPECT_EQ(c.call(t), 0) << c.name;
    EXPECT_EQ(window_is_valid(t), 0) << c.name << ": the listener closed it";
    EXPECT_EQ(window_is_valid(w), 1) << c.name;
    // Cell 3,3 lies inside the window both at 2,2 and after the move to 3,3, so one check serves
    // all cases.
    EXPECT_EQ(uch(3, 3), ' ') << c.name << ": the screen no longer shows it";
    EXPECT_EQ(attr(3, 3), 0x70) << c.name;
    // The hook is shared by all windows. Left in place with closing_op at 0, it would close the
    // next case's window as soon as its cursor is set; -1 also disarms the event listener.
    hooks.notify = hook_default_notify;
    closing_op = -1;
  }
}

// The note follows the function called, not the distance: a move by 0 is still reported, once,
// with the axis of that function. The cases share one cursor, which goes from 5,5 to 5,4 and ends
// at 7,4.
TEST_F(WindowGeometry, RelativeMovesTellTheCursorListenerTheirAxis) {
  record_slots();
  window_set_cursor(w, 5, 5);
  struct Case {
    const char* name;
    std::function<int(Window*)> call;
    int note;
  } cases[] = {
      {"up by 1", [](Window* x) { return window_cursor_up(x, 1); }, CURSOR_MOVED_UP_DOWN},
      {"down by 0", [](Window* x) { return window_cursor_down(x, 0); }, CURSOR_MOVED_UP_DOWN},
      {"up by 0", [](Window* x) { return window_cursor_up(x, 0); }, CURSOR_MOVED_UP_DOWN},
      {"left by 0", [](Window* x) { return window_cursor_left(x, 0); }, CURSOR_COLUMN_CHANGED},
      {"right by 2", [](Window* x) { return window_cursor_right(x, 2); }, CURSOR_COLUMN_CHANGED},
  };
  for (const Case& c : cases) {
    // Drops the note of the previous case, or of the initial placement, so that exactly one must
    // come from this call.
    recorder.cursor_notes.clear();
    EXPECT_EQ(c.call(w), 0) << c.name;
    ASSERT_EQ(recorder.cursor_notes.size(), 1u) << c.name;
    EXPECT_EQ(recorder.cursor_notes[0].second, c.note) << c.name;
  }
}

}  // namespace
