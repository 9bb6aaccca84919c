// Window output: strings and their checks, joined lines, borders with titles,
// corners and glyphs, teletype output, the view that follows the cursor, and
// the fills.
#include "window_fixture.h"

namespace {

// Most tests check what the screen shows; the two content readers look into the window's own
// buffer instead. In a window made by plain, content cell 0,0 lies at the window's x,y as long as
// the view has not scrolled.
class WindowOutput : public WindowFixture {
 protected:
  // A window without a frame at (x, y), content as given, view as large as fits.
  static Window* plain(int x, int y, int vw, int vh, int cw, int ch, int attr = 0x1F) {
    // Passing no frame means no border or shadow, so the window may touch the screen edges.
    return window_create(x, y, vw, vh, cw, ch, nullptr, attr, 1, 1);
  }
  // The row length is the content width and not the view width, so cells scrolled out of view can
  // be read as well.
  static std::uint8_t content_char(const Window* w, int x, int y) {
    FarPtr cell = cell_address(w->content, x, y, w->geometry->content_w);
    return pc_peek8(cell);
  }
  // A cell is two bytes, the character first and its attribute after it.
  static std::uint8_t content_attr(const Window* w, int x, int y) {
    FarPtr cell = cell_address(w->content, x, y, w->geometry->content_w);
    return pc_peek8(far_add(cell, 1));
  }
};

// The check is on the end of the string: column 5 plus 5 characters is 10 and fits, 6 plus 5 is 11
// and does not. An empty string may therefore stand at column 10, where a single character is
// refused.
TEST_F(WindowOutput, StringChecksKeepTheStringInsideTheRow) {
  Window* w = plain(5, 5, 10, 3, 10, 3);
  struct Case {
    const char* name;
    int x, y;
    const char* text;
    int result;
  } cases[] = {
      {"fits exactly", 5, 0, "abcde", 0},  {"empty string at content_w", 10, 1, "", 0},
      {"one too long", 6, 1, "abcde", -1}, {"row beyond the content", 0, 3, "a", -1},
      {"negative column", -1, 0, "a", -1},
  };
  for (const Case& c : cases) {
    set_error(0);
    EXPECT_EQ(window_put_string(w, c.x, c.y, c.text), c.result) << c.name;
    EXPECT_EQ(winlib_state.last_error, c.result == 0 ? 0 : ERR_POSITION) << c.name;
  }
  EXPECT_EQ(text(5, 6, 10), std::string(10, ' ')) << "refused strings write nothing";
  EXPECT_EQ(text(10, 5, 5), "abcde");
  // Ten columns less three leave 7, and half of that rounded down puts the text at column 3, with
  // the odd blank on the right.
  EXPECT_EQ(window_put_centered(w, 2, "mid"), 0);
  EXPECT_EQ(text(5, 7, 10), "   mid    ");
  EXPECT_EQ(window_put_centered(w, 0, "eleven char"), -1);
  EXPECT_EQ(window_put_char(w, 10, 0, 'x'), -1);
  EXPECT_EQ(winlib_state.error_operation, OP_WINDOW_PUT_CHAR);
  EXPECT_EQ(window_put_string(nullptr, 0, 0, "x"), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
  // The call returns the previous attribute; the new one applies to what is written next.
  EXPECT_EQ(window_set_attr(w, 0x4E), 0x1F);
  window_put_char(w, 0, 0, 'q');
  EXPECT_EQ(attr(5, 5), 0x4E);
}

// A plain line is drawn first and a joined one across it, so the cell where they meet must combine
// both styles: 215 has a double column and a single row, 216 the reverse. Cells away from the
// crossing keep the plain line character.
TEST_F(WindowOutput, JoinedLinesMakeCrossingsAndTees) {
  struct Case {
    const char* name;
    bool across_vertical;  // a joined row across a column line, else the other way
    int old_style;         // of the line drawn first, plainly
    int x, y;
    std::uint8_t expected;
  } cases[] = {
      {"single row across single", true, BOX_SINGLE, 5, 2, 197},
      {"single row across double", true, BOX_DOUBLE, 5, 2, 215},
      {"row end beside the column", true, BOX_SINGLE, 9, 2, 196},
      {"single column across single", false, BOX_SINGLE, 5, 2, 197},
      {"single column across double", false, BOX_DOUBLE, 5, 2, 216},
      {"column end beside the row", false, BOX_SINGLE, 5, 5, 179},
  };
  for (const Case& c : cases) {
    Window* w = plain(0, 0, 20, 6, 20, 6);
    if (c.across_vertical) {
      window_draw_vline(w, c.old_style, 0, 5, 5);
      // The ends are given as 9 to 0, so the joined lines accept them in either order too.
      EXPECT_EQ(window_draw_joined_hline(w, BOX_SINGLE, 9, 0, 2), 0) << c.name;
    } else {
      window_draw_hline(w, c.old_style, 0, 9, 2);
      EXPECT_EQ(window_draw_joined_vline(w, BOX_SINGLE, 5, 0, 5), 0) << c.name;
    }
    EXPECT_EQ(uch(c.x, c.y), c.expected) << c.name;
    window_close(w);
  }
  // The same rule without a window: a double row (205) and a single column (179) give 216. With no
  // arms in the old cell the new line stays as it is, and a letter has no arms.
  EXPECT_EQ(join_char(line_arms(205), line_arms(179), 0x3333), 216);
  EXPECT_EQ(join_char(0, line_arms(196), 0x3333), 196);
  EXPECT_EQ(line_arms('A'), 0);
}

// A joined line that ends on a box edge makes a tee there instead of overwriting the edge, and the
// box corners stay untouched.
TEST_F(WindowOutput, AJoinedLineAcrossAJoinedBoxMakesTees) {
  // This comes before window_open, which then makes a window without a border, so its content
  // fills the screen and content positions equal screen positions.
  winlib_set(SET_BORDER_STYLE, -1);
  Window* w = window_open(0, 0, 80, 25);
  EXPECT_EQ(window_draw_joined_box(w, BOX_SINGLE, 0, 0, 77, 24), 0);
  EXPECT_EQ(window_draw_joined_hline(w, BOX_SINGLE, 0, 77, 2), 0);
  EXPECT_EQ(uch(0, 2), 195);
  EXPECT_EQ(uch(77, 2), 180);
  EXPECT_EQ(uch(40, 2), 196);
  EXPECT_EQ(uch(0, 0), 218);
  EXPECT_EQ(uch(77, 24), 217);
  EXPECT_EQ(window_draw_joined_vline(w, BOX_SINGLE, 24, 0, 10), 0);
  EXPECT_EQ(uch(10, 0), 194) << "a column line meets the top edge";
  EXPECT_EQ(uch(10, 2), 197) << "and crosses the row line";
  EXPECT_EQ(uch(10, 24), 193) << "and ends on the bottom edge";
  // The double box with a single line, as the windowed mode draws it.
  window_clear(w);
  window_draw_joined_box(w, BOX_DOUBLE, 0, 0, 79, 24);
  window_draw_joined_hline(w, BOX_SINGLE, 0, 79, 2);
  // Here the tees mix styles: the box edge stays double and only the arm pointing inwards is
  // single.
  EXPECT_EQ(uch(0, 2), 199);
  EXPECT_EQ(uch(79, 2), 182);
  struct Case {
    const char* name;
    int result, code;
  } errors[] = {
      {"box past the content", window_draw_joined_box(w, BOX_SINGLE, 0, 0, 80, 5), ERR_POSITION},
      {"box corners out of order", window_draw_joined_box(w, BOX_SINGLE, 5, 0, 4, 5),
       ERR_JOINED_CORNERS},
      {"box of another style", window_draw_joined_box(w, '*', 0, 0, 4, 5), ERR_RECT_CORNERS},
      {"line past the content", window_draw_joined_hline(w, BOX_SINGLE, 0, 80, 1), ERR_POSITION},
      {"plain box corners out of order", window_draw_box(w, BOX_SINGLE, 0, 5, 4, 4),
       ERR_BOX_CORNERS},
  };
  // The calls ran while the table was being built, each able to overwrite the code of the one
  // before, so the loop looks at the results alone. The joined box calls are repeated singly below
  // to read their codes.
  for (const Case& c : errors) {
    EXPECT_EQ(c.result, -1) << c.name;
  }
  set_error(0);
  window_draw_joined_box(w, BOX_SINGLE, 0, 0, 80, 5);
  EXPECT_EQ(winlib_state.last_error, ERR_POSITION);
  window_draw_joined_box(w, BOX_SINGLE, 5, 0, 4, 5);
  EXPECT_EQ(winlib_state.last_error, ERR_JOINED_CORNERS);
  window_draw_joined_box(w, '*', 0, 0, 4, 5);
  EXPECT_EQ(winlib_state.last_error, ERR_RECT_CORNERS);
  set_error(0);
  // The two directions differ for a style that is not a line: the row form refuses it, the column
  // form draws the character itself.
  EXPECT_EQ(window_draw_joined_hline(w, '*', 0, 5, 1), -1);
  EXPECT_EQ(winlib_state.last_error, 0) << "another style: -1 and no code";
  EXPECT_EQ(window_draw_joined_vline(w, '*', 3, 5, 10), 0) << "a character of its own";
  EXPECT_EQ(ch(10, 4), '*');
}

// Both corners of a box belong to it, and its inside is left alone: the '+' box from column 7 to 9
// still has a blank in the middle.
TEST_F(WindowOutput, BoxesAndLinesInTheContent) {
  Window* w = plain(0, 0, 20, 10, 20, 10);
  EXPECT_EQ(window_draw_box(w, BOX_DOUBLE, 1, 1, 5, 4), 0);
  EXPECT_EQ(uch(1, 1), 201);
  EXPECT_EQ(uch(5, 1), 187);
  EXPECT_EQ(uch(1, 4), 200);
  EXPECT_EQ(uch(5, 4), 188);
  EXPECT_EQ(uch(3, 1), 205);
  EXPECT_EQ(uch(1, 2), 186);
  EXPECT_EQ(window_draw_box(w, '+', 7, 1, 9, 3), 0);
  EXPECT_EQ(text(7, 1, 3), "+++");
  EXPECT_EQ(text(7, 2, 3), "+ +");
  EXPECT_EQ(window_draw_hline(w, BOX_SINGLE, 12, 10, 6), 0) << "from and to in either order";
  EXPECT_EQ(text(10, 6, 3), "\xC4\xC4\xC4");
  EXPECT_EQ(window_draw_vline(w, BOX_DOUBLE, 5, 7, 15), 0);
  EXPECT_EQ(uch(15, 7), 186);
  // Column 20 is one past the last of 20 columns; the line is refused as a whole, not cut.
  EXPECT_EQ(window_draw_hline(w, BOX_SINGLE, 0, 20, 6), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_POSITION);
}

// The same title goes on the top and the bottom edge. start counts from the cell after the left
// corner, so it is 0 for a title that begins right beside it.
struct TitleCase {
  const char* name;
  std::uint8_t align;
  const char* title;
  int width;
  int start;          // first cell of the edge that shows the title
  const char* shown;  // what the edge shows from there
};

// The room left over decides the place: 20 - 4 = 16 gives column 8 centred and 16 at the end, and
// the odd 10 - 3 = 7 is rounded down to 3. A title longer than the edge is cut on the right and
// never reaches the corners.
TEST_F(WindowOutput, TitlesArePlacedByTheirAlignment) {
  const TitleCase cases[] = {
      {"centred", 0, "abcd", 20, 8, "abcd"},
      {"start", ALIGN_START, "abcd", 20, 0, "abcd"},
      {"end", ALIGN_END, "abcd", 20, 16, "abcd"},
      {"odd room centred", 16, "abc", 10, 3, "abc"},
      {"longer than the edge", 0, "ABCDEFGHIJ", 6, 0, "ABCDEF"},
  };
  for (const TitleCase& c : cases) {
    FrameTemplate frame = single_border(0x1E);
    frame.top_title = c.title;
    frame.top_title_attr = 0x4F;
    frame.top_align = c.align;
    frame.bottom_title = c.title;
    frame.bottom_title_attr = 0x4F;
    frame.bottom_align = c.align;
    Window* w = make(10, 5, c.width, 3, &frame);
    std::string shown = c.shown;
    EXPECT_EQ(text(10 + c.start, 4, static_cast<int>(shown.size())), shown) << c.name;
    EXPECT_EQ(attr(10 + c.start, 4), 0x4F) << c.name;
    EXPECT_EQ(text(10 + c.start, 8, static_cast<int>(shown.size())), shown) << c.name;
    EXPECT_EQ(uch(9, 4), 218) << c.name << ": the corners stay";
    EXPECT_EQ(uch(10 + c.width, 4), 191) << c.name;
    // The cell before the title must still be border, in the border colour. At start 0 that cell
    // would be the corner, which is checked above.
    if (c.start > 0) {
      EXPECT_EQ(uch(10 + c.start - 1, 4), 196) << c.name;
      EXPECT_EQ(attr(10 + c.start - 1, 4), 0x1E) << c.name;
    }
    window_close(w);
  }
}

// Side titles are written downwards, one character to a row: "LT" takes rows 5 and 6 of the left
// edge, and "R" at the end takes row 8 of the right one. With the setting on, the title's
// attribute covers the rest of its edge as well.
TEST_F(WindowOutput, SideTitlesRunDownAndTitledEdgesMayTakeTheTitleColour) {
  winlib_set(SET_TITLE_EDGE_ATTR, 1);
  FrameTemplate frame = single_border(0x1E);
  frame.left_title = "LT";
  frame.left_title_attr = 0x4F;
  frame.left_align = ALIGN_START;
  frame.right_title = "R";
  frame.right_title_attr = 0x2F;
  frame.right_align = ALIGN_END;
  frame.top_title = "T";
  frame.top_title_attr = 0x3F;
  make(10, 5, 10, 4, &frame);
  EXPECT_EQ(ch(9, 5), 'L');
  EXPECT_EQ(ch(9, 6), 'T');
  EXPECT_EQ(uch(9, 7), 179);
  EXPECT_EQ(attr(9, 7), 0x4F) << "setting 4: the whole titled edge";
  EXPECT_EQ(ch(20, 8), 'R');
  EXPECT_EQ(attr(20, 5), 0x2F);
  // The title "T" stands in the middle of the edge, so the first cell shows that the line around
  // it is coloured too.
  EXPECT_EQ(attr(10, 4), 0x3F);
  EXPECT_EQ(attr(9, 4), 0x1E) << "corners keep the border colour";
  EXPECT_EQ(attr(10, 9), 0x1E) << "the untitled bottom edge";
}

// The numbered styles sit in the high byte, and a value with just a low byte is a character used
// all round. Style 5 doubles the sides, style 10 the top and bottom, style 15 all four, and the
// corners must match the two edges they connect.
TEST_F(WindowOutput, BorderStylesCornersAndGlyphs) {
  struct Case {
    const char* name;
    std::uint16_t style;
    std::uint8_t tl, top, tr, right, br, bottom, bl, left;
  } cases[] = {
      {"style 0", 0x0000, 218, 196, 191, 179, 217, 196, 192, 179},
      {"style 5", 0x0500, 214, 196, 183, 186, 189, 196, 211, 186},
      {"style 10", 0x0A00, 213, 205, 184, 179, 190, 205, 212, 179},
      {"style 15", 0x0F00, 201, 205, 187, 186, 188, 205, 200, 186},
      {"style 16", 0x1000, 219, 223, 219, 219, 219, 220, 219, 219},
      {"one character", '*', '*', '*', '*', '*', '*', '*', '*', '*'},
  };
  for (const auto& c : cases) {
    FrameTemplate frame = single_border();
    frame.style = c.style;
    Window* w = make(10, 5, 6, 3, &frame);
    // The eight positions go clockwise from the top left corner, in the order of the fields in
    // Case.
    std::uint8_t got[8] = {uch(9, 4),  uch(12, 4), uch(16, 4), uch(16, 6),
                           uch(16, 8), uch(12, 8), uch(9, 8),  uch(9, 6)};
    std::uint8_t want[8] = {c.tl, c.top, c.tr, c.right, c.br, c.bottom, c.bl, c.left};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i]) << c.name << " position " << i;
    window_close(w);
  }
  FrameTemplate frame = single_border(0x1E);
  // A corner or glyph given as a cell replaces the border character and brings its own attribute.
  // On the top edge, columns 10 to 15, the glyphs land on the first, the last and the next to last
  // cell.
  frame.corner_tr = make_cell('X', 0x4F);
  frame.glyph_first = make_cell(24, 0x2F);
  frame.glyph_last = make_cell(25, 0x2F);
  frame.glyph_next_to_last = make_cell(18, 0x2F);
  make(10, 5, 6, 3, &frame);
  EXPECT_EQ(ch(16, 4), 'X');
  EXPECT_EQ(attr(16, 4), 0x4F);
  EXPECT_EQ(uch(10, 4), 24);
  EXPECT_EQ(uch(15, 4), 25);
  EXPECT_EQ(uch(14, 4), 18);
  EXPECT_EQ(attr(14, 4), 0x2F);
}

