// Boxes and straight lines drawn in a window's content, and the joined ones
// that merge with the line characters already there.
#include "winlib/screen/windows_internal.h"

namespace {
enum Test { UP_TEST = 1, RIGHT_TEST = 2, DOWN_TEST = 4, LEFT_TEST = 8 };

// The eight characters of a box drawn in the content: single, double, or one
// character everywhere.
void box_chars(int style, std::uint8_t chars[8]) {
  if (style == BOX_SINGLE || style == BOX_DOUBLE) {
    const std::uint8_t* row = BOX_STYLES[style == BOX_SINGLE ? 0 : 15];
    for (int i = 0; i < 8; ++i) chars[i] = row[i];
    return;
  }
  for (int i = 0; i < 8; ++i) chars[i] = static_cast<std::uint8_t>(style);
}

// Box-style positions.
enum { TOP = 0, TOP_RIGHT, RIGHT, BOTTOM_RIGHT, BOTTOM, BOTTOM_LEFT, LEFT, TOP_LEFT };

void put(Window* w, int x, int y, std::uint8_t ch) {
  window_put_cell(w, x, y, ch, w->geometry->attr);
}

// Whether the content cell holds a line character with the arm `arm`.
bool has_arm(const Window* w, int x, int y, std::uint16_t arm) {
  return (line_arms(cell_char(content_cell(w, x, y))) & arm) != 0;
}

// Puts a line character that joins the one already in the cell; the tests
// drop the arms that no neighbour continues.
void put_joined(Window* w, int x, int y, std::uint8_t ch, int tests) {
  const ViewGeometry* g = w->geometry;
  std::uint8_t old = cell_char(content_cell(w, x, y));
  if (line_arms(old) != 0 && line_arms(ch) != 0) {
    std::uint16_t mask = 0x3333;
    if ((tests & UP_TEST) && !(y > 0 && has_arm(w, x, y - 1, 0x0010))) mask &= 0x0333;
    if ((tests & DOWN_TEST) && !(y + 1 < g->content_h && has_arm(w, x, y + 1, 0x1000))) {
      mask &= 0x3303;
    }
    if ((tests & RIGHT_TEST) && !(x + 1 < g->content_w && has_arm(w, x + 1, y, 0x0001))) {
      mask &= 0x3033;
    }
    if ((tests & LEFT_TEST) && !(x > 0 && has_arm(w, x - 1, y, 0x0100))) mask &= 0x3330;
    ch = join_char(line_arms(old), line_arms(ch), mask);
  }
  put(w, x, y, ch);
}

// Puts the cursor back at the end of a drawing.
struct CursorAfterOutput {
  ~CursorAfterOutput() { cursor_after_output(); }
};

bool inside_content(const Window* w, int x1, int y1, int x2, int y2) {
  const ViewGeometry* g = w->geometry;
  return x1 >= 0 && y1 >= 0 && x2 < g->content_w && y2 < g->content_h;
}

void order(int& from, int& to) {
  if (from > to) {
    int t = from;
    from = to;
    to = t;
  }
}
}  // namespace

int window_draw_box(Window* window, int style, int x1, int y1, int x2, int y2) {
  if (!window_check(OP_WINDOW_DRAW_BOX, window)) return -1;
  if (!content_rect_ok(window, x1, y1, x2, y2, ERR_BOX_CORNERS)) return -1;
  std::uint8_t c[8];
  box_chars(style, c);
  PointerBracket bracket(window);
  CursorAfterOutput settle;
  put(window, x1, y1, c[TOP_LEFT]);
  put(window, x2, y1, c[TOP_RIGHT]);
  put(window, x1, y2, c[BOTTOM_LEFT]);
  put(window, x2, y2, c[BOTTOM_RIGHT]);
  for (int x = x1 + 1; x < x2; ++x) put(window, x, y1, c[TOP]);
  for (int x = x1 + 1; x < x2; ++x) put(window, x, y2, c[BOTTOM]);
  for (int y = y1 + 1; y < y2; ++y) put(window, x1, y, c[LEFT]);
  for (int y = y1 + 1; y < y2; ++y) put(window, x2, y, c[RIGHT]);
  return 0;
}

