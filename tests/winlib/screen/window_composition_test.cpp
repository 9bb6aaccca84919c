// Screen composition: covered output, shadows and their gaps, overlap levels,
// the hardware cursor, the update switch and save-under.
#include "window_fixture.h"

namespace {

using WindowComposition = WindowFixture;

// The lower window spans columns 5 to 24 and rows 5 to 9, the upper one columns 10 to 14 and rows
// 6 and 7. Output has to go into the lower window's content in full and reach the screen only
// where nothing covers it; raising the window then shows the rest.
TEST_F(WindowComposition, OutputToACoveredWindowChangesOnlyUncoveredCells) {
  Window* below = make(5, 5, 20, 5, nullptr, 0x1F);
  Window* above = make(10, 6, 5, 2, nullptr, 0x4F);
  window_put_string(above, 0, 0, "TOP");
  EXPECT_EQ(window_get_info(below, 9), 2) << "the view is covered";
  EXPECT_EQ(window_put_string(below, 0, 1, "abcdefghijklmnopqrst"), 0);
  // Letters a to e land in columns 5 to 9, the upper window keeps columns 10 to 14, and column 15
  // shows k, the eleventh letter.
  EXPECT_EQ(text(5, 6, 20), "abcdeTOP  klmnopqrst");
  EXPECT_EQ(attr(7, 6), 0x1F);
  EXPECT_EQ(attr(11, 6), 0x4F);
  window_fill_cells(below, 0, 2, 19, 4, '#', 0x1E);  // several rows: content, then a repaint
  EXPECT_EQ(text(5, 7, 20), "#####     ##########");
  EXPECT_EQ(text(5, 8, 20), std::string(20, '#'));
  window_raise(below);
  EXPECT_EQ(text(5, 6, 20), "abcdefghijklmnopqrst") << "the content kept every cell";
  EXPECT_EQ(text(5, 7, 20), std::string(20, '#'));
}

// A shadow without characters of its own changes attributes only. The character below must show
// through, both when the shadow is first drawn and when the window underneath is written to later.
TEST_F(WindowComposition, ShadowsRecolourWhatLiesUnderThem) {
  Window* base = make(0, 0, 80, 25, nullptr, 0x1F);
  window_fill_chars(base, 0, 0, 79, 24, '.');
  FrameTemplate frame = with_shadow(single_border(), SHADOW_BELOW_RIGHT, 0x08);
  make(20, 10, 10, 3, &frame, 0x2F);
  // Bordered from column 19 to 30 and row 9 to 13; shadow column 31, row 14.
  EXPECT_EQ(attr(31, 11), 0x08);
  EXPECT_EQ(ch(31, 11), '.') << "the character underneath stays";
  EXPECT_EQ(attr(25, 14), 0x08);
  EXPECT_EQ(attr(31, 14), 0x08) << "the corner";
  window_put_char(base, 31, 12, 'X');
  window_put_char(base, 24, 14, 'Y');
  EXPECT_EQ(ch(31, 12), 'X');
  EXPECT_EQ(attr(31, 12), 0x08) << "new output under a shadow takes the shadow's colour";
  EXPECT_EQ(ch(24, 14), 'Y');
  EXPECT_EQ(attr(24, 14), 0x08);
  window_put_char(base, 25, 11, 'Z');
  EXPECT_EQ(ch(25, 11), ' ') << "the view covers it";
}

TEST_F(WindowComposition, AMaskedShadowChangesOnlyTheBackground) {
  Window* base = make(0, 0, 80, 25, nullptr, 0x1E);
  FrameTemplate frame = with_shadow(single_border(), SHADOW_BELOW_RIGHT, 0x00);
  // Bits set in the mask come from the shadow and the others from the cell below. With shadow 00h
  // and mask 70h, 1Eh becomes 0Eh, and 4Ah further down becomes 0Ah.
  frame.shadow_mask = 0x70;
  make(20, 10, 10, 3, &frame, 0x2F);
  EXPECT_EQ(attr(31, 11), 0x0E);
  window_set_attr(base, 0x4A);
  window_put_char(base, 31, 12, 'm');
  EXPECT_EQ(attr(31, 12), 0x0A) << "foreground kept, background from the shadow";
}

// Once a shadow has characters of its own, nothing of the cell below is left to see. Such cells
// therefore count as covered, not as shadow, and output below them must not change the screen.
TEST_F(WindowComposition, ShadowCharactersCoverLikeTheWindow) {
  Window* base = make(0, 0, 80, 25, nullptr, 0x1E);
  FrameTemplate frame = with_shadow(single_border(), SHADOW_BELOW_RIGHT, 0x07);
  frame.shadow_col_char = 177;
  frame.shadow_row_char = 223;
  frame.shadow_corner_char = 220;
  Window* w = make(20, 10, 10, 3, &frame, 0x2F);
  EXPECT_EQ(uch(31, 11), 177);
  EXPECT_EQ(uch(25, 14), 223);
  EXPECT_EQ(uch(31, 14), 220);
  window_put_char(base, 31, 11, 'q');
  EXPECT_EQ(uch(31, 11), 177);
  int zone = -1;
  // The search begins at the window just above base, as it would for output to base: what matters
  // is what lies over that window.
  EXPECT_EQ(hit_test(31, 11, base->above, &zone), w);
  EXPECT_EQ(zone, ZONE_COVERED);
}

// The shadow is set one cell down and one to the right, so one cell at each end lies beside the
// frame yet is neither border nor shadow. hit_test still names the window there and reports a gap,
// while window_at_point looks through to the window below.
TEST_F(WindowComposition, TheGapsBesideTheShadowLetOutputThrough) {
  Window* base = make(0, 0, 80, 25, nullptr, 0x1F);
  FrameTemplate frame = with_shadow(single_border(), SHADOW_BELOW_RIGHT, 0x08);
  Window* w = make(20, 10, 10, 3, &frame, 0x2F);
  struct Case {
    const char* name;
    int col, row, zone;
  } cases[] = {
      {"top of the shadow column", 31, 9, ZONE_GAP},
      {"left end of the shadow row", 19, 14, ZONE_GAP},
      {"shadow column", 31, 10, ZONE_SHADOW_COLUMN + 0x08},
      {"shadow row", 20, 14, ZONE_SHADOW_ROW + 0x08},
      {"shadow corner", 31, 14, ZONE_SHADOW_CORNER + 0x08},
      {"border", 19, 9, ZONE_COVERED},
      {"view", 25, 11, ZONE_COVERED},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows up a call that returns the window without setting the zone.
    int zone = -1;
    EXPECT_EQ(hit_test(c.col, c.row, base->above, &zone), w) << c.name;
    EXPECT_EQ(zone, c.zone) << c.name;
  }
  for (const Case& c : cases) {
    if (c.zone != ZONE_GAP) continue;
    EXPECT_EQ(window_at_point(c.col, c.row), base) << c.name << ": not the shadowed window";
    window_put_char(base, c.col, c.row, 'G');
    EXPECT_EQ(ch(c.col, c.row), 'G') << c.name;
    EXPECT_EQ(attr(c.col, c.row), 0x1F) << c.name << ": shows through unchanged";
  }
  EXPECT_EQ(window_at_point(25, 11), w);
  EXPECT_EQ(window_at_point(31, 10), w) << "a shadow belongs to its window";
  EXPECT_EQ(window_at_point(50, 20), base);
  // The zone pointer may be null when the caller needs only the window. A null result means that
  // nothing above base reaches this point.
  EXPECT_EQ(hit_test(50, 20, base->above, nullptr), nullptr);
}

// The level tells how much of a window is hidden: 0 for nothing, 1 when just its border is
// overlapped, 2 when its view is. At level 1 output to the view can still go straight to the
// screen. The window on top stays at 0, since nothing lies over it.
TEST_F(WindowComposition, WindowsTouchingAtTheirBordersGetLevelOne) {
  FrameTemplate frame = single_border();
  Window* left = make(2, 2, 10, 3, &frame);
  Window* right = make(13, 2, 10, 3, &frame);  // its left border is left's right border
  Window* apart = make(40, 2, 10, 3, &frame);
  EXPECT_EQ(window_get_info(left, 9), 1);
  EXPECT_EQ(window_get_info(right, 9), 0);
  EXPECT_EQ(window_get_info(apart, 9), 0);
  record_slots();
  window_put_char(left, 9, 1, 'k');
  EXPECT_EQ(recorder.copy_calls, 1) << "straight to the screen";
  EXPECT_EQ(ch(11, 3), 'k');
  // One column further left, the border of right falls on column 11, the last column of left's
  // view, so the level rises to 2.
  window_move(right, 12, 2);
  EXPECT_EQ(window_get_info(left, 9), 2);
  window_move(right, 30, 10);
  EXPECT_EQ(window_get_info(left, 9), 0);
}

TEST_F(WindowComposition, TheCursorGoesOffUnderACoveringWindowAndBackWhenRaised) {
  Window* a = make(5, 5, 20, 5, nullptr);
  // The view starts at (5, 5), so content cell (3, 2) is screen cell (8, 7). The second window
  // spans columns 7 to 16 and rows 6 to 8 and hides it.
  window_set_cursor(a, 3, 2);
  EXPECT_EQ(window_take_cursor(a), 0);
  PcDisplay d = pc_display();
  EXPECT_TRUE(d.cursor_visible);
  EXPECT_EQ(d.cursor_col, 8);
  EXPECT_EQ(d.cursor_row, 7);
  EXPECT_EQ(d.cursor_start, 6);
  EXPECT_EQ(d.cursor_end, 7);
  Window* b = make(7, 6, 10, 3, nullptr);
  EXPECT_FALSE(pc_display().cursor_visible) << "the cursor cell is covered";
  window_move(b, 30, 6);
  EXPECT_TRUE(pc_display().cursor_visible) << "uncovered by the move";
  window_move(b, 7, 6);
  EXPECT_FALSE(pc_display().cursor_visible);
  window_raise(a);
  // d is a copy taken earlier, so it has to be read again to see the effect of the raise.
  d = pc_display();
  EXPECT_TRUE(d.cursor_visible);
  EXPECT_EQ(d.cursor_col, 8);
  EXPECT_EQ(d.cursor_row, 7);
  window_hide(a);
  EXPECT_FALSE(pc_display().cursor_visible);
  window_show(a);
  EXPECT_TRUE(pc_display().cursor_visible);
  EXPECT_EQ(window_set_cursor_shape(a, 0, 7), 0);
  EXPECT_EQ(pc_display().cursor_start, 0);
  EXPECT_EQ(cursor_release(), 0);
  EXPECT_FALSE(pc_display().cursor_visible);
  EXPECT_EQ(winlib_state.cursor_window, nullptr);
  EXPECT_EQ(window_take_cursor(nullptr), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
  EXPECT_EQ(winlib_state.error_operation, OP_WINDOW_TAKE_CURSOR);
}

TEST_F(WindowComposition, TheCursorFollowsTeletypeOutputAndLeavesAScrolledView) {
  // The view is 10 columns wide over content of 20, so the cursor can move out of sight while
  // still inside the content.
  Window* a = window_create(5, 5, 10, 3, 20, 3, nullptr, 0x1F, 1, 1);
  window_take_cursor(a);
  window_write(a, "abc");
  EXPECT_EQ(pc_display().cursor_col, 8);
  // With following switched off, the view stays at its origin. The eight further characters take
  // the cursor to content column 11, beyond the last visible column, 9.
  winlib_set(SET_VIEW_FOLLOWS_CURSOR, 0);
  window_write(a, "defghijk");
  EXPECT_FALSE(pc_display().cursor_visible) << "the cursor cell is outside the view";
  // The view now shows content columns 5 to 14, which brings column 11 back into sight at screen
  // column 11.
  window_scroll_view(a, SCROLL_RIGHT, 5);
  EXPECT_TRUE(pc_display().cursor_visible);
  EXPECT_EQ(pc_display().cursor_col, 5 + 11 - 5);
}

TEST_F(WindowComposition, OneRedrawForAnUpdateSwitchFromZeroToOne) {
  Window* a = make(5, 5, 20, 5, nullptr);
  Window* b = make(30, 5, 20, 5, nullptr);
  record_slots();
  // The call returns the previous state, so a caller can save it and put it back later.
  EXPECT_EQ(set_screen_updates(1), 1);
  EXPECT_EQ(recorder.copy_calls, 0) << "on already: nothing happens";
  EXPECT_EQ(set_screen_updates(0), 1);
  EXPECT_EQ(driver_state.suspend, OUTPUT_SUSPENDED);
  // Taken after the switch goes off. Until it is on again, output and moves may change the windows
  // but not these cells.
  std::vector<std::uint16_t> before = screen_cells();
  window_put_string(a, 0, 0, "first");
  window_put_string(b, 0, 0, "second");
  window_move(b, 30, 10);
  window_write(a, "teletype");
  EXPECT_EQ(screen_cells(), before) << "nothing reaches the screen";
  EXPECT_EQ(set_screen_updates(1), 0);
  EXPECT_EQ(driver_state.suspend, 0);
  EXPECT_EQ(recorder.full_screen_copies, 1);
  EXPECT_EQ(recorder.copy_calls, 1);
  // window_put_string does not move the window's cursor, so the teletype text starts at the same
  // cell and overwrites "first".
  EXPECT_EQ(text(5, 5, 8), "teletype");
  EXPECT_EQ(text(30, 10, 6), "second");
}

TEST_F(WindowComposition, AMoveIsOneRedraw) {
  FrameTemplate frame = with_shadow(single_border());
  make(0, 0, 80, 25, nullptr);
  Window* w = make(10, 5, 20, 5, &frame);
  record_slots();
  EXPECT_EQ(window_move(w, 12, 6), 0);
  EXPECT_EQ(recorder.copy_calls, 1);
  EXPECT_EQ(events_of(WEV_MOVE, WEV_BEFORE), 1);
  EXPECT_EQ(events_of(WEV_MOVE, WEV_AFTER), 1);
  // The event carries the distance moved, not the new position: from (10, 5) to (12, 6) is 2 and
  // 1.
  EXPECT_EQ(recorder.events[0].a, 2);
  EXPECT_EQ(recorder.events[0].b, 1);
  // 218 is the upper left corner of a single-line box in the PC character set. The border lies one
  // cell outside the view at (12, 6).
  EXPECT_EQ(uch(11, 5), 218);
}

class SaveUnder : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // The setting is read when the library starts, so it has to be made before a test creates its
    // first window. It follows the base class's SetUp so that nothing done there can undo it.
    winlib_set(SET_SAVE_UNDER, 1);
  }
};