// The frame is drawn over a column line of the window beneath. Its edges take up only the arm
// outside the window, so the top gets a tee pointing up (193) and the bottom one pointing down
// (194).
TEST_F(WindowOutput, BordersJoinTheLinesOfTheWindowBelow) {
  winlib_set(SET_BORDER_STYLE, -1);
  Window* base = window_open(0, 0, 80, 25);
  window_draw_vline(base, BOX_SINGLE, 0, 24, 15);
  FrameTemplate frame = single_border();
  make(10, 5, 10, 3, &frame);
  EXPECT_EQ(uch(15, 4), 193) << "the line from above ends on the top edge";
  EXPECT_EQ(uch(15, 8), 194) << "and starts again from the bottom edge";
  winlib_set(SET_BORDER_JOIN, 0);
  make(30, 5, 10, 3, &frame);  // nothing to join there
  // This line is drawn while the other window already lies on top, so the covered cells must not
  // come through and the border must not change.
  window_draw_vline(base, BOX_SINGLE, 0, 24, 35);
  EXPECT_EQ(uch(35, 4), 196) << "the window covers the line";
}

// The tests share one window and its cursor, so each step starts from the text and position that
// the steps before it left, or sets the cursor itself.
TEST_F(WindowOutput, TeletypeWrapsScrollsAndBacksUp) {
  record_slots();
  Window* w = plain(5, 5, 10, 3, 10, 3);
  // Ten characters fill row 0 and the other two wrap to row 1, leaving the cursor at 2,1. The
  // result counts the characters written.
  EXPECT_EQ(window_write(w, "0123456789AB"), 12);
  EXPECT_EQ(text(5, 5, 10), "0123456789");
  EXPECT_EQ(text(5, 6, 10), "AB        ");
  EXPECT_EQ(window_get_info(w, 6), 2);
  EXPECT_EQ(window_get_info(w, 7), 1);
  // The last cell of the last row, wrap on, no scrolling: back to column 0.
  window_set_cursor(w, 9, 2);
  window_write(w, "Z");
  EXPECT_EQ(window_get_info(w, 6), 0);
  EXPECT_EQ(window_get_info(w, 7), 2);
  window_write(w, "over");
  EXPECT_EQ(text(5, 7, 10), "over     Z") << "the next character overwrites that row";
  // Backspace.
  window_set_cursor(w, 0, 0);
  window_write_char(w, 8);
  EXPECT_EQ(window_get_info(w, 6), 0) << "at column 0 of row 0: nothing";
  EXPECT_EQ(window_get_info(w, 7), 0);
  window_set_cursor(w, 0, 2);
  window_write_char(w, 8);
  EXPECT_EQ(window_get_info(w, 6), 9) << "wraps back to the last column";
  EXPECT_EQ(window_get_info(w, 7), 1);
  recorder.cursor_notes.clear();
  // The cursor is at column 9, row 1, so both characters really move it, and each sends a note of
  // its own.
  window_write(w, "\r\n");
  ASSERT_EQ(recorder.cursor_notes.size(), 2u);
  EXPECT_EQ(recorder.cursor_notes[0].second, CURSOR_COLUMN_CHANGED) << "carriage return";
  EXPECT_EQ(recorder.cursor_notes[1].second, CURSOR_ROW_CHANGED) << "line feed";
  winlib_set(SET_WRAP, 0);
  window_set_cursor(w, 8, 0);
  // From column 8, 'x' goes there, 'y' to column 9, and 'z' replaces 'y' because the cursor cannot
  // leave the last column.
  window_write(w, "xyz");
  EXPECT_EQ(text(5, 5, 10), "01234567xz") << "without wrap the last column is rewritten";
}