int window_draw_joined_box(Window* window, int style, int x1, int y1, int x2, int y2) {
  if (!window_check(OP_WINDOW_DRAW_JOINED_BOX, window)) return -1;
  if (!content_rect_ok(window, x1, y1, x2, y2, ERR_JOINED_CORNERS)) return -1;
  if (style != BOX_SINGLE && style != BOX_DOUBLE) {
    set_error(ERR_RECT_CORNERS);
    return -1;
  }
  std::uint8_t c[8];
  box_chars(style, c);
  PointerBracket bracket(window);
  CursorAfterOutput settle;
  put_joined(window, x1, y1, c[TOP_LEFT], UP_TEST | LEFT_TEST);
  for (int x = x1 + 1; x < x2; ++x) put_joined(window, x, y1, c[TOP], UP_TEST | DOWN_TEST);
  put_joined(window, x2, y1, c[TOP_RIGHT], UP_TEST | RIGHT_TEST);
  put_joined(window, x1, y2, c[BOTTOM_LEFT], DOWN_TEST | LEFT_TEST);
  for (int x = x1 + 1; x < x2; ++x) put_joined(window, x, y2, c[BOTTOM], UP_TEST | DOWN_TEST);
  put_joined(window, x2, y2, c[BOTTOM_RIGHT], RIGHT_TEST | DOWN_TEST);
  for (int y = y1 + 1; y < y2; ++y) put_joined(window, x1, y, c[LEFT], RIGHT_TEST | LEFT_TEST);
  for (int y = y1 + 1; y < y2; ++y) put_joined(window, x2, y, c[RIGHT], RIGHT_TEST | LEFT_TEST);
  return 0;
}

namespace {
// A straight line along a row or down a column, from `from` to `to` in either
// order, at row or column `at`. Style 0 and 0F00h give the single and double
// line characters, any other value is the character itself.
struct LineKind {
  int op;
  bool horizontal;
  bool joined;  // merges with the line characters already in the content
};

int draw_line(const LineKind& kind, Window* window, int style, int from, int to, int at) {
  if (!window_check(kind.op, window)) return -1;
  order(from, to);
  bool inside = kind.horizontal ? inside_content(window, from, at, to, at)
                                : inside_content(window, at, from, at, to);
  if (!inside) {
    set_error(ERR_POSITION);
    return -1;
  }
  bool line_style = style == BOX_SINGLE || style == BOX_DOUBLE;
  // A joined horizontal line knows only the two line styles: any other is
  // refused without a code.
  if (kind.joined && kind.horizontal && !line_style) return -1;
  std::uint8_t ch = static_cast<std::uint8_t>(style);
  if (line_style) {
    bool single = style == BOX_SINGLE;
    ch = kind.horizontal ? (single ? 196 : 205) : (single ? 179 : 186);
  }
  // A joined cell tests both sides across the line; the first and the last
  // cell also look beyond the line's ends.
  int across = kind.horizontal ? UP_TEST | DOWN_TEST : RIGHT_TEST | LEFT_TEST;
  int before = kind.horizontal ? LEFT_TEST : UP_TEST;
  int after = kind.horizontal ? RIGHT_TEST : DOWN_TEST;
  PointerBracket bracket(window);
  CursorAfterOutput settle;
  for (int i = from; i <= to; ++i) {
    int x = kind.horizontal ? i : at, y = kind.horizontal ? at : i;
    if (!kind.joined) {
      put(window, x, y, ch);
      continue;
    }
    int tests = i == from ? across | before : i == to ? across | after : across;
    put_joined(window, x, y, ch, tests);
  }
  return 0;
}
}  // namespace

int window_draw_hline(Window* window, int style, int from, int to, int row) {
  return draw_line({OP_WINDOW_DRAW_HLINE, true, false}, window, style, from, to, row);
}

int window_draw_vline(Window* window, int style, int from, int to, int column) {
  return draw_line({OP_WINDOW_DRAW_VLINE, false, false}, window, style, from, to, column);
}

int window_draw_joined_hline(Window* window, int style, int from, int to, int row) {
  return draw_line({OP_WINDOW_DRAW_JOINED_HLINE, true, true}, window, style, from, to, row);
}

int window_draw_joined_vline(Window* window, int style, int from, int to, int column) {
  return draw_line({OP_WINDOW_DRAW_JOINED_VLINE, false, true}, window, style, from, to, column);
}