TEST_F(SaveUnder, HidingAnUncoveredWindowPutsBackExactlyWhatWasUnderIt) {
  Window* base = make(0, 0, 80, 25, nullptr, 0x1F);
  window_put_string(base, 15, 9, "under the shadow and the window");
  std::vector<std::uint16_t> before = screen_cells();
  FrameTemplate frame = with_shadow(single_border(), SHADOW_BELOW_RIGHT, 0x08);
  Window* w = make(20, 10, 10, 3, &frame, 0x2F);
  EXPECT_FALSE(far_is_null(w->save_buffer));
  record_slots();
  window_hide(w);
  EXPECT_EQ(screen_cells(), before);
  EXPECT_EQ(recorder.full_screen_copies, 0) << "no whole-screen redraw";
  window_show(w);
  // The text covers columns 18 to 25, while the frame begins at column 19. Seven of the eight
  // characters are therefore hidden, and the saved cells must take them up, or hiding the window
  // would bring back the old ones.
  window_put_string(base, 18, 11, "new text");  // partly under the window
  window_hide(w);
  EXPECT_EQ(text(18, 11, 8), "new text") << "the saved area was kept current";
}

// In the line of digits, the digit equals the column modulo 10, so a cell put back in the wrong
// place is easy to spot. Columns 15 to 19 belong to the top window and must not be overwritten by
// what the middle window had saved.
TEST_F(SaveUnder, HidingACoveredWindowKeepsTheWindowsAbove) {
  Window* base = make(0, 0, 80, 25, nullptr, 0x1F);
  window_put_string(base, 0, 10, "0123456789012345678901234567890123456789");
  Window* middle = make(10, 8, 20, 6, nullptr, 0x2F);
  Window* top = make(15, 9, 5, 2, nullptr, 0x4F);
  window_put_string(top, 0, 0, "TOP");
  window_hide(middle);
  EXPECT_EQ(text(10, 10, 5), "01234");
  EXPECT_EQ(text(15, 9, 3), "TOP");
  EXPECT_EQ(attr(15, 10), 0x4F);
  EXPECT_EQ(text(20, 10, 10), "0123456789");
}

}  // namespace

