// Window records and stacking: the screen fit, creation errors, the stack
// order, vetoes, closing, the animated show and child windows.
#include <functional>

#include "window_fixture.h"

namespace {

using WindowStack = WindowFixture;

// Walks the above links from the bottom window, so index 0 is the bottom and the last entry is the
// top. Nothing here filters on visibility, so a hidden window that keeps its place still appears.
// An empty stack gives an empty vector.
std::vector<Window*> stack_order() {
  std::vector<Window*> order;
  for (Window* w = winlib_state.bottom; w != nullptr; w = w->above) order.push_back(w);
  return order;
}

// The position and size are those of the view alone. Border and shadow take cells outside it, so
// whether a case fits depends on all of them together.
struct FitCase {
  const char* name;
  std::uint16_t style;  // BORDER_NONE or BOX_SINGLE
  std::uint8_t shadow_sides;
  int x, y, w, h;
  bool fits;
};

// The screen has columns 0 to 79 and rows 0 to 24. A border adds one cell on every side, and a
// shadow adds one more on its own sides. For the view of 77 by 22 at 1,1 the border takes columns
// 0 and 78 and the shadow column 79; downwards the view ends at row 22, the border is row 23 and
// the shadow row 24. One more column or row no longer fits.
TEST_F(WindowStack, FitRulesWithBordersAndShadows) {
  const FitCase cases[] = {
      {"no frame, whole screen", BORDER_NONE, 0, 0, 0, 80, 25, true},
      {"no frame, one column too wide", BORDER_NONE, 0, 0, 0, 81, 25, false},
      {"no frame, one row too high", BORDER_NONE, 0, 0, 1, 80, 25, false},
      {"border at 0,0", BOX_SINGLE, 0, 0, 0, 10, 5, false},
      {"border at 1,0", BOX_SINGLE, 0, 1, 0, 10, 5, false},
      {"border filling the screen", BOX_SINGLE, 0, 1, 1, 78, 23, true},
      {"border one column too wide", BOX_SINGLE, 0, 1, 1, 79, 23, false},
      {"border one row too high", BOX_SINGLE, 0, 1, 1, 78, 24, false},
      {"border, shadow below right, largest", BOX_SINGLE, SHADOW_BELOW_RIGHT, 1, 1, 77, 22, true},
      {"border, shadow needs a free column", BOX_SINGLE, SHADOW_BELOW_RIGHT, 1, 1, 78, 22, false},
      {"border, shadow needs a free row", BOX_SINGLE, SHADOW_BELOW_RIGHT, 1, 1, 77, 23, false},
      {"border, shadow above at row 1", BOX_SINGLE, SHADOW_ABOVE, 1, 1, 10, 5, false},
      {"border, shadow above at row 2", BOX_SINGLE, SHADOW_ABOVE, 1, 2, 77, 22, true},
      {"border, shadow left at column 1", BOX_SINGLE, SHADOW_LEFT, 1, 1, 10, 5, false},
      {"border, shadow left at column 2", BOX_SINGLE, SHADOW_LEFT, 2, 1, 77, 22, true},
      {"border, shadow above left", BOX_SINGLE, SHADOW_ABOVE | SHADOW_LEFT, 2, 2, 77, 22, true},
      {"shadow only, largest", BORDER_NONE, SHADOW_BELOW_RIGHT, 0, 0, 79, 24, true},
      {"shadow only, too wide", BORDER_NONE, SHADOW_BELOW_RIGHT, 0, 0, 80, 24, false},
  };
  for (const FitCase& c : cases) {
    FrameTemplate frame;
    frame.style = c.style;
    frame.shadow_sides = c.shadow_sides;
    // Cleared for each case, so a code left by an earlier refusal cannot satisfy the check below.
    winlib_state.last_error = 0;
    Window* w = make(c.x, c.y, c.w, c.h, &frame);
    EXPECT_EQ(w != nullptr, c.fits) << c.name;
    if (w == nullptr) {
      EXPECT_EQ(winlib_state.last_error, ERR_OFF_SCREEN) << c.name;
      // No other window is open during a case, so the refused one is also the one that would have
      // started the library. The failure has to undo that start.
      EXPECT_EQ(winlib_started(), 0)
          << c.name << ": a failed first window leaves no library running";
    } else {
      // Closing the only window also ends the library, so the next case again opens a first
      // window.
      EXPECT_EQ(window_close(w), 0) << c.name;
    }
  }
}

// window_open takes only a position and a size; the frame comes from the settings current at the
// call. Changing them later leaves the window already open alone, which is why one test can open a
// bare window and then a framed one.
TEST_F(WindowStack, WindowOpenTakesTheLookFromTheSettings) {
  winlib_set(SET_BORDER_STYLE, -1);
  Window* full = window_open(0, 0, 80, 25);
  ASSERT_NE(full, nullptr) << "no border: the whole screen is allowed";
  EXPECT_EQ(full->frame, nullptr) << "no border and no shadow: no template at all";
  winlib_set(SET_BORDER_STYLE, 0x0F00);
  winlib_set(SET_SHADOW, 1);
  winlib_set(SET_SHADOW_ATTR, 0x07);
  Window* framed = window_open(10, 10, 20, 5);
  ASSERT_NE(framed, nullptr);
  EXPECT_EQ(framed->frame->style, 0x0F00);
  EXPECT_EQ(framed->frame->shadow_sides, 1);
  EXPECT_EQ(framed->frame->shadow_mask, 0xFF);
  // 112 is 0x70.
  EXPECT_EQ(window_get_info(framed, 19), 112) << "attribute from setting 20";
  // The view starts at 10,10, so its border corner lies one cell up and left.
  EXPECT_EQ(uch(9, 9), 201) << "double top-left corner";
  // With a border now set, a view at 0,0 would need column -1 and row -1. Without one, the same
  // corner was accepted above.
  EXPECT_EQ(window_open(0, 0, 10, 5), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_OFF_SCREEN);
  EXPECT_EQ(winlib_state.error_operation, OP_WINDOW_OPEN);
}

// The base window gives the stack something to lose: after each refusal it must still be the only
// entry. The sizes are checked first, then the two kinds of memory one at a time, so each code has
// a single possible cause.
TEST_F(WindowStack, CreationErrorsLeaveTheStackUnchanged) {
  Window* base = make(0, 0, 10, 5, nullptr);
  ASSERT_NE(base, nullptr);
  struct Case {
    const char* name;
    int vw, vh, cw, ch;
    int code;
  } cases[] = {
      {"zero view width", 0, 5, 10, 5, ERR_SIZE},
      {"negative content height", 10, 5, 10, -1, ERR_SIZE},
      {"content narrower than the view", 10, 5, 9, 5, ERR_VIEW_TOO_LARGE},
      {"content above 32,767 cells", 10, 5, 200, 200, ERR_CONTENT_TOO_LARGE},
  };
  // The last case asks for 200 by 200, which is 40,000 cells and over the limit, while its view of
  // 10 by 5 is fine.
  for (const Case& c : cases) {
    EXPECT_EQ(window_create(1, 1, c.vw, c.vh, c.cw, c.ch, nullptr, 7, 1, 1), nullptr) << c.name;
    EXPECT_EQ(winlib_state.last_error, c.code) << c.name;
    EXPECT_EQ(stack_order(), std::vector<Window*>{base}) << c.name;
  }
  // A budget equal to the current use leaves no free byte, so the next far allocation fails. The
  // limit is lifted again before the near budget is tightened; otherwise the far error could hide
  // the near one.
  pc_set_far_budget(pc_far_in_use());
  EXPECT_EQ(make(1, 1, 5, 5, nullptr), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_FAR_MEMORY);
  pc_set_far_budget(SIZE_MAX);
  pc_set_near_budget(pc_near_in_use());
  EXPECT_EQ(make(1, 1, 5, 5, nullptr), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_NEAR_MEMORY);
  pc_set_near_budget(SIZE_MAX);
  // A window that ran out of memory halfway must not stay linked in the stack.
  EXPECT_EQ(stack_order(), std::vector<Window*>{base});
}

// Three windows overlap so that single cells tell the order. Column 12, row 3 lies in a and b but
// above c; column 6, row 3 lies in a and b only; column 12, row 5 lies in all three. Reading the
// attribute there shows which window is drawn on top.
TEST_F(WindowStack, AHiddenWindowShownAgainKeepsItsPlace) {
  Window* a = make(0, 0, 30, 10, nullptr, 0x11);
  Window* b = make(5, 2, 20, 5, nullptr, 0x22);
  Window* c = make(10, 4, 20, 5, nullptr, 0x33);
  EXPECT_EQ(attr(12, 3), 0x22);
  EXPECT_EQ(window_hide(b), 0);
  EXPECT_EQ(window_get_info(b, 16), 0);
  EXPECT_EQ(attr(6, 3), 0x11) << "the window below shows through";
  // The extra parentheses are needed: the preprocessor would split the braced list at its commas
  // and pass too many macro arguments.
  EXPECT_EQ((stack_order()), (std::vector<Window*>{a, b, c})) << "hidden windows keep their place";
  EXPECT_EQ(window_show(b), 0);
  EXPECT_EQ((stack_order()), (std::vector<Window*>{a, b, c}));
  EXPECT_EQ(attr(6, 3), 0x22);
  EXPECT_EQ(attr(12, 5), 0x33) << "shown at its old place, under c";
  EXPECT_EQ(window_raise(b), 0);
  EXPECT_EQ((stack_order()), (std::vector<Window*>{a, c, b}));
  EXPECT_EQ(attr(12, 5), 0x22);
  // Lowering puts b under a, which covers it completely, so column 6, row 3 turns back to a's
  // attribute.
  EXPECT_EQ(window_lower(b), 0);
  EXPECT_EQ((stack_order()), (std::vector<Window*>{b, a, c}));
  EXPECT_EQ(attr(6, 3), 0x11);
  EXPECT_EQ(window_below(c), a);
  EXPECT_EQ(window_below(b), nullptr);
}

// A request that would not change the order still succeeds, but sends no event and copies nothing
// to the screen. Raising a afterwards is the counter-check: it shows that the recorder does see
// events when the order changes.
TEST_F(WindowStack, RaisingTheTopAndLoweringTheBottomSendNothing) {
  Window* a = make(0, 0, 10, 5, nullptr);
  Window* b = make(5, 2, 10, 5, nullptr);
  record_slots();
  EXPECT_EQ(window_raise(b), 0);
  EXPECT_EQ(window_lower(a), 0);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(recorder.copy_calls, 0);
  EXPECT_EQ(window_raise(a), 0);
  EXPECT_EQ(events_of(WEV_RAISE, WEV_BEFORE), 1);
  EXPECT_EQ(events_of(WEV_RAISE, WEV_AFTER), 1);
}

// One operation to be refused. The target must be in a state where the operation has work to do:
// raise works on the bottom window, lower on the top one and show on a hidden one, since a call
// without effect would send no event to veto.
struct VetoCase {
  const char* name;
  int op;
  bool target_top;     // the top window, else the bottom one
  bool target_hidden;  // hidden before the call
  std::function<int(Window*)> call;
  // Refused calls return -1, except close, which hands back the value the veto gave.
  int expected;
};

// Explode and implode are vetoed through the show and hide events, so they have no event codes of
// their own in the table. Each case builds two fresh windows, takes a copy of the state, makes the
// refused call and compares.
TEST_F(WindowStack, AVetoChangesNothingAndRecordsNoCode) {
  const VetoCase cases[] = {
      {"hide", WEV_HIDE, true, false, window_hide, -1},
      {"show", WEV_SHOW, false, true, window_show, -1},
      {"raise", WEV_RAISE, false, false, window_raise, -1},
      {"lower", WEV_LOWER, true, false, window_lower, -1},
      {"close", WEV_CLOSE, true, false, window_close, 7},
      {"move", WEV_MOVE, true, false, [](Window* w) { return window_move(w, 30, 12); }, -1},
      {"resize view", WEV_RESIZE_VIEW, true, false,
       [](Window* w) { return window_resize_view(w, 5, 2); }, -1},
      {"explode", WEV_SHOW, false, true, [](Window* w) { return window_explode(w, 8, 0); }, -1},
      {"implode", WEV_HIDE, true, false, [](Window* w) { return window_implode(w, 0, 0); }, -1},
  };
  for (const VetoCase& c : cases) {
    FrameTemplate frame = with_shadow(single_border());
    Window* bottom = make(2, 2, 30, 10, &frame, 0x1F);
    Window* top = make(10, 5, 30, 10, &frame, 0x2F);
    ASSERT_NE(top, nullptr) << c.name;
    window_put_string(top, 0, 0, "top");
    Window* target = c.target_top ? top : bottom;
    // Done before the recorder is set up, so this hide is neither counted nor refused.
    if (c.target_hidden) window_hide(target);
    // A copy of the record, not a pointer, so later changes to the target cannot alter what it is
    // compared with.
    ViewGeometry before = *target->geometry;
    std::vector<std::uint16_t> screen = screen_cells();
    // 99 serves as a marker: a veto is no error, so the code must still be there after the call.
    set_error(99);
    winlib_state.error_operation = 0;
    record_slots();
    recorder.veto_op = c.op;
    // 7 differs from both 1 and -1, so the close case proves that the handler's own value is
    // passed through.
    recorder.veto_value = c.op == WEV_CLOSE ? 7 : 1;
    clear_counts();

    EXPECT_EQ(c.call(target), c.expected) << c.name;
    EXPECT_EQ(winlib_state.last_error, 99) << c.name;
    EXPECT_EQ(screen_cells(), screen) << c.name << ": the screen is unchanged";
    EXPECT_EQ((stack_order()), (std::vector<Window*>{bottom, top})) << c.name;
    EXPECT_EQ(target->geometry->x, before.x) << c.name;
    EXPECT_EQ(target->geometry->view_w, before.view_w) << c.name;
    EXPECT_EQ(target->geometry->visible, before.visible) << c.name;
    EXPECT_EQ(recorder.events.size(), 1u) << c.name << ": only the refused phase 1";
    EXPECT_EQ(recorder.copy_calls, 0) << c.name;
    // Takes the recorder and its veto out again before cleaning up; otherwise the next case would
    // build its windows with the old veto in force.
    hooks = HOOK_DEFAULTS;
    window_close_all();
  }
}

// The cells and the cursor are read before the first window opens, because that is the state the
// library must give back. Of the two windows, a is closed first, so the two closes take different
// paths: one redraws what remains, the other restores the saved screen.
TEST_F(WindowStack, ClosingTheLastWindowRestoresTheScreen) {
  poke_text(0, 0, "C:\\> keldar", 0x07);
  poke_text(60, 24, "bottom right", 0x4E);
  bios(0x0200, 0, 0, 0x030B);  // cursor at column 11, row 3
  bios(0x0100, 0, 0x0207);     // cursor lines 2 to 7
  std::vector<std::uint16_t> before = screen_cells();
  Window* a = make(2, 2, 30, 10, nullptr);
  FrameTemplate frame = with_shadow(single_border());
  Window* b = make(20, 5, 30, 10, &frame);
  window_put_string(b, 0, 0, "covering");
  window_take_cursor(b);
  // Guards the test itself: if the windows had changed nothing, the final comparison would pass
  // without proving anything.
  ASSERT_NE(screen_cells(), before);
  record_slots();
  EXPECT_EQ(window_close(a), 0);
  EXPECT_EQ(recorder.full_screen_copies, 1) << "closing a window of two redraws once";
  clear_counts();
  EXPECT_EQ(window_close(b), 0);
  EXPECT_EQ(recorder.full_screen_copies, 1) << "no repaint, only the saved screen put back";
  EXPECT_EQ(screen_cells(), before);
  EXPECT_EQ(winlib_started(), 0);
  PcDisplay d = pc_display();
  EXPECT_EQ(d.cursor_col, 11);
  EXPECT_EQ(d.cursor_row, 3);
  EXPECT_TRUE(d.cursor_visible) << "the cursor shown while the window had it is back as found";
  EXPECT_EQ(d.cursor_start, 2);
  EXPECT_EQ(d.cursor_end, 7);
  // The library has ended by now, so the handle must be rejected even with no window left to
  // compare it with.
  EXPECT_EQ(window_close(b), -1) << "a closed handle is no longer valid";
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
  EXPECT_EQ(winlib_state.error_operation, OP_WINDOW_CLOSE);
}

// Unlike window_close, closing everything asks no handler, so a veto has no say in it. The frame
// has a shadow and a title so that their memory is part of what must be released.
TEST_F(WindowStack, CloseAllReleasesEverythingWithoutEvents) {
  EXPECT_EQ(window_close_all(), 0) << "nothing to close";
  poke_text(0, 0, "before", 0x07);
  std::vector<std::uint16_t> before = screen_cells();
  FrameTemplate frame = with_shadow(single_border());
  frame.top_title = "Title";
  make(2, 2, 30, 10, &frame);
  make(20, 5, 30, 10, &frame);
  record_slots();
  EXPECT_EQ(window_close_all(), 0);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(recorder.full_screen_copies, 1) << "the screen is restored once, by the shutdown";
  EXPECT_EQ(screen_cells(), before);
  EXPECT_EQ(winlib_state.bottom, nullptr);
  // Both counts cover the whole simulated memory, so a single forgotten block or title would show
  // here.
  EXPECT_EQ(pc_far_blocks(), 0u);
  EXPECT_EQ(pc_near_in_use(), 0u);
}

// The handler lets the first phase pass and returns 1 only in the second. The call then still
// reports 0 while the window stays open, so a return of 0 alone does not prove that the window is
// gone.
TEST_F(WindowStack, ACloseRefusedAfterTheFactKeepsTheWindow) {
  Window* a = make(2, 2, 10, 5, nullptr);
  Window* b = make(4, 4, 10, 5, nullptr);
  b->geometry->own_handler = [](Window*, int op, int phase, int, int, int, int) {
    return op == WEV_CLOSE && phase == WEV_AFTER ? 1 : 0;
  };
  EXPECT_EQ(window_close(b), 0);
  EXPECT_EQ(window_is_valid(b), 1);
  // Without the handler the same window closes normally, which shows that the refused close left
  // it whole.
  b->geometry->own_handler = nullptr;
  EXPECT_EQ(window_close(b), 0);
  EXPECT_EQ(window_is_valid(b), 0);
  EXPECT_EQ(window_is_valid(a), 1);
}

// Two pictures serve as references: bare, with only the background window, and shown, with the
// framed window on top. Whatever steps a style draws between, explode must end exactly on shown
// and implode exactly on bare.
TEST_F(WindowStack, ExplodeAndImplodeEndAsShowAndHide) {
  FrameTemplate frame = with_shadow(single_border());
  frame.top_title = " Box ";
  Window* base = make(0, 0, 80, 25, nullptr, 0x17);
  window_put_string(base, 0, 12, "background text under the window");
  std::vector<std::uint16_t> bare = screen_cells();
  Window* w = make(10, 5, 40, 12, &frame, 0x2F);
  window_put_string(w, 1, 1, "inside");
  std::vector<std::uint16_t> shown = screen_cells();
  for (int style = 0; style <= 10; ++style) {
    // On the first pass this hides the window; on later passes the implode before has already done
    // so.
    window_hide(w);
    record_slots();
    // The counts start from zero for each style, so exactly one event of each phase means that the
    // steps in between send none of their own.
    clear_counts();
    EXPECT_EQ(window_explode(w, style, 0), 0) << "style " << style;
    EXPECT_EQ(screen_cells(), shown) << "style " << style;
    EXPECT_EQ(events_of(WEV_SHOW, WEV_BEFORE), 1) << "style " << style;
    EXPECT_EQ(events_of(WEV_SHOW, WEV_AFTER), 1) << "style " << style;
    // Column and view width are compared with the values given at creation, so an animation that
    // changes them on the way has to put them back.
    EXPECT_EQ(window_get_info(w, 17), 10) << "position restored";
    EXPECT_EQ(window_get_info(w, 2), 40) << "view restored";
    EXPECT_EQ(window_implode(w, style, 0), 0) << "style " << style;
    EXPECT_EQ(screen_cells(), bare) << "style " << style;
    EXPECT_EQ(window_get_info(w, 16), 0);
    hooks = HOOK_DEFAULTS;
  }
  set_error(0);
  // Styles run from 0 to 10, so 11 is the first one refused. The window is hidden here, left so by
  // the last implode.
  EXPECT_EQ(window_explode(w, 11, 0), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_ANIMATION_STYLE);
  EXPECT_EQ(winlib_state.error_operation, OP_WINDOW_EXPLODE);
  EXPECT_EQ(window_get_info(w, 16), 0) << "the window stays as it was";
  EXPECT_EQ(window_explode(w, 8, 4), 0) << "a delay waits on the clock";
  EXPECT_EQ(screen_cells(), shown);
  EXPECT_EQ(window_explode(w, 4, 0), 0) << "a shown window grows again";
  EXPECT_EQ(screen_cells(), shown);
  EXPECT_EQ(window_get_info(w, 16), 1);
}

// The time is steps times delay, capped at 250 ms. A width of 20 at 4 ms takes 80 ms and stays
// under the cap; 40 at 20 ms would take 800 ms and is cut to 250. The check allows 10 ms either
// way.
TEST_F(WindowStack, AnExplosionShowsEveryStepAndTakesAQuarterSecondAtMost) {
  // 78 steps of 4 ms would take 312 ms: the steps share 250 ms instead. Each
  // wait for the next step lets the front end show the step just drawn.
  struct Case {
    int width, delay;
    std::uint32_t longest_ms;
  };
  for (const Case& c : {Case{78, 4, 250}, Case{20, 4, 80}, Case{40, 20, 250}}) {
    Window* w = window_create(0, 5, c.width, 3, c.width, 3, nullptr, 0x1E, 1, 0);
    ASSERT_NE(w, nullptr);
    const std::uint32_t waits = front.time_waits();
    const std::uint32_t start = pc_time_of_day_ms();
    EXPECT_EQ(window_explode(w, 8, c.delay), 0);
    const std::uint32_t took = pc_time_of_day_ms() - start;
    EXPECT_LE(took, c.longest_ms + 10) << "width " << c.width << ", delay " << c.delay;
    EXPECT_GE(took, c.longest_ms - 10) << "width " << c.width << ", delay " << c.delay;
    // 20 is the step count of the narrowest window, so this bound holds for all three widths.
    EXPECT_GE(front.time_waits() - waits, 20u) << "width " << c.width;
    window_close(w);
  }
}

// One parent, one child and an unrelated window. Each operation on the parent must carry the child
// along and leave the third window alone. The child sticks out on the right, so it meets the
// screen edge before its parent does.
TEST_F(WindowStack, ChildrenFollowTheirParent) {
  FrameTemplate frame = single_border();
  Window* parent = make(10, 5, 30, 10, &frame, 0x1F);
  Window* child = make(35, 7, 10, 3, &frame, 0x2F);  // reaching out of the parent
  Window* other = make(50, 5, 10, 3, nullptr, 0x4F);
  EXPECT_EQ(window_attach(parent, child, nullptr), 0);
  // Attaching also installs the change hook through which the parent's events reach its children.
  EXPECT_EQ(hooks.change, window_child_propagation);
  EXPECT_EQ(window_attach(other, child, nullptr), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_ALREADY_CHILD);
  EXPECT_EQ(window_parent(child), parent);
  EXPECT_EQ(window_first_child(parent), child);
  EXPECT_EQ(window_next_sibling(child), nullptr);
  EXPECT_EQ(window_is_family(parent, child), 1);
  EXPECT_EQ(window_is_family(parent, other), 0);

  // The child moves by the parent's difference, not to its position: 10 to 13 and 5 to 6 make 3
  // columns and 1 row, so 35,7 becomes 38,8.
  EXPECT_EQ(window_move(parent, 13, 6), 0);
  EXPECT_EQ(window_get_info(child, 17), 38);
  EXPECT_EQ(window_get_info(child, 18), 8);
  EXPECT_EQ(uch(37, 7), 218) << "the child's border moved with it";

  set_error(0);
  // The parent alone fits up to column 49; its child only up to 44.
  EXPECT_EQ(window_move(parent, 44, 6), 0);
  // At 44 the child starts at column 69 and ends at 78, with its border on 79. One column further
  // would put that border on column 80.
  EXPECT_EQ(window_move(parent, 45, 6), -1) << "the child would leave the screen";
  EXPECT_EQ(winlib_state.last_error, 0) << "a refusal by propagation records no code";
  EXPECT_EQ(window_get_info(parent, 17), 44);
  EXPECT_EQ(window_get_info(child, 17), 69);

  EXPECT_EQ(window_raise(parent), 0);
  EXPECT_EQ(winlib_state.top, child) << "children are raised after their parent";
  EXPECT_EQ(window_lower(parent), 0);
  EXPECT_EQ(winlib_state.bottom, parent) << "the parent ends below its children";
  EXPECT_EQ(window_hide(parent), 0);
  EXPECT_EQ(window_get_info(child, 16), 0);
  EXPECT_EQ(window_show(parent), 0);
  EXPECT_EQ(window_get_info(child, 16), 1);

  // The earlier attempt to attach had other as the parent and was refused, so it never got a
  // parent itself.
  EXPECT_EQ(window_detach(other), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NO_PARENT);
  EXPECT_EQ(window_close(parent), 0);
  EXPECT_EQ(window_is_valid(child), 0) << "closing the parent closes the child";
  EXPECT_EQ(window_is_valid(other), 1);
}

}  // namespace

