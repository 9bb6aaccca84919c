// Scroll bars: creation, drawing and the thumb, the standard mouse procedure
// (arrows with auto-repeat, paging, jumps, thumb dragging), following the
// parent, the settings, and drag scrolling.
#include <functional>
#include <vector>

#include "tests/winlib/input/events_fixture.h"

namespace {

class ScrollBars : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    // A known start for the pointer, away from the bars that the tests create.
    move_to(0, 0);
  }

  // A bordered parent with its view at (10, 5): 40 x view_h over 40 x content_h.
  Window* parent_with_bar(int view_h, int content_h, Window** bar_out) {
    // The bar lands in column 10 + 40 = 50, on rows 5 to 5 + view_h - 1. With a view of 10 rows
    // over 100 the range is 90 and the track, without the two arrows, has 8 cells.
    Window* parent = bordered(10, 5, 40, view_h, 40, content_h);
    // EXPECT and not ASSERT, which returns without a value and so does not compile in a function
    // that returns a pointer.
    EXPECT_NE(parent, nullptr);
    *bar_out = scrollbar_create(parent, 1, nullptr);
    EXPECT_NE(*bar_out, nullptr);
    return parent;
  }

  // Presses a button at a screen cell, holds it for `polls` empty polls
  // (5 ms each), releases it, and lets the event loop handle it all.
  void hold(int column, int row, int button, unsigned polls,
            const std::function<void()>& meanwhile = nullptr) {
    // The mouse is started on first use, so tests that just draw bars run without it, and repeated
    // calls in one test do not start it again.
    if (mouse_state.enabled == 0) {
      ASSERT_EQ(mouse_init(), 0);
    }
    move_to(column, row);
    InputEvent e;
    // Polls and then empties the queue, so that the move to the target cell is not handled as an
    // event ahead of the press.
    mouse_poll();
    mouse_flush();
    press(button);
    if (meanwhile) {
      // Runs after 20 empty polls, about 100 ms into the hold, when the bar's procedure already
      // has the press. Those polls add to the time the button is down.
      front.idle(20).call(meanwhile);
    }
    // The release is scripted and not called directly, because the bar's procedure does its own
    // waiting inside next_event; the button has to come up while that wait is polling. The Esc
    // after it ends the loop below.
    front.idle(polls).call([button] { release(button); }).idle(3).key(KEY_ESC);
    // The body is empty because the regions do their work inside next_event; events they leave
    // over are dropped.
    while (next_event(&e) != KEY_ESC) {
    }
  }

  // A text cell holds the character in its low byte and the attribute in its high byte: 1FB2h is
  // character 178 in attribute 1Fh.
  static int screen_char(int column, int row) { return pc_text_cell(column, row) & 0xFF; }
  static int screen_attr(int column, int row) { return pc_text_cell(column, row) >> 8; }
  static int origin_y(const Window* w) { return w->geometry->origin_y; }
  // A vertical bar keeps its thumb cell in the cursor row of its own window, counted from the
  // start arrow at 0. The track therefore begins at 1; a horizontal bar uses the cursor column
  // instead.
  static int thumb(const Window* bar) { return bar->geometry->cursor_y; }
};

TEST_F(ScrollBars, ABarIsAChildWindowOverTheRightBorder) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  ASSERT_NE(bar, nullptr);
  const ViewGeometry* g = bar->geometry;
  EXPECT_EQ(g->x, 50);
  EXPECT_EQ(g->y, 5);
  EXPECT_EQ(g->view_w, 1);
  EXPECT_EQ(g->view_h, 10);
  EXPECT_EQ(g->kind, KIND_BAR);
  EXPECT_EQ(parent->geometry->kind, KIND_HAS_VBAR);
  EXPECT_EQ(g->attr, 0x1F) << "the parent's border attribute";
  EXPECT_EQ(bar->parent, parent);
  EXPECT_EQ(parent->first_child, bar);
  EXPECT_EQ(g->parent_handler, scrollbar_parent_handler);
  EXPECT_EQ(hooks.notify, scrollbar_notify);
  EXPECT_EQ(hooks.change, window_child_propagation);
  ASSERT_NE(bar->regions, nullptr);
  ASSERT_NE(bar->regions->next, nullptr);
  // Comparing the sum accepts the two regions in either order.
  EXPECT_EQ(bar->regions->code + bar->regions->next->code, MOUSE_LEFT_PRESS + MOUSE_RIGHT_PRESS);
  // Shown with its parent: arrows, thumb at track cell 1, track.
  EXPECT_EQ(screen_char(50, 5), 24);
  EXPECT_EQ(screen_char(50, 6), 178);
  EXPECT_EQ(screen_char(50, 7), 176);
  EXPECT_EQ(screen_char(50, 13), 176);
  EXPECT_EQ(screen_char(50, 14), 25);
  EXPECT_EQ(screen_attr(50, 5), 0x1F);
  EXPECT_EQ(thumb(bar), 1);
}