namespace {

TEST_F(WindowComposition, InTheBiosModeOutputLeavesTheCursorAtItsCell) {
  // Has to come before the first window, because creating that window starts the library.
  winlib_set(SET_DISPLAY_MODE, MODE_BIOS);
  Window* a = make(5, 5, 20, 5, nullptr);
  Window* b = make(40, 5, 20, 5, nullptr);
  window_set_cursor(a, 2, 1);
  window_take_cursor(a);
  // BIOS text output works at the hardware cursor, so drawing in b moves it. Afterwards it must be
  // back at a's cell, (5 + 2, 5 + 1).
  window_put_string(b, 3, 3, "elsewhere");
  window_draw_box(b, BOX_SINGLE, 0, 0, 19, 4);
  window_fill_cells(b, 1, 1, 5, 1, '#', 0x4E);
  EXPECT_EQ(text(43, 8, 9), "elsewhere");
  PcDisplay d = pc_display();
  EXPECT_TRUE(d.cursor_visible);
  EXPECT_EQ(d.cursor_col, 7);
  EXPECT_EQ(d.cursor_row, 6);
}

}  // namespace

namespace {

// Guards the cost of the commonest output: one character must mean one copy, one changed cell and
// one BIOS call, without a redraw of the window, its frame or its shadow.
TEST_F(WindowComposition, OneTeletypeCharacterIsOneCellOnTheScreen) {
  FrameTemplate frame = with_shadow(single_border());
  make(0, 0, 80, 25, nullptr, 0x17);
  Window* w = make(10, 5, 30, 8, &frame, 0x1F);
  window_take_cursor(w);
  std::vector<std::uint16_t> before = screen_cells();
  record_slots();
  int bios_before = 0;
  // The counts of all BIOS functions are added up, so an extra call of whatever kind shows in the
  // difference.
  for (std::uint32_t n : pc_counts().bios) bios_before += static_cast<int>(n);
  EXPECT_EQ(window_write_char(w, 'x'), 0);
  EXPECT_EQ(recorder.copy_calls, 1);
  std::vector<std::uint16_t> after = screen_cells();
  int changed = 0;
  for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(ch(10, 5), 'x');
  EXPECT_EQ(pc_display().cursor_col, 11) << "the cursor moved on";
  int bios_after = 0;
  for (std::uint32_t n : pc_counts().bios) bios_after += static_cast<int>(n);
  EXPECT_EQ(bios_after - bios_before, 1) << "one cursor placement";
  // Valid content columns are 0 to 29, so 30 is the first one past the end.
  window_put_cell(w, 30, 0, 'q', 0x1F);  // outside the content: ignored
  window_put_cell(w, -1, 0, 'q', 0x1F);
  EXPECT_EQ(screen_cells(), after);
}

}  // namespace