namespace {

// Kept outside the test because the handler is a plain function and can capture nothing. Each case
// sets both values before its move.
int handler_result = 0;
int handler_calls = 0;
// Gives the same answer for every operation and phase, but counts only moves.
int child_handler(Window*, int op, int, int, int, int, int) {
  if (op == WEV_MOVE) ++handler_calls;
  return handler_result;
}

// The parent moves one column per case. With 0 the child goes from 12 to 13; with 1 it stays at 13
// while the parent goes on to 12; with -1 neither moves.
TEST_F(WindowStack, AParentHandlerDealsWithItsChildOrRefuses) {
  Window* parent = make(10, 5, 30, 10, nullptr);
  Window* child = make(12, 7, 5, 2, nullptr);
  window_attach(parent, child, child_handler);
  struct Case {
    const char* name;
    int result;       // of the child's handler
    int move_result;  // of the parent's move
    int child_x;      // afterwards
  } cases[] = {
      {"0: the generic handling moves the child", 0, 0, 13},
      {"positive: the handler dealt with it", 1, 0, 13},
      {"negative: the move is refused", -1, -1, 13},
  };
  int parent_x = 10;
  for (const Case& c : cases) {
    handler_result = c.result;
    handler_calls = 0;
    EXPECT_EQ(window_move(parent, parent_x + 1, 5), c.move_result) << c.name;
    // Follows the parent's real column, which stays put when the move is refused.
    if (c.move_result == 0) ++parent_x;
    EXPECT_EQ(window_get_info(parent, 17), parent_x) << c.name;
    EXPECT_EQ(window_get_info(child, 17), c.child_x) << c.name;
    // At least one call, not exactly one, since a move can report more than one phase.
    EXPECT_GE(handler_calls, 1) << c.name;
  }
  // The last case left -1 here, which would go on refusing any event that still reached the
  // handler.
  handler_result = 0;
  EXPECT_EQ(window_detach(child), 0);
  EXPECT_EQ(window_parent(child), nullptr);
  EXPECT_EQ(window_move(parent, 20, 5), 0);
  EXPECT_EQ(window_get_info(child, 17), 13) << "a detached window stays";
}

}  // namespace