// The cell is 1 + value * track / range in whole numbers, held to the last track cell. Value 40 of
// 80 gives 1 + 40 * 18 / 80 = 10, value 1 of 5 gives 1 + 18 / 5 = 4, and the full range would give
// 19, so it is cut to 18.
TEST_F(ScrollBars, TheThumbCellForAValue) {
  struct Case {
    const char* name;
    int content_h;
    int value;
    int cell;
  };
  // A bar 20 rows high: a track of 18 cells.
  const Case cases[] = {
      {"range 80, top", 100, 0, 1},      {"range 80, middle", 100, 40, 10},
      {"range 80, bottom", 100, 80, 18}, {"range 5, one down", 25, 1, 4},
      {"range 5, bottom", 25, 5, 18},    {"range 5, back to top", 25, 0, 1},
  };
  Window* parent = nullptr;
  Window* bar = nullptr;
  int content_h = 0;
  for (const Case& c : cases) {
    // Cases with the same content height go on with the same window, so the thumb moves from the
    // cell of the case before and the check for a leftover thumb has something to find.
    if (c.content_h != content_h) {
      if (parent != nullptr) window_close(parent);
      parent = bordered(10, 2, 40, 20, 40, c.content_h);
      bar = scrollbar_create(parent, 1, nullptr);
      ASSERT_NE(bar, nullptr) << c.name;
      content_h = c.content_h;
    }
    // Distance from where the last case left the view; the sign picks the direction, as in the
    // step of -5 that goes back to the top.
    const int step = c.value - origin_y(parent);
    if (step != 0) {
      ASSERT_EQ(
          window_scroll_view(parent, step > 0 ? SCROLL_DOWN : SCROLL_UP, step > 0 ? step : -step),
          0)
          << c.name;
    }
    EXPECT_EQ(thumb(bar), c.cell) << c.name;
    EXPECT_EQ(screen_char(50, 2 + c.cell), 178) << c.name;
    int thumbs = 0;
    // Rows 3 to 20 are the track, between the arrows on rows 2 and 21.
    for (int row = 3; row <= 20; ++row) thumbs += screen_char(50, row) == 178 ? 1 : 0;
    EXPECT_EQ(thumbs, 1) << c.name << ": the old thumb cell is track again";
  }
}

TEST_F(ScrollBars, ATwoCellBarHasOnlyItsArrowsAndAOneCellBarOnlyTheStartArrow) {
  Window* two = bordered(10, 5, 20, 2, 20, 10);
  Window* bar2 = scrollbar_create(two, 1, nullptr);
  ASSERT_NE(bar2, nullptr);
  EXPECT_EQ(screen_char(30, 5), 24);
  EXPECT_EQ(screen_char(30, 6), 25);
  // Scrolling is what would move a thumb, and with no track cells a thumb drawn anyway would
  // overwrite an arrow.
  window_scroll_view(two, SCROLL_DOWN, 3);
  EXPECT_EQ(screen_char(30, 5), 24) << "no thumb ever";
  EXPECT_EQ(screen_char(30, 6), 25);

  Window* one = bordered(40, 15, 20, 1, 20, 10);
  Window* bar1 = scrollbar_create(one, 1, nullptr);
  ASSERT_NE(bar1, nullptr);
  EXPECT_EQ(screen_char(60, 15), 24);
  window_scroll_view(one, SCROLL_DOWN, 3);
  EXPECT_EQ(screen_char(60, 15), 24);
  // Ten polls are 50 ms, well short of the first repeat at 400 ms, so the press counts for one
  // step: from 3 to 2.
  hold(60, 15, 0, 10);
  EXPECT_EQ(origin_y(one), 2) << "the one arrow is the start arrow";
  hold(30, 6, 0, 10);
  EXPECT_EQ(origin_y(two), 4) << "the end arrow of the two-cell bar";
}

// Content and view are both 10 rows, so the range that the thumb formula divides by is 0 and the
// thumb needs a fixed place.
TEST_F(ScrollBars, WithRange0TheThumbSitsInTrackCell1AndNoStepMovesTheView) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 10, &bar);
  EXPECT_EQ(thumb(bar), 1);
  hold(50, 14, 0, 100);  // end arrow, held past the first repeat
  EXPECT_EQ(origin_y(parent), 0);
  hold(50, 10, 0, 10);  // track
  EXPECT_EQ(origin_y(parent), 0);
  hold(50, 10, 1, 10);  // right button on the track
  EXPECT_EQ(origin_y(parent), 0);
  EXPECT_EQ(thumb(bar), 1);
}

