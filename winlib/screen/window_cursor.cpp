// Placing and moving a window's content cursor.
#include "winlib/screen/windows_internal.h"

// Moves a window's content cursor to a given cell or by an offset. Both ways check the handle,
// refuse a target outside the content with the cursor unchanged, store the position, notify the
// listener and end in this method, which lets the view follow and updates the hardware cursor.
void cursor_move_finish(Window* w) {
  // The cursor listener may have closed the window.
  if (!window_is_valid(w)) return;
  ViewGeometry* g = w->geometry;
  int old_x = g->origin_x, old_y = g->origin_y;
  bool moved = setting(SET_VIEW_FOLLOWS_CURSOR) != 0 && view_follow_cursor(w);
  // A hidden window may still get a new origin above, but is neither repainted nor reported.
  if (!g->visible) return;
  if (moved) {
    window_repaint(w);
    // The event carries the shift, not the position: an origin going from 5 to 8 sends 3.
    send_event(w, WEV_ORIGIN, WEV_AFTER, g->origin_x - old_x, g->origin_y - old_y);
  }
  cursor_update();
}

int window_set_cursor(Window* window, int x, int y) {
  if (!window_check(OP_WINDOW_SET_CURSOR, window)) return -1;
  ViewGeometry* g = window->geometry;
  if (x < 0 || y < 0 || x > g->content_w - 1 || y > g->content_h - 1) {
    set_error(ERR_CURSOR_OUTSIDE);
    return -1;
  }
  g->cursor_x = static_cast<std::uint16_t>(x);
  g->cursor_y = static_cast<std::uint16_t>(y);
  // The position is stored first, so the listener finds the new one in the geometry.
  notify_cursor(window, CURSOR_ROW_CHANGED);
  cursor_move_finish(window);
  return 0;
}

namespace {
// `what` is what hook slot 1 hears: up and down, or a column change.
int move_cursor(int op, Window* window, int dx, int dy, int what) {
  if (!window_check(op, window)) return -1;
  ViewGeometry* g = window->geometry;
  // Summed as int so a move past the edge shows as negative: column 2 moved by -3 gives -1 and is
  // refused.
  int x = g->cursor_x + dx, y = g->cursor_y + dy;
  if (x < 0 || y < 0 || x > g->content_w - 1 || y > g->content_h - 1) {
    set_error(ERR_CURSOR_OUTSIDE);
    return -1;
  }
  g->cursor_x = static_cast<std::uint16_t>(x);
  g->cursor_y = static_cast<std::uint16_t>(y);
  notify_cursor(window, what);
  cursor_move_finish(window);
  return 0;
}
}  // namespace

int window_cursor_down(Window* window, int n) {
  return move_cursor(OP_WINDOW_CURSOR_DOWN, window, 0, n, CURSOR_MOVED_UP_DOWN);
}
int window_cursor_up(Window* window, int n) {
  return move_cursor(OP_WINDOW_CURSOR_UP, window, 0, -n, CURSOR_MOVED_UP_DOWN);
}
int window_cursor_left(Window* window, int n) {
  return move_cursor(OP_WINDOW_CURSOR_LEFT, window, -n, 0, CURSOR_COLUMN_CHANGED);
}
int window_cursor_right(Window* window, int n) {
  return move_cursor(OP_WINDOW_CURSOR_RIGHT, window, n, 0, CURSOR_COLUMN_CHANGED);
}