namespace {

// The adapter has to be changed before the first window opens, because the cursor lines are stored
// in the window when it is made. Taking the cursor then passes them on to the display.
TEST_F(WindowStack, OnAMonochromeDisplayTheCursorShapeIsTheMonoOne) {
  PcConfig mono;
  mono.adapter = PcAdapter::vga_mono;
  reset_with(mono);
  Window* w = make(5, 5, 20, 3, nullptr, 0x07);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(winlib_state.screen.seg, SEG_MONO);
  EXPECT_EQ(w->geometry->cursor_start, 11);
  EXPECT_EQ(w->geometry->cursor_end, 12);
  window_put_string(w, 0, 0, "mono text");
  EXPECT_EQ(text(5, 5, 9), "mono text");
  window_take_cursor(w);
  EXPECT_EQ(pc_display().cursor_start, 11);
}

}  // namespace

namespace {

// Restoring the screen must work even while output is suspended, and the suspension must not
// outlive the library. Otherwise the window opened at the end would exist but stay unseen.
TEST_F(WindowStack, ClosingTheLastWindowEndsASuspensionOfScreenOutput) {
  poke_text(0, 0, "before", 0x07);
  std::vector<std::uint16_t> before = screen_cells();
  Window* w = make(5, 5, 20, 3, nullptr);
  set_screen_updates(0);
  window_put_string(w, 0, 0, "unseen");
  EXPECT_EQ(window_close(w), 0);
  EXPECT_EQ(screen_cells(), before) << "the screen found at start-up is back";
  EXPECT_EQ(winlib_state.updates_on, 1);
  EXPECT_EQ(driver_state.suspend, 0);
  make(5, 5, 20, 3, nullptr);
  EXPECT_EQ(attr(5, 5), 0x1F) << "the next start draws again";
}

}  // namespace