// The setting is on before the window is created. From then on a line feed on the last row moves
// the content up one row instead of leaving it in place.
TEST_F(WindowOutput, TeletypeScrollsAWindowThatScrollsAtTheBottom) {
  winlib_set(SET_SCROLL, 1);
  Window* w = plain(5, 5, 10, 3, 10, 3, 0x1F);
  EXPECT_EQ(window_get_info(w, 22), 1);
  // No carriage returns are needed: "b" and "c" start at column 0, so a line feed also returns the
  // cursor to the first column.
  window_write(w, "a\nb\nc");
  window_set_attr(w, 0x2E);
  window_write(w, "\nd");
  EXPECT_EQ(text(5, 5, 10), "b         ");
  EXPECT_EQ(text(5, 6, 10), "c         ");
  EXPECT_EQ(text(5, 7, 10), "d         ");
  EXPECT_EQ(attr(9, 7), 0x2E) << "the new row is blank in the window attribute";
  EXPECT_EQ(window_get_info(w, 6), 1);
  EXPECT_EQ(window_get_info(w, 7), 2) << "the cursor stays on the last row";
  // "e" lands beside the "d" already there, and the line end then scrolls the row up. The result
  // is 1, so the line end is not counted.
  EXPECT_EQ(window_write_line(w, "e"), 1);
  EXPECT_EQ(text(5, 6, 10), "de        ");
  EXPECT_EQ(text(5, 7, 10), "          ");
  EXPECT_EQ(window_printf(w, "%d-%s", 42, "x"), 4);
  EXPECT_EQ(text(5, 7, 10), "42-x      ");
  std::string longer(300, 'w');
  EXPECT_EQ(window_printf(w, "%s", longer.c_str()), 255) << "cut at the buffer";
}