namespace {

// Each change of order alters what lies under a window, so the saved cells must change with it. If
// they did not, hiding b at the end would bring back a picture from before the reordering.
TEST_F(SaveUnder, RaisingAndLoweringKeepThePictureTrue) {
  Window* base = make(0, 0, 80, 25, nullptr, 0x1F);
  window_put_string(base, 0, 10, "0123456789012345678901234567890123456789");
  FrameTemplate frame = with_shadow(single_border(), SHADOW_BELOW_RIGHT, 0x08);
  Window* a = make(5, 8, 20, 5, &frame, 0x2F);
  Window* b = make(15, 9, 20, 5, &frame, 0x4F);
  window_put_string(a, 0, 0, "window a");
  window_put_string(b, 0, 0, "window b");
  window_raise(a);
  EXPECT_EQ(text(5, 8, 8), "window a");
  EXPECT_EQ(text(15, 9, 8), "        ") << "a covers b now";
  EXPECT_EQ(attr(15, 9), 0x2F);
  EXPECT_EQ(uch(25, 9), 179) << "a's right border over b";
  window_lower(a);
  EXPECT_EQ(winlib_state.bottom, a);
  EXPECT_EQ(text(0, 10, 5), "01234") << "a is under the background";
  // The order from the bottom is now base, a, b, so a is visible again wherever b does not cover
  // it.
  window_lower(base);
  window_hide(b);
  EXPECT_EQ(text(5, 8, 8), "window a");
  // Column 26 is a's shadow column, which has no characters of its own, so the digit 6 shows
  // through and the row continues from there.
  EXPECT_EQ(text(26, 10, 10), "6789012345") << "what b covered is back";
}

}  // namespace