std::vector<std::uint32_t> step_times;
int record_origin_change(Window*, int op, int phase, int, int, int, int) {
  // Counting the phase after the change alone gives one entry for a step, even though listeners
  // are also called before it.
  if (op == WEV_ORIGIN && phase == WEV_AFTER) step_times.push_back(clock_ms());
  return 0;
}

TEST_F(ScrollBars, TheEndArrowStepsOnceThenRepeatsAfterTheFirstDelay) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  parent->geometry->own_handler = record_origin_change;
  step_times.clear();
  // The procedure steps at once on the press, and 60 polls of 5 ms end before the first delay of
  // 400 ms has passed.
  hold(50, 14, 0, 60);  // 300 ms: before the first repeat
  EXPECT_EQ(origin_y(parent), 1);
  step_times.clear();
  hold(50, 14, 0, 200);  // a second
  ASSERT_GE(step_times.size(), 5u);
  // The view stood at 1 from the first hold, and each recorded change must have moved it by
  // exactly one row.
  EXPECT_EQ(origin_y(parent), 1 + static_cast<int>(step_times.size()));
  const std::uint32_t first = step_times[1] - step_times[0];
  // The limits allow up to 50 ms beyond the delay, since time moves on in polls and a step is seen
  // at the first poll after it falls due.
  EXPECT_GE(first, 400u) << "the first delay";
  EXPECT_LT(first, 450u);
  for (std::size_t i = 2; i < step_times.size(); ++i) {
    EXPECT_GE(step_times[i] - step_times[i - 1], 100u) << "repeat " << i;
    EXPECT_LT(step_times[i] - step_times[i - 1], 150u) << "repeat " << i;
  }
  const int before = origin_y(parent);
  hold(50, 5, 0, 40);  // the start arrow
  EXPECT_EQ(origin_y(parent), before - 1);
  EXPECT_EQ(thumb(bar), 1 + ((before - 1) * 8) / 90);
  parent->geometry->own_handler = nullptr;
}

// hold would keep the button down for some polls; here press and release both come before the
// first one. The procedure must step before it looks at whether the button is still down.
TEST_F(ScrollBars, AClickReleasedBeforeItIsHandledStillStepsOnce) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  ASSERT_EQ(mouse_init(), 0);
  move_to(50, 14);
  press(0);
  release(0);
  front.idle(5).key(KEY_ESC);
  InputEvent e;
  while (next_event(&e) != KEY_ESC) {
  }
  EXPECT_EQ(origin_y(parent), 1);
}

// Listeners that close windows while the bar's procedure scrolls.
Window* to_close = nullptr;
int close_on_origin_change(Window*, int op, int phase, int, int, int, int) {
  if (op == WEV_ORIGIN && phase == WEV_AFTER && to_close != nullptr) {
    Window* w = to_close;
    // Cleared before the close, so that an origin change reported during or after window_close
    // cannot close the same window a second time.
    to_close = nullptr;
    window_close(w);
  }
  return 0;
}

TEST_F(ScrollBars, AStepThatClosesTheBarOrItsParentEndsTheProcedure) {
  struct Case {
    const char* name;
    bool close_parent;
    int follow_cursor;
  };
  const Case cases[] = {
      {"the bar closed", false, 0},
      {"the parent closed", true, 0},
      {"the parent closed, following the cursor", true, 1},
  };
  Window* keep = bordered(60, 20, 5, 1, 5, 1);  // keeps the library running
  ASSERT_NE(keep, nullptr);
  for (const Case& c : cases) {
    // Measured before the parent exists, so the comparison at the end covers parent, bar, record
    // and regions together.
    const std::size_t near_before = pc_near_in_use();
    Window* bar = nullptr;
    Window* parent = parent_with_bar(10, 100, &bar);
    ASSERT_NE(bar, nullptr) << c.name;
    scrollbar_setting(bar, BAR_FOLLOW_CURSOR, c.follow_cursor);
    parent->geometry->own_handler = close_on_origin_change;
    to_close = c.close_parent ? parent : bar;
    // 500 ms reach past the first repeat at 400 ms. A procedure that went on after its step would
    // then work on a window that has been freed.
    hold(50, 14, 0, 100);  // the end arrow, held past the first repeat
    EXPECT_FALSE(window_is_valid(bar)) << c.name;
    EXPECT_EQ(window_is_valid(parent), c.close_parent ? 0 : 1) << c.name;
    // When just the bar was closed, the parent is still open and shows the single step; it is
    // closed by hand so that the memory check holds for this case too.
    if (!c.close_parent) {
      EXPECT_EQ(origin_y(parent), 1) << c.name << ": one step, no more";
      window_close(parent);
    }
    EXPECT_EQ(pc_near_in_use(), near_before) << c.name;
  }
}