// Twelve characters leave the cursor at column 12; a view of 10 must then start at 12 - 9 = 3. Its
// last column shows the blank cell under the cursor, after "l".
TEST_F(WindowOutput, TheViewFollowsTheCursorAndReportsTheShift) {
  record_slots();
  hooks.copy_cells = drv_copy_cells;
  Window* w = plain(5, 5, 10, 2, 30, 4);
  window_write(w, "abcdefghijkl");
  EXPECT_EQ(window_get_info(w, 0), 3) << "the cursor is in the last view column";
  EXPECT_EQ(text(5, 5, 10), "defghijkl ");
  int shifted = 0;
  for (const WindowEvent& e : recorder.events) {
    if (e.op != WEV_ORIGIN) continue;
    EXPECT_EQ(e.phase, WEV_AFTER);
    EXPECT_EQ(e.b, 0);
    // The shifts are added up because the total is what matters, whether the view moved in one
    // step or in several.
    shifted += e.a;
  }
  EXPECT_EQ(shifted, 3);
  recorder.events.clear();
  // The carriage return brings the view back to column 0, and the two line feeds put the cursor on
  // row 2, which a view of 2 rows shows with origin 1.
  window_write(w, "\r\n\n");
  EXPECT_EQ(window_get_info(w, 0), 0);
  EXPECT_EQ(window_get_info(w, 1), 1);
  ASSERT_FALSE(recorder.events.empty());
  EXPECT_EQ(recorder.events.back().op, WEV_ORIGIN);
  winlib_set(SET_VIEW_FOLLOWS_CURSOR, 0);
  window_write(w, "0123456789ABC");
  EXPECT_EQ(window_get_info(w, 0), 0) << "setting 37 off: the view stays";
}