namespace {

TEST_F(WindowComposition, TeletypeTextGoesOutOnceARowAndRespectsCoveringWindows) {
  // Without scrolling, the last line feed could not move the text up a row.
  winlib_set(SET_SCROLL, 1);
  Window* below = make(5, 5, 20, 3, nullptr, 0x1F);
  record_slots();
  EXPECT_EQ(window_write(below, "abcdefghij"), 10);
  EXPECT_EQ(recorder.copy_calls, 1) << "one row, one copy";
  EXPECT_EQ(text(5, 5, 10), "abcdefghij");
  Window* above = make(10, 6, 5, 2, nullptr, 0x4F);
  window_put_string(above, 0, 0, "TOP");
  // The second row wraps to the last row; the final line feed scrolls.
  window_write(below, "\nabcdefghijklmnopqrstlast\n");
  // The first line feed leads to the start of row 1, the 20 letters fill that row, and "last"
  // wraps to row 2. The final line feed moves both up by one, so the letters end on screen row 5,
  // "last" on row 6, and row 7 is blank.
  EXPECT_EQ(text(5, 5, 20), "abcdefghijklmnopqrst");
  EXPECT_EQ(text(5, 6, 20), "last TOP            ") << "covered cells keep the window above";
  EXPECT_EQ(attr(6, 6), 0x1F);
  EXPECT_EQ(attr(11, 6), 0x4F);
  EXPECT_EQ(text(5, 7, 20), std::string(20, ' '));
  window_raise(below);
  EXPECT_EQ(text(5, 6, 20), "last                ");
}

}  // namespace

