// Rectangle fills of a window's content: characters, attributes or both, and
// clearing the whole content.
#include "winlib/screen/windows_internal.h"

bool content_rect_ok(const Window* w, int x1, int y1, int x2, int y2, int order_code) {
  const ViewGeometry* g = w->geometry;
  // Corners are inclusive content coordinates, so 79 is the last column of an 80-wide content. x1
  // and y1 need no upper limit here: one past the edge is greater than its partner and fails the
  // order check below.
  if (x1 < 0 || y1 < 0 || x2 >= g->content_w || y2 >= g->content_h) {
    set_error(ERR_POSITION);
    return false;
  }
  if (x2 < x1 || y2 < y1) {
    set_error(order_code);
    return false;
  }
  return true;
}

namespace {
enum FillPart { CHARS, ATTRS, BOTH };

int fill_rect(int op, Window* window, int x1, int y1, int x2, int y2, int ch, int attr,
              FillPart part) {
  if (!window_check(op, window)) return -1;
  if (!content_rect_ok(window, x1, y1, x2, y2, ERR_RECT_CORNERS)) return -1;
  const ViewGeometry* g = window->geometry;
  bool visible = g->visible != 0;
  // The pointer is guarded only if the fill reaches the screen, and released at the end only if
  // this call returned nonzero.
  int pointer_hidden = visible ? hook_pointer_guard(1) : 0;
  // Takes the half that is not being filled from the old cell, so a character fill keeps the
  // colours and an attribute fill keeps the text.
  auto filled = [&](Cell old) {
    std::uint8_t c = part == ATTRS ? cell_char(old) : static_cast<std::uint8_t>(ch);
    std::uint8_t a = part == CHARS ? cell_attr(old) : static_cast<std::uint8_t>(attr);
    return make_cell(c, a);
  };
  if (y1 == y2) {
    // One row goes cell by cell, straight through to the screen.
    for (int x = x1; x <= x2; ++x) {
      Cell cell = filled(content_cell(window, x, y1));
      window_put_cell(window, x, y1, cell_char(cell), cell_attr(cell));
    }
  } else {
    for (int y = y1; y <= y2; ++y) {
      // Several rows are changed in the content first and shown by a single repaint; a hidden
      // window needs no repaint.
      for (int x = x1; x <= x2; ++x) content_put(window, x, y, filled(content_cell(window, x, y)));
    }
    if (visible) window_repaint(window);
  }
  if (pointer_hidden != 0) hook_pointer_guard(0);
  cursor_after_output();
  return 0;
}
}  // namespace

int window_fill_chars(Window* window, int x1, int y1, int x2, int y2, int ch) {
  // The 0 for the attribute is never used, because CHARS keeps the old one.
  return fill_rect(OP_WINDOW_FILL_CHARS, window, x1, y1, x2, y2, ch, 0, CHARS);
}

int window_fill_attrs(Window* window, int x1, int y1, int x2, int y2, int attr) {
  return fill_rect(OP_WINDOW_FILL_ATTRS, window, x1, y1, x2, y2, 0, attr, ATTRS);
}

int window_fill_cells(Window* window, int x1, int y1, int x2, int y2, int ch, int attr) {
  return fill_rect(OP_WINDOW_FILL_CELLS, window, x1, y1, x2, y2, ch, attr, BOTH);
}

int window_clear(Window* window) {
  if (!window_check(OP_WINDOW_CLEAR, window)) return -1;
  const ViewGeometry* g = window->geometry;
  // Fills the entire content, including what is scrolled out of view, with the window's own
  // attribute. The cursor position and the origin stay as they are.
  fill_cells(window->content, g->content_w * g->content_h,
             static_cast<std::uint8_t>(setting(SET_FILL_CHAR)), g->attr);
  if (g->visible) window_repaint(window);
  cursor_after_output();
  return 0;
}