TEST_F(ScrollBars, TheEndArrowAtTheBottomScrollsNothing) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  ASSERT_EQ(window_scroll_view(parent, SCROLL_DOWN, 90), 0);
  // The formula gives 1 + 90 * 8 / 90 = 9, one past the track, so the thumb is held at cell 8.
  EXPECT_EQ(thumb(bar), 8);
  hold(50, 14, 0, 100);
  EXPECT_EQ(origin_y(parent), 90);
  EXPECT_EQ(thumb(bar), 8);
}

TEST_F(ScrollBars, PagingWithTheLeftButtonStopsAtTheLastFullPage) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 25, &bar);  // range 15, track of 8
  hold(50, 13, 0, 200);                            // track cell 8, held a second
  // The first page goes to row 10 and puts the thumb at 1 + 10 * 8 / 15 = 6, still short of cell
  // 8. The next page has 5 rows left and ends at 15.
  EXPECT_EQ(origin_y(parent), 15) << "one page, then what is left";
  EXPECT_EQ(thumb(bar), 8);
  hold(50, 6, 0, 200);  // track cell 1: pages back up
  EXPECT_EQ(origin_y(parent), 0);
}

TEST_F(ScrollBars, PagingStopsWhenTheThumbReachesThePointer) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  // Two seconds would be enough to page to the end. Rows 10, 20, 30 and 40 put the thumb in cells
  // 1, 2, 3 and 4, so paging has to stop at 40.
  hold(50, 9, 0, 400);  // track cell 4
  EXPECT_EQ(thumb(bar), 4);
  EXPECT_EQ(origin_y(parent), 40) << "pages of 10 until the thumb is under the pointer";
}

TEST_F(ScrollBars, TheRightButtonJumpsAndOnTrackCell1ToTheTop) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  hold(50, 12, 1, 10);  // track cell 7: ((91 * 6) + 7) / 8
  // The jump divides the range plus one, 91, over the 8 track cells and rounds up: 553 / 8 = 69.
  // The thumb for row 69 is 1 + 69 * 8 / 90 = 7, the cell that was clicked. For cell 1 the same
  // formula gives 7 / 8 = 0.
  EXPECT_EQ(origin_y(parent), (91 * 6 + 7) / 8);
  hold(50, 6, 1, 10);
  EXPECT_EQ(origin_y(parent), 0);
}

TEST_F(ScrollBars, DraggingTheThumbAboveOrBelowTheBarClampsTheView) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  ASSERT_EQ(window_scroll_view(parent, SCROLL_DOWN, 45), 0);
  const int cell = thumb(bar);
  // Row 45 of 90 puts the thumb in cell 5, and the press has to land on that cell to start a drag
  // and not a page. The pointer then leaves the bar both downwards and sideways while the button
  // is held.
  hold(50, 5 + cell, 0, 10, [] { move_to(60, 22); });
  EXPECT_EQ(origin_y(parent), 90) << "below the bar and beside it";
  EXPECT_EQ(thumb(bar), 8);
  hold(50, 5 + 8, 0, 10, [] { move_to(50, 1); });
  EXPECT_EQ(origin_y(parent), 0) << "above the bar";
  EXPECT_EQ(thumb(bar), 1);
}

TEST_F(ScrollBars, AHorizontalBarScrollsTheViewSideways) {
  Window* parent = bordered(10, 5, 20, 5, 60, 5);  // range 40, track of 18
  Window* bar = scrollbar_create(parent, 0, nullptr);
  ASSERT_NE(bar, nullptr);
  hold(29, 10, 0, 10);  // the end arrow
  EXPECT_EQ(parent->geometry->origin_x, 1);
  // One page brings the view to 21 and the thumb to 1 + 21 * 18 / 40 = 10, not yet under the
  // pointer; the release comes before the repeat that would page on.
  hold(28, 10, 0, 10);  // track cell 18, left button: a page of 20
  EXPECT_EQ(parent->geometry->origin_x, 21);
  EXPECT_EQ(bar->geometry->cursor_x, 1 + (21 * 18) / 40);
  hold(11, 10, 1, 10);  // right button on track cell 1
  EXPECT_EQ(parent->geometry->origin_x, 0);
  EXPECT_EQ(bar->geometry->cursor_x, 1);
}

