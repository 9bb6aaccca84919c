/*
 * Checks how colour and mono attribute bytes are put together, how a failure is recorded, and that
 * the numbers in error reports stay fixed. The attribute and number tests run tables of rows
 * through one loop and need no fixture. The error tests share winlib_state: begin_operation notes
 * the running operation, and set_error stores the code together with that operation. The order of
 * calls therefore matters, because an error is charged to whichever operation was begun last.
 */
#include "state_fixture.h"

namespace {

// Four arguments in call order and the byte they must give. Both tables use it, but the meaning
// differs: colours, bright and blink for make_attr; reverse, bright, blink and underline for
// make_mono_attr.
struct AttrRow {
  int a, b, c, d;
  int expected;
};

// The foreground fills the low four bits and the background goes in from bit 4 up; bright adds
// 0x08 and blink 0x80. So {15, 1, 0, 1} is 0x0F + 0x10 + 0x80 = 0x9F. A background of 15 gives
// 0xF0 without blink being asked for, so bit 7 alone does not tell the two apart.
TEST(MakeAttr, ComposesColoursBrightAndBlink) {
  constexpr AttrRow rows[] = {
      {3, 0, 1, 0, 0x0B},                        // bright cyan on black
      {0, 7, 0, 0, 0x70},                        // black on grey
      {15, 1, 0, 1, 0x9F},                       // white on blue, blinking
      {1, 0, 2, 0, 0x01},                        // only 1 counts as set
      {1, 0, 0, -1, 0x01}, {7, 15, 0, 0, 0xF7},  // a bright background uses bit 7
      {15, 0, 1, 0, 0x0F},  // bright on a bright foreground stays in the foreground
      {0, 0, 1, 1, 0x88},
  };
  for (const AttrRow& r : rows) {
    EXPECT_EQ(make_attr(r.a, r.b, r.c, r.d), r.expected)
        << "make_attr(" << r.a << ", " << r.b << ", " << r.c << ", " << r.d << ")";
  }
}

// The base byte is chosen first: 0x70 for reverse, otherwise 0x01 for underline, otherwise 0x07.
// Bright then adds 0x08 and blink 0x80, whichever base was taken: reverse, bright and blinking is
// 0x70 + 0x08 + 0x80 = 0xF8, and bright underline is 0x01 + 0x08 = 0x09.
TEST(MakeMonoAttr, ReverseWinsOverUnderline) {
  constexpr AttrRow rows[] = {
      {1, 0, 0, 1, 0x70},  // reverse, underline: reverse wins
      {0, 1, 1, 0, 0x8F},  // bright, blinking
      {0, 0, 0, 0, 0x07},  // normal
      {0, 0, 0, 1, 0x01},  // underline
      {0, 1, 0, 1, 0x09},  // bright underline
      {1, 1, 1, 0, 0xF8},  // reverse bright blinking
      {2, 2, 2, 2, 0x07},  // only 1 counts as set
  };
  for (const AttrRow& r : rows) {
    EXPECT_EQ(make_mono_attr(r.a, r.b, r.c, r.d), r.expected)
        << "make_mono_attr(" << r.a << ", " << r.b << ", " << r.c << ", " << r.d << ")";
  }
}

using Errors = StateFixture;

// The error operation starts at -1 and not 0, so "nothing has failed yet" differs from the initial
// value of the running operation.
TEST_F(Errors, RecordAtLoad) {
  EXPECT_EQ(winlib_state.operation, 0);
  EXPECT_EQ(winlib_state.last_error, 0);
  EXPECT_EQ(winlib_state.error_operation, -1);
}

// set_error returns 0, which lets a caller fail with that value directly. It copies the running
// operation into the error record and leaves the running one as it was.
TEST_F(Errors, SetErrorRecordsTheCodeAndTheRunningOperation) {
  begin_operation(OP_WINDOW_MOVE);
  EXPECT_EQ(set_error(ERR_OFF_SCREEN), 0);
  EXPECT_EQ(winlib_state.last_error, ERR_OFF_SCREEN);
  EXPECT_EQ(winlib_state.error_operation, OP_WINDOW_MOVE);
  EXPECT_EQ(winlib_state.operation, OP_WINDOW_MOVE);
}

// The error record outlives later calls that succeed, so last_error tells of the latest failure
// and not of the latest call. Here winlib_set fails first, then a good winlib_get moves only the
// running operation; code and culprit still name winlib_set. A caller must look at the return
// value to know whether its own call failed.
TEST_F(Errors, SuccessDoesNotClearTheLastError) {
  EXPECT_EQ(winlib_set(SETTINGS_COUNT, 1), -1);
  EXPECT_EQ(winlib_get(SET_WINDOW_ATTR), 112);
  EXPECT_EQ(winlib_state.operation, OP_WINLIB_GET) << "the operation is recorded on entry";
  EXPECT_EQ(winlib_state.last_error, ERR_SETTING_INDEX);
  EXPECT_EQ(winlib_state.error_operation, OP_WINLIB_SET);
  // A later failure replaces both.
  EXPECT_EQ(winlib_get(-1), -1);
  EXPECT_EQ(winlib_state.error_operation, OP_WINLIB_GET);
}

}  // namespace