// Rectangles include both corners. Each fill changes its own part of the cell: attributes alone,
// characters alone, or both.
TEST_F(WindowOutput, FillsAndTheirChecks) {
  Window* w = plain(5, 5, 10, 3, 10, 3, 0x1F);
  window_put_string(w, 0, 0, "abcdefghij");
  EXPECT_EQ(window_fill_attrs(w, 2, 0, 4, 0, 0x4E), 0);
  EXPECT_EQ(text(5, 5, 10), "abcdefghij");
  EXPECT_EQ(attr(7, 5), 0x4E);
  EXPECT_EQ(attr(10, 5), 0x1F);
  EXPECT_EQ(window_fill_chars(w, 0, 0, 1, 2, '#'), 0);
  EXPECT_EQ(text(5, 5, 3), "##c");
  EXPECT_EQ(text(5, 7, 3), "## ");
  EXPECT_EQ(attr(5, 7), 0x1F);
  EXPECT_EQ(window_fill_cells(w, 9, 1, 9, 2, '!', 0x70), 0);
  EXPECT_EQ(attr(14, 7), 0x70);
  // A corner outside the content gives ERR_POSITION, while corners that are inside but in the
  // wrong order give ERR_RECT_CORNERS.
  struct Case {
    const char* name;
    int x1, y1, x2, y2, code;
  } errors[] = {
      {"past the right", 0, 0, 10, 0, ERR_POSITION},
      {"past the bottom", 0, 0, 0, 3, ERR_POSITION},
      {"negative", -1, 0, 0, 0, ERR_POSITION},
      {"columns out of order", 5, 0, 4, 0, ERR_RECT_CORNERS},
      {"rows out of order", 0, 2, 0, 1, ERR_RECT_CORNERS},
  };
  for (const Case& c : errors) {
    EXPECT_EQ(window_fill_cells(w, c.x1, c.y1, c.x2, c.y2, 'x', 7), -1) << c.name;
    EXPECT_EQ(winlib_state.last_error, c.code) << c.name;
    EXPECT_EQ(winlib_state.error_operation, OP_WINDOW_FILL_CELLS) << c.name;
  }
  winlib_set(SET_FILL_CHAR, '.');
  EXPECT_EQ(window_clear(w), 0);
  EXPECT_EQ(text(5, 6, 10), "..........");
  EXPECT_EQ(content_char(w, 9, 2), '.');
  // This cell was filled with 0x70 above, so the clear resets attributes to the window's own as
  // well as writing the fill character.
  EXPECT_EQ(content_attr(w, 9, 2), 0x1F);
}

}  // namespace