TEST_F(ScrollBars, TheBarFollowsItsParentsMovesResizesAndVisibility) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  ASSERT_EQ(window_move(parent, 12, 7), 0);
  EXPECT_EQ(bar->geometry->x, 52);
  EXPECT_EQ(bar->geometry->y, 7);
  EXPECT_EQ(screen_char(52, 7), 24);
  EXPECT_EQ(screen_char(52, 16), 25);
  // The parent itself would still fit in columns 40 to 79, but its bar would need column 80. The
  // bar's refusal stops the whole move, so the parent stays at 12.
  EXPECT_EQ(window_move(parent, 40, 7), -1) << "the bar would leave the screen";
  EXPECT_EQ(parent->geometry->x, 12);
  ASSERT_EQ(window_resize_view(parent, 30, 6), 0);
  EXPECT_EQ(bar->geometry->x, 42);
  EXPECT_EQ(bar->geometry->view_h, 6);
  EXPECT_EQ(bar->geometry->content_h, 6);
  // The bar now covers rows 7 to 12, and its end arrow has to move up with its last row.
  EXPECT_EQ(screen_char(42, 12), 25) << "redrawn at its new length";
  ASSERT_EQ(window_resize_view(parent, 30, 12), 0);
  EXPECT_EQ(bar->geometry->view_h, 12);
  EXPECT_EQ(screen_char(42, 18), 25);
  ASSERT_EQ(window_hide(parent), 0);
  EXPECT_EQ(bar->geometry->visible, 0);
  ASSERT_EQ(window_show(parent), 0);
  EXPECT_EQ(bar->geometry->visible, 1);
  // Another window in the stack, so that raising and lowering the parent has something to pass.
  Window* other = bordered(5, 3, 10, 3, 10, 3);
  ASSERT_EQ(window_raise(parent), 0);
  EXPECT_EQ(winlib_state.top, bar) << "raised after its parent";
  EXPECT_NE(other, nullptr);
  ASSERT_EQ(window_lower(parent), 0);
  EXPECT_EQ(winlib_state.bottom, parent);
  EXPECT_EQ(parent->above, bar) << "lowered with its parent, still over its border";
  EXPECT_EQ(screen_char(42, 7), 24);
  EXPECT_EQ(screen_char(42, 18), 25);
}

// The handler is called directly while the parent stays put, so the bar's position comes from the
// numbers passed in. For the last case the row is 15 + 1 - 2 = 14, because a bar on the bottom
// border also moves when the view's height changes.
TEST_F(ScrollBars, TheParentHandlerMovesAndResizesEachKindOfBar) {
  struct Case {
    const char* name;
    int vertical;
    int op, a, b, c, d;
    int x, y, length;
  };
  // The parent's view at (10, 5), 40 x 10: the vertical bar at (50, 5), 10
  // long, the horizontal one at (10, 15), 40 long.
  const Case cases[] = {
      {"vertical, view wider by -5 and higher by 2", 1, WEV_RESIZE_VIEW, -5, 2, 0, 0, 45, 5, 12},
      {"vertical, view lower by 3", 1, WEV_RESIZE_VIEW, 0, -3, 0, 0, 50, 5, 7},
      {"horizontal, view narrower by 10, higher by 1", 0, WEV_RESIZE_VIEW, -10, 1, 0, 0, 10, 16,
       30},
      {"vertical, moved (2, 1) and resized (-5, -2)", 1, WEV_MOVE_RESIZE, 2, 1, -5, -2, 47, 6, 8},
      {"horizontal, moved (2, 1) and resized (5, -2)", 0, WEV_MOVE_RESIZE, 2, 1, 5, -2, 12, 14, 45},
  };
  for (const Case& c : cases) {
    Window* parent = bordered(10, 5, 40, 10, 40, 100);
    Window* bar = scrollbar_create(parent, c.vertical, nullptr);
    ASSERT_NE(bar, nullptr) << c.name;
    // The call before the change asks whether the bar agrees, with 1 for yes and -1 for no; the
    // call after it moves and redraws the bar.
    EXPECT_EQ(scrollbar_parent_handler(bar, c.op, WEV_BEFORE, c.a, c.b, c.c, c.d), 1) << c.name;
    EXPECT_EQ(scrollbar_parent_handler(bar, c.op, WEV_AFTER, c.a, c.b, c.c, c.d), 1) << c.name;
    const ViewGeometry* g = bar->geometry;
    EXPECT_EQ(g->x, c.x) << c.name;
    EXPECT_EQ(g->y, c.y) << c.name;
    EXPECT_EQ(c.vertical ? g->view_h : g->view_w, c.length) << c.name;
    EXPECT_EQ(c.vertical ? g->content_h : g->content_w, c.length) << c.name;
    EXPECT_EQ(c.vertical ? g->view_w : g->view_h, 1) << c.name;
    // Redrawn at its new place and length: the two arrows at its ends.
    const int last_x = c.vertical ? c.x : c.x + c.length - 1;
    const int last_y = c.vertical ? c.y + c.length - 1 : c.y;
    EXPECT_EQ(screen_char(c.x, c.y), c.vertical ? 24 : 27) << c.name;
    EXPECT_EQ(screen_char(last_x, last_y), c.vertical ? 25 : 26) << c.name;
    window_close(parent);
  }
  Window* parent = bordered(10, 5, 40, 10, 40, 100);
  Window* bar = scrollbar_create(parent, 1, nullptr);
  EXPECT_EQ(scrollbar_parent_handler(bar, WEV_MOVE_RESIZE, WEV_BEFORE, 40, 0, 0, 0), -1)
      << "the bar would leave the screen";
  // Ten rows and 11 more from row 5 would end on row 25, one below the last row of a 25-line
  // screen.
  EXPECT_EQ(scrollbar_parent_handler(bar, WEV_RESIZE_VIEW, WEV_BEFORE, 0, 11, 0, 0), -1)
      << "the bar would reach below the screen";
  scrollbar_setting(bar, BAR_FOLLOWS_PARENT, 0);
  EXPECT_EQ(scrollbar_parent_handler(bar, WEV_MOVE_RESIZE, WEV_BEFORE, 40, 0, 0, 0), 1)
      << "a bar that does not follow agrees to anything";
}