namespace {

// A name for the failure message, the constant as the library defines it, and the number it must
// equal, written out as a literal so that a renumbered constant shows up.
struct NumberRow {
  const char* name;
  int constant;
  int number;
};

// The codes and operation numbers are what error reports carry: they are
// fixed numbers, whatever the names.
TEST(ErrorNumbers, CodesAndOperationNumbersKeepTheirValues) {
  constexpr NumberRow rows[] = {
      {"far memory", ERR_FAR_MEMORY, 2},
      {"setting index", ERR_SETTING_INDEX, 3},
      {"near memory", ERR_NEAR_MEMORY, 6},
      {"far memory while scrolling", ERR_SCROLL_MEMORY, 7},
      {"not a window", ERR_NOT_WINDOW, 8},
      {"cursor outside", ERR_CURSOR_OUTSIDE, 11},
      {"size", ERR_SIZE, 16},
      {"view too large", ERR_VIEW_TOO_LARGE, 17},
      {"off the screen", ERR_OFF_SCREEN, 18},
      {"content too large", ERR_CONTENT_TOO_LARGE, 19},
      {"box corners", ERR_BOX_CORNERS, 20},
      {"position", ERR_POSITION, 21},
      {"no glyph table", ERR_NO_GLYPHS, 25},
      {"font width", ERR_FONT_WIDTH, 26},
      {"display mode", ERR_DISPLAY_MODE, 27},
      {"mode while running", ERR_MODE_WHILE_RUNNING, 29},
      {"mode size", ERR_MODE_SIZE, 30},
      {"rectangle corners", ERR_RECT_CORNERS, 35},
      {"joined corners", ERR_JOINED_CORNERS, 36},
      {"animation style", ERR_ANIMATION_STYLE, 42},
      {"no parent", ERR_NO_PARENT, 56},
      {"already a child", ERR_ALREADY_CHILD, 57},
      {"window_lower", OP_WINDOW_LOWER, 2},
      {"window_draw_box", OP_WINDOW_DRAW_BOX, 4},
      {"window_draw_joined_box", OP_WINDOW_DRAW_JOINED_BOX, 5},
      {"window_clear", OP_WINDOW_CLEAR, 6},
      {"window_close", OP_WINDOW_CLOSE, 7},
      {"window_close_all", OP_WINDOW_CLOSE_ALL, 8},
      {"window_cursor_down", OP_WINDOW_CURSOR_DOWN, 10},
      {"window_cursor_up", OP_WINDOW_CURSOR_UP, 11},
      {"window_cursor_left", OP_WINDOW_CURSOR_LEFT, 12},
      {"window_cursor_right", OP_WINDOW_CURSOR_RIGHT, 13},
      {"window_take_cursor", OP_WINDOW_TAKE_CURSOR, 14},
      {"window_set_cursor_shape", OP_WINDOW_SET_CURSOR_SHAPE, 15},
      {"window_fill_chars", OP_WINDOW_FILL_CHARS, 16},
      {"window_fill_attrs", OP_WINDOW_FILL_ATTRS, 17},
      {"window_raise", OP_WINDOW_RAISE, 18},
      {"window_get_info", OP_WINDOW_GET_INFO, 19},
      {"window_draw_hline", OP_WINDOW_DRAW_HLINE, 22},
      {"window_draw_joined_hline", OP_WINDOW_DRAW_JOINED_HLINE, 23},
      {"window_draw_vline", OP_WINDOW_DRAW_VLINE, 24},
      {"window_draw_joined_vline", OP_WINDOW_DRAW_JOINED_VLINE, 25},
      {"window_move", OP_WINDOW_MOVE, 27},
      {"window_open", OP_WINDOW_OPEN, 28},
      {"window_hide", OP_WINDOW_HIDE, 29},
      {"window_show", OP_WINDOW_SHOW, 30},
      {"window_set_cursor", OP_WINDOW_SET_CURSOR, 32},
      {"window_write", OP_WINDOW_WRITE, 33},
      {"window_write_char", OP_WINDOW_WRITE_CHAR, 34},
      {"window_printf", OP_WINDOW_PRINTF, 35},
      {"window_write_line", OP_WINDOW_WRITE_LINE, 36},
      {"window_put_char", OP_WINDOW_PUT_CHAR, 37},
      {"window_put_string", OP_WINDOW_PUT_STRING, 38},
      {"window_scroll_region", OP_WINDOW_SCROLL_REGION, 42},
      {"window_resize_content", OP_WINDOW_RESIZE_CONTENT, 43},
      {"window_scroll_view", OP_WINDOW_SCROLL_VIEW, 45},
      {"window_resize_view", OP_WINDOW_RESIZE_VIEW, 46},
      {"window_set_attr", OP_WINDOW_SET_ATTR, 102},
      {"winlib_set", OP_WINLIB_SET, 103},
      {"window_attach", OP_WINDOW_ATTACH, 116},
      {"window_detach", OP_WINDOW_DETACH, 117},
      {"window_parent", OP_WINDOW_PARENT, 118},
      {"window_first_child", OP_WINDOW_FIRST_CHILD, 119},
      {"window_next_sibling", OP_WINDOW_NEXT_SIBLING, 120},
      {"window_fill_cells", OP_WINDOW_FILL_CELLS, 142},
      {"window_put_centered", OP_WINDOW_PUT_CENTERED, 143},
      {"winlib_get", OP_WINLIB_GET, 144},
      {"window_explode, window_implode", OP_WINDOW_EXPLODE, 157},
  };
  // EXPECT rather than ASSERT, so one run names every constant that has moved.
  for (const NumberRow& r : rows) EXPECT_EQ(r.constant, r.number) << r.name;
}

}  // namespace