namespace {

// There is no hardware cursor to ask in a graphics mode, so the checks read the driver's own
// record. The default shape is the last two lines of the character cell: 12 and 13 for a font 14
// lines high.
TEST_F(WindowComposition, InAGraphicsModeTheDriverDrawsTheCursor) {
  FarPtr glyphs = far_alloc(256 * 14);
  pc_fill(glyphs, 0x3C, 256u * 14);
  FontDescriptor font{8, 14, glyphs};
  winlib_state.font = &font;
  winlib_set(SET_DISPLAY_MODE, MODE_EGA_640_350);
  Window* w = make(5, 5, 20, 3, nullptr, 0x1F);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(winlib_state.graphics, 1);
  EXPECT_EQ(w->geometry->cursor_start, 12);
  EXPECT_EQ(w->geometry->cursor_end, 13);
  window_set_cursor(w, 3, 1);
  window_take_cursor(w);
  EXPECT_EQ(driver_state.cur_col, 8);
  EXPECT_EQ(driver_state.cur_row, 6);
  // Hidden is a flag bit kept in the start line, so it is tested by itself here and the line
  // number is compared in the next check.
  EXPECT_EQ(driver_state.cur_start & CUR_HIDDEN, 0);
  EXPECT_EQ(driver_state.cur_start, 12);
  cursor_release();
  EXPECT_NE(driver_state.cur_start & CUR_HIDDEN, 0);
  // The order matters: the windows go first, then the pointer to the local descriptor, and the
  // glyph table last, so nothing still in use refers to freed memory.
  window_close_all();
  winlib_state.font = nullptr;
  far_free(glyphs);
}

}  // namespace

namespace {

// Closes its window, the last one, when it hears `last_close_op` in phase 0.
int last_close_op = 0;
// The library function that raised the event is still running when this closes the window. On
// return it must not use the window again or place its cursor.
int close_last_window(Window* window, int op, int phase, int, int, int, int) {
  if (op == last_close_op && phase == WEV_AFTER) window_close(window);
  return 0;
}

// Closing the last window shuts the library down and puts the program's cursor back. The
// interrupted operation then carries on, and its own cursor update must not hide or move the
// restored cursor.
TEST_F(WindowComposition, TheCursorFoundAtStartUpStaysWhenAListenerClosesTheLastWindow) {
  struct Case {
    const char* name;
    int op;
    void (*call)(Window*);
  } cases[] = {
      {"move", WEV_MOVE, [](Window* w) { window_move(w, 6, 6); }},
      {"resize the view", WEV_RESIZE_VIEW, [](Window* w) { window_resize_view(w, 4, 2); }},
      {"teletype output that moves the view", WEV_ORIGIN,
       [](Window* w) { window_write(w, "0123456789"); }},
      {"scroll the view", WEV_ORIGIN, [](Window* w) { window_scroll_view(w, SCROLL_RIGHT, 2); }},
  };
  for (const Case& c : cases) {
    bios(0x0200, 0, 0, 0x0102);  // the program's cursor at column 2, row 1
    bios(0x0100, 0, 0x0607);
    // The view is 8 columns wide over content of 20, so both the ten teletype characters and the
    // scroll have to move the view and raise the origin event.
    Window* w = window_create(5, 5, 8, 3, 20, 3, nullptr, 0x1F, 1, 1);
    window_take_cursor(w);
    ASSERT_TRUE(pc_display().cursor_visible) << c.name;
    w->geometry->own_handler = close_last_window;
    // Set just before the call, so that events from creating the window cannot close it too early.
    last_close_op = c.op;
    c.call(w);
    EXPECT_EQ(winlib_started(), 0) << c.name;
    PcDisplay d = pc_display();
    EXPECT_TRUE(d.cursor_visible) << c.name << ": the program's cursor is back and stays on";
    EXPECT_EQ(d.cursor_col, 2) << c.name;
    EXPECT_EQ(d.cursor_row, 1) << c.name;
    last_close_op = 0;
  }
}

}  // namespace