TEST_F(ScrollBars, ClosingTheParentClosesTheBarAndFreesItsRecord) {
  Window* keep = bordered(60, 20, 5, 1, 5, 1);
  const std::size_t near_before = pc_near_in_use();
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  ASSERT_EQ(window_close(parent), 0);
  EXPECT_FALSE(window_is_valid(bar));
  EXPECT_EQ(pc_near_in_use(), near_before) << "bar record, regions and windows all freed";
  EXPECT_NE(keep, nullptr);
}

TEST_F(ScrollBars, CreationErrors) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  Window bogus;
  struct Case {
    const char* name;
    Window* parent;
    int vertical;
    int code;
  };
  const Case cases[] = {
      {"invalid parent", &bogus, 1, ERR_NOT_WINDOW},
      {"a bar on a bar", bar, 1, ERR_BAR_EXISTS},
      {"a second vertical bar", parent, 1, ERR_BAR_EXISTS},
  };
  for (const Case& c : cases) {
    // Cleared so that an error left by the case before cannot satisfy the check.
    winlib_state.last_error = 0;
    EXPECT_EQ(scrollbar_create(c.parent, c.vertical, nullptr), nullptr) << c.name;
    EXPECT_EQ(winlib_state.last_error, c.code) << c.name;
    EXPECT_EQ(winlib_state.error_operation, OP_SCROLLBAR_CREATE) << c.name;
  }
  Window* horizontal = scrollbar_create(parent, 0, nullptr);
  ASSERT_NE(horizontal, nullptr) << "one bar of each orientation";
  EXPECT_EQ(horizontal->geometry->y, 15);
  EXPECT_EQ(horizontal->geometry->view_w, 40);
  EXPECT_EQ(screen_char(10, 15), 27);
  EXPECT_EQ(screen_char(49, 15), 26);
  EXPECT_EQ(parent->geometry->kind, KIND_HAS_VBAR | KIND_HAS_HBAR);
  EXPECT_EQ(scrollbar_find(parent, 1), bar);
  EXPECT_EQ(scrollbar_find(parent, 0), horizontal);
  // Given a bar instead of a parent, the search returns that bar whatever orientation is asked
  // for: this one is vertical and 0 asks for horizontal.
  EXPECT_EQ(scrollbar_find(bar, 0), bar);
  EXPECT_EQ(scrollbar_redraw_all(parent), 2);
  EXPECT_EQ(scrollbar_redraw_all(bar), 1);
}

TEST_F(ScrollBars, NoMemoryForTheRecordClosesTheBarWindow) {
  Window* parent = bordered(10, 5, 40, 10, 40, 100);
  const std::size_t windows_near = pc_near_in_use();
  // Room for the bar window and no more.
  pc_set_near_budget(windows_near + sizeof(Window) + sizeof(ViewGeometry));
  EXPECT_EQ(scrollbar_create(parent, 1, nullptr), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_NEAR_MEMORY);
  EXPECT_EQ(pc_near_in_use(), windows_near);
  EXPECT_EQ(parent->first_child, nullptr);
  EXPECT_EQ(parent->geometry->kind, 0);
  pc_set_near_budget(SIZE_MAX);
}