namespace {

// Top holds middle, and middle holds low. Each attempt would make top a descendant of itself, and
// an event passed down such a ring would never reach an end. Top has no parent, so the refusal
// cannot come from the rule against a second parent.
TEST_F(WindowStack, AWindowCannotBecomeAChildOfItsOwnFamily) {
  Window* top = make(10, 5, 30, 10, nullptr);
  Window* middle = make(12, 6, 20, 5, nullptr);
  Window* low = make(14, 7, 10, 2, nullptr);
  ASSERT_EQ(window_attach(top, middle, nullptr), 0);
  ASSERT_EQ(window_attach(middle, low, nullptr), 0);
  struct Case {
    const char* name;
    Window* parent;
    Window* child;
  } cases[] = {
      {"itself", top, top},
      {"its child", middle, top},
      {"its grandchild", low, top},
  };
  for (const Case& c : cases) {
    set_error(0);
    EXPECT_EQ(window_attach(c.parent, c.child, nullptr), -1) << c.name;
    EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW) << c.name;
    EXPECT_EQ(window_parent(c.child), nullptr) << c.name;
  }
  // The move passes through two levels: low goes from 14 to 15 with top.
  EXPECT_EQ(window_move(top, 11, 5), 0) << "the family still follows its head";
  EXPECT_EQ(window_get_info(low, 17), 15);
  EXPECT_EQ(window_close(top), 0);
  EXPECT_EQ(winlib_state.bottom, nullptr) << "closing the head closes the family";
}

}  // namespace