namespace {

// Compares two ways to the same picture: output that works out cell by cell what shows through,
// and a redraw of the whole screen. The layers mix borders, shadow sides, masks and a shadow
// character, and some overlap, so cells pass through several rules at once.
TEST_F(WindowComposition, OutputThroughTheStackMatchesARecomposedScreen) {
  Window* base = make(0, 0, 80, 25, nullptr, 0x1F);
  struct Layer {
    int x, y, w, h;
    std::uint16_t style;
    std::uint8_t sides, shadow_attr, mask, col_char;
  } layers[] = {
      {10, 5, 20, 6, BOX_SINGLE, SHADOW_BELOW_RIGHT, 0x08, 0xFF, 0},
      {28, 9, 15, 5, BOX_DOUBLE, SHADOW_ABOVE | SHADOW_LEFT, 0x40, 0x70, 0},
      {12, 11, 10, 3, BORDER_NONE, SHADOW_LEFT, 0x07, 0xFF, 177},
      {40, 2, 12, 4, BOX_SINGLE, SHADOW_ABOVE, 0x05, 0x0F, 0},
  };
  for (const Layer& l : layers) {
    FrameTemplate frame = single_border();
    frame.style = l.style;
    frame = with_shadow(frame, l.sides, l.shadow_attr);
    frame.shadow_mask = l.mask;
    frame.shadow_col_char = l.col_char;
    ASSERT_NE(make(l.x, l.y, l.w, l.h, &frame, 0x2E), nullptr);
  }
  // Every cell of the bottom window written through the stack, in two colours.
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      // The two attributes alternate like a chessboard and the letters move on by two from one row
      // to the next, since 80 modulo 26 is 2. A cell taken from a neighbour would therefore
      // differ.
      window_set_attr(base, (row + col) % 2 != 0 ? 0x1A : 0x4C);
      window_put_char(base, col, row, static_cast<std::uint8_t>('a' + (row * 80 + col) % 26));
    }
  }
  auto expect_recomposed = [&](const char* what) {
    // Must be read before screen_redraw, which overwrites the result being tested. The redraw also
    // leaves a correct picture, so the next step does not inherit an error from this one.
    std::vector<std::uint16_t> written = screen_cells();
    screen_redraw();
    std::vector<std::uint16_t> recomposed = screen_cells();
    for (int i = 0; i < 80 * 25; ++i) {
      EXPECT_EQ(written[i], recomposed[i]) << what << ": column " << i % 80 << ", row " << i / 80;
    }
  };
  expect_recomposed("single cells");
  window_set_attr(base, 0x3B);
  // Twelve lines from row 3 reach row 14, which takes the text past the layers' rows without
  // coming near the bottom of the window.
  window_set_cursor(base, 0, 3);
  for (int i = 0; i < 12; ++i) window_printf(base, "teletype line %d over the windows\r\n", i);
  expect_recomposed("teletype text");
  window_fill_cells(base, 5, 4, 60, 15, '%', 0x5D);
  expect_recomposed("a fill of several rows");
  // Row 12 runs through the first layer's shadow row, the second layer's view and the third layer
  // with its shadow character, so a single row meets several kinds of cover.
  window_fill_attrs(base, 0, 12, 79, 12, 0x6E);
  expect_recomposed("a fill of one row");
}

}  // namespace