TEST_F(ScrollBars, NoMemoryForItsMouseRegionsFailsCleanly) {
  Window* parent = bordered(10, 5, 40, 10, 40, 100);
  const std::size_t windows_near = pc_near_in_use();
  const std::size_t bar_window = sizeof(Window) + sizeof(ViewGeometry);
  struct Case {
    const char* name;
    std::size_t budget;
  };
  // Creation allocates the window, then the record, then the two regions. Each budget stops one
  // allocation later than the one before, so a different amount has to be given back.
  const Case cases[] = {
      {"no region", windows_near + bar_window + sizeof(ScrollBar)},
      {"one region of two", windows_near + bar_window + sizeof(ScrollBar) + sizeof(MouseRegion)},
  };
  for (const Case& c : cases) {
    pc_set_near_budget(c.budget);
    winlib_state.last_error = 0;
    EXPECT_EQ(scrollbar_create(parent, 1, nullptr), nullptr) << c.name;
    EXPECT_EQ(winlib_state.last_error, ERR_NEAR_MEMORY) << c.name;
    EXPECT_EQ(winlib_state.error_operation, OP_SCROLLBAR_CREATE) << c.name;
    EXPECT_EQ(pc_near_in_use(), windows_near) << c.name << ": nothing kept";
    EXPECT_EQ(parent->first_child, nullptr) << c.name;
    EXPECT_EQ(parent->geometry->kind, 0) << c.name;
    EXPECT_EQ(winlib_state.top, parent) << c.name << ": the bar window is gone";
  }
  pc_set_near_budget(SIZE_MAX);
  EXPECT_NE(scrollbar_create(parent, 1, nullptr), nullptr) << "with memory again";
}

TEST_F(ScrollBars, ABarClosedOnItsOwnCanBeMadeAgain) {
  Window* parent = bordered(10, 5, 40, 10, 40, 100);
  const std::size_t near_before = pc_near_in_use();
  Window* bar = scrollbar_create(parent, 1, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(window_close(bar), 0);
  EXPECT_EQ(parent->first_child, nullptr);
  // The parent's mark for a vertical bar has to go as well, or the creation below would fail with
  // ERR_BAR_EXISTS.
  EXPECT_EQ(pc_near_in_use(), near_before) << "the record and the regions went with it";
  Window* again = scrollbar_create(parent, 1, nullptr);
  ASSERT_NE(again, nullptr) << "error " << winlib_state.last_error;
  EXPECT_EQ(scrollbar_find(parent, 1), again);
  EXPECT_EQ(screen_char(50, 5), 24);
  winlib_state.last_error = 0;
  EXPECT_EQ(scrollbar_create(parent, 1, nullptr), nullptr) << "a second one while it is there";
  EXPECT_EQ(winlib_state.last_error, ERR_BAR_EXISTS);
}

// The settings are changed before the bar is made because it copies them at creation. The first
// delay starts at four times the repeat time, 4 * 70 = 280, and the one end attribute serves both
// arrows.
TEST_F(ScrollBars, TheTwelveFieldsTakeTheirStartFromTheLibrarySettings) {
  winlib_settings.values[SET_BAR_THUMB_ATTR] = 0x2A;
  winlib_settings.values[SET_BAR_TRACK_ATTR] = 0x3B;
  winlib_settings.values[SET_BAR_END_ATTR] = 0x4C;
  winlib_settings.values[SET_BAR_REPEAT_MS] = 70;
  Window* bar = nullptr;
  parent_with_bar(10, 100, &bar);
  struct Case {
    int field;
    const char* name;
    int initial;
  };
  const Case cases[] = {
      {BAR_END_GLYPH, "end glyph", 25},      {BAR_START_GLYPH, "start glyph", 24},
      {BAR_THUMB_GLYPH, "thumb glyph", 178}, {BAR_TRACK_GLYPH, "track glyph", 176},
      {BAR_REPEAT_MS, "repeat", 70},         {BAR_FIRST_DELAY_MS, "first delay", 280},
      {BAR_END_ATTR, "end attr", 0x4C},      {BAR_START_ATTR, "start attr", 0x4C},
      {BAR_THUMB_ATTR, "thumb attr", 0x2A},  {BAR_TRACK_ATTR, "track attr", 0x3B},
      {BAR_FOLLOWS_PARENT, "follows", 1},    {BAR_FOLLOW_CURSOR, "follow cursor", 0},
  };
  // A value of -1 reads a field and leaves it as it is; another value is stored and the previous
  // one returned.
  for (const Case& c : cases) EXPECT_EQ(scrollbar_setting(bar, c.field, -1), c.initial) << c.name;
  EXPECT_EQ(screen_attr(50, 5), 0x4C) << "start arrow";
  EXPECT_EQ(screen_attr(50, 6), 0x2A) << "thumb";
  EXPECT_EQ(screen_attr(50, 7), 0x3B) << "track";
  EXPECT_EQ(screen_attr(50, 14), 0x4C) << "end arrow";
  // Each field keeps what it is given, apart from the others.
  for (const Case& c : cases) {
    // Adding the field number makes the twelve values differ, so a write that reached the wrong
    // field shows up in the second loop.
    EXPECT_EQ(scrollbar_setting(bar, c.field, 200 + c.field), c.initial) << c.name;
  }
  for (const Case& c : cases) {
    EXPECT_EQ(scrollbar_setting(bar, c.field, -1), 200 + c.field) << c.name;
  }
}

TEST_F(ScrollBars, SettingsOfABar) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  EXPECT_EQ(scrollbar_setting(bar, BAR_THUMB_GLYPH, 219), 178);
  EXPECT_EQ(screen_char(50, 6), 219) << "a visible bar is redrawn";
  EXPECT_EQ(scrollbar_setting(bar, BAR_THUMB_GLYPH, -1), 219);
  EXPECT_EQ(scrollbar_setting(bar, BAR_FIRST_DELAY_MS, -1), 400);
  EXPECT_EQ(scrollbar_setting(bar, BAR_REPEAT_MS, -1), 100);
  EXPECT_EQ(scrollbar_setting(bar, BAR_FOLLOWS_PARENT, -1), 1);
  struct Case {
    const char* name;
    Window* window;
    int field;
    int code;
  };
  Window bogus;
  // Fields are numbered 1 to 12, so 0 and 13 test both sides of the range.
  const Case cases[] = {
      {"invalid window", &bogus, 1, ERR_NOT_WINDOW},
      {"not a bar", parent, 1, ERR_NOT_BAR},
      {"field 0", bar, 0, ERR_BAR_FIELD},
      {"field 13", bar, 13, ERR_BAR_FIELD},
  };
  for (const Case& c : cases) {
    winlib_state.last_error = 0;
    EXPECT_EQ(scrollbar_setting(c.window, c.field, 5), -1) << c.name;
    EXPECT_EQ(winlib_state.last_error, c.code) << c.name;
  }
  // A bar that does not follow its parent stays where it is.
  scrollbar_setting(bar, BAR_FOLLOWS_PARENT, 0);
  ASSERT_EQ(window_move(parent, 12, 5), 0);
  EXPECT_EQ(bar->geometry->x, 50);
}

