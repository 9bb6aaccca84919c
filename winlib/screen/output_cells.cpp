// Single cells and strings at given content positions, the window attribute,
// and the pointer bracket around bulk drawing.
#include <cstring>

#include "winlib/screen/windows_internal.h"

// Writes characters into a window's content buffer and, where its view shows them, onto the
// screen. The public operations check the handle and position before anything is stored, and call
// cursor_after_output last. Text goes through put_text, which copies the row at once when nothing
// covers the view and otherwise writes cell by cell under a PointerBracket. The bracket hides the
// mouse pointer once for the whole run, and its destructor restores the driver flag before showing
// the pointer again.
PointerBracket::PointerBracket(const Window* w) {
  active_ = w->geometry->visible && winlib_state.updates_on && mouse_state.visibility >= 0;
  if (!active_) return;
  // drv_copy_cells then leaves the pointer alone for every single cell.
  saved_pointer_on_ = driver_state.pointer_on;
  driver_state.pointer_on = 0;
  mou_hide();
}

PointerBracket::~PointerBracket() {
  if (!active_) return;
  driver_state.pointer_on = saved_pointer_on_;
  mou_show();
}

void window_put_cell(Window* window, int x, int y, std::uint8_t ch, std::uint8_t attr) {
  const ViewGeometry* g = window->geometry;
  // A cell outside the content would land in another block.
  if (x < 0 || y < 0 || x >= g->content_w || y >= g->content_h) return;
  // The content is stored even when the window is hidden or updates are off, so a later repaint
  // can show the cell.
  content_put(window, x, y, make_cell(ch, attr));
  if (!g->visible || !winlib_state.updates_on) return;
  if (x < g->origin_x || x >= g->origin_x + g->view_w || y < g->origin_y ||
      y >= g->origin_y + g->view_h) {
    return;
  }
  // With origin_x 10 and g->x 5, content column 12 lands on screen column 7. Level 2 lets a window
  // with only its border or shadow touched write directly.
  screen_put_clipped(window, x - g->origin_x + g->x, y - g->origin_y + g->y, ch, attr, 2);
}

int window_put_char(Window* window, int x, int y, std::uint8_t ch) {
  if (!window_check(OP_WINDOW_PUT_CHAR, window)) return -1;
  const ViewGeometry* g = window->geometry;
  if (x < 0 || y < 0 || x >= g->content_w || y >= g->content_h) {
    set_error(ERR_POSITION);
    return -1;
  }
  window_put_cell(window, x, y, ch, g->attr);
  cursor_after_output();
  return 0;
}

namespace {
// The caller must have checked that the text fits the row. A length of 0 never reads text, which
// may then be null.
void put_text(Window* window, int x, int y, const char* text, int length) {
  const ViewGeometry* g = window->geometry;
  std::uint8_t attr = g->attr;
  if (g->overlap < 2 || !g->visible || !winlib_state.updates_on) {
    // Nothing covers the view: the content first, then the part of the row
    // that the view shows in one copy.
    for (int i = 0; i < length; ++i) {
      content_put(window, x + i, y, make_cell(static_cast<std::uint8_t>(text[i]), attr));
    }
    // Clips to the view: x 3, length 10, origin_x 5 and view_w 6 give from 5 and to 11, so six
    // cells are copied.
    int from = x > g->origin_x ? x : g->origin_x;
    int to = x + length < g->origin_x + g->view_w ? x + length : g->origin_x + g->view_w;
    bool shown = g->visible && winlib_state.updates_on && y >= g->origin_y &&
                 y < g->origin_y + g->view_h && from < to;
    if (shown) {
      hook_copy_cells(cell_address(winlib_state.screen, from - g->origin_x + g->x,
                                   y - g->origin_y + g->y, winlib_state.columns),
                      cell_address(window->content, from, y, g->content_w),
                      static_cast<std::uint16_t>(to - from));
    }
    return;
  }
  PointerBracket bracket(window);
  for (int i = 0; i < length; ++i) {
    window_put_cell(window, x + i, y, static_cast<std::uint8_t>(text[i]), attr);
  }
}
}  // namespace

int window_put_string(Window* window, int x, int y, const char* text) {
  if (!window_check(OP_WINDOW_PUT_STRING, window)) return -1;
  const ViewGeometry* g = window->geometry;
  long length = text != nullptr ? static_cast<long>(std::strlen(text)) : 0;
  // Text that would pass the row's end is refused whole, not cut.
  if (x < 0 || y < 0 || y >= g->content_h || x + length > g->content_w) {
    set_error(ERR_POSITION);
    return -1;
  }
  put_text(window, x, y, text, static_cast<int>(length));
  cursor_after_output();
  return 0;
}

int window_put_centered(Window* window, int y, const char* text) {
  if (!window_check(OP_WINDOW_PUT_CENTERED, window)) return -1;
  const ViewGeometry* g = window->geometry;
  if (y < 0) y = g->cursor_y;
  long length = text != nullptr ? static_cast<long>(std::strlen(text)) : 0;
  if (length > g->content_w || y >= g->content_h) {
    set_error(ERR_POSITION);
    return -1;
  }
  // Centres in the content, not the view; an odd spare cell goes to the right, so 5 characters in
  // 80 columns start at 37.
  put_text(window, static_cast<int>((g->content_w - length) / 2), y, text,
           static_cast<int>(length));
  cursor_after_output();
  return 0;
}

// Affects later output only; cells already written keep their colours.
int window_set_attr(Window* window, int attr) {
  if (!window_check(OP_WINDOW_SET_ATTR, window)) return -1;
  int previous = window->geometry->attr;
  window->geometry->attr = static_cast<std::uint8_t>(attr);
  return previous;
}