TEST_F(ScrollBars, FollowingTheCursorTheThumbShowsTheCursorRow) {
  Window* bar = nullptr;
  Window* parent = parent_with_bar(10, 100, &bar);
  scrollbar_setting(bar, BAR_FOLLOW_CURSOR, 1);
  ASSERT_EQ(window_set_cursor(parent, 0, 50), 0);
  // In this mode the thumb is scaled by the content height, 100, and not by the range of 90: row
  // 50 gives cell 5 and row 99 gives 1 + 99 * 8 / 100 = 8.
  EXPECT_EQ(thumb(bar), 1 + (50 * 8) / 100);
  ASSERT_EQ(window_cursor_down(parent, 49), 0);
  EXPECT_EQ(thumb(bar), 8);
  hold(50, 5, 0, 10);  // start arrow: the cursor moves up a row
  EXPECT_EQ(parent->geometry->cursor_y, 98);
}

TEST_F(ScrollBars, DragScrollMovesTheViewWhileThePointerIsBelowIt) {
  Window* parent = bordered(10, 5, 40, 10, 40, 100);
  ASSERT_EQ(mouse_init(), 0);
  move_to(20, 20);
  press(0);
  // Discards the press just made, so it is not also reported as an event while drag_scroll, called
  // directly here, polls the mouse.
  mouse_clear_counts();
  InputEvent e;
  mouse_snapshot(&e);
  e.window = parent;
  // The release after 100 polls, 500 ms, is what ends drag_scroll. The limits below accept 3 to 9
  // rows in that time, so the view has to move at a steady pace and not with every poll.
  front.idle(100).call([] { release(0); });
  EXPECT_EQ(drag_scroll(&e), 0);
  EXPECT_GT(origin_y(parent), 2);
  EXPECT_LT(origin_y(parent), 10);
  Window bogus;
  e.window = &bogus;
  EXPECT_EQ(drag_scroll(&e), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
}

TEST_F(ScrollBars, DragScrollEndsAtOnceWhenNoButtonIsHeld) {
  Window* parent = bordered(10, 5, 40, 10, 40, 100);
  ASSERT_EQ(mouse_init(), 0);
  move_to(20, 20);  // below the view
  InputEvent e;
  mouse_snapshot(&e);
  e.code = MOUSE_LEFT_DRAG;  // a drag whose button was up when it was queued
  e.window = parent;
  ASSERT_EQ(e.buttons, 0);
  // If drag_scroll went by the event's code and not by the buttons held, it would wait for a
  // release that does not come; the limit turns that wait into a failure.
  front.set_idle_limit(500);  // a wait that never ends fails the test
  EXPECT_EQ(drag_scroll(&e), 0);
  EXPECT_EQ(origin_y(parent), 0);
}

}  // namespace
