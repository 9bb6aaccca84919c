// The hardware cursor and the window that owns it.
#include "winlib/screen/windows_internal.h"

namespace {
// Calls the BIOS video interrupt with the function number in the high byte of ax, and returns the
// registers as the call left them, so that a query can read its answer.
RegisterBlock bios_video(std::uint16_t ax, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  RegisterBlock r;
  r.ax = ax;
  r.bx = 0;  // page 0
  r.cx = cx;
  r.dx = dx;
  pc_int(0x10, r);
  return r;
}

bool cursor_in_view(const ViewGeometry* g) {
  // Both sides are content coordinates: with origin_x 5 and view_w 10, columns 5 to 14 are in
  // view.
  return g->origin_x <= g->cursor_x && g->cursor_x < g->origin_x + g->view_w &&
         g->origin_y <= g->cursor_y && g->cursor_y < g->origin_y + g->view_h;
}
}  // namespace

void cursor_place(int column, int row) {
  if (winlib_state.graphics) {
    drv_cursor(CUR_SET_POS, static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row));
    return;
  }
  // Function 2 takes the row in the high byte of dx and the column in the low one: row 2, column
  // 10 is 0x020A.
  bios_video(0x0200, 0,
             reg_word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)));
}

void cursor_show(const Window* w) {
  const ViewGeometry* g = w->geometry;
  if (winlib_state.graphics) {
    drv_cursor(CUR_SET_SHAPE, g->cursor_start, g->cursor_end);
  } else {
    bios_video(0x0100, reg_word(g->cursor_start, g->cursor_end));
  }
  winlib_state.cursor_shown = 1;
}

void cursor_hide() {
  if (!winlib_state.cursor_shown) return;
  if (winlib_state.graphics) {
    int shape = drv_cursor(CUR_GET_SHAPE);
    drv_cursor(CUR_SET_SHAPE, static_cast<std::uint16_t>(((shape >> 8) & 0xFF) | CUR_HIDDEN),
               static_cast<std::uint16_t>(shape & 0xFF));
  } else {
    RegisterBlock shape = bios_video(0x0300);
    // Function 3 returned the shape in cx. Bit 0x2000 turns the cursor off and leaves its lines
    // intact: 0x0607 becomes 0x2607.
    bios_video(0x0100, static_cast<std::uint16_t>(shape.cx | 0x2000));
  }
  winlib_state.cursor_shown = 0;
}

void cursor_update() {
  // Once a listener has closed the last window, the cursor is the program's
  // again, as the shutdown put it back.
  if (!winlib_startup.started) return;
  Window* w = winlib_state.cursor_window;
  if (w == nullptr) {
    cursor_hide();
    return;
  }
  if (!window_is_valid(w)) {
    cursor_hide();
    winlib_state.cursor_window = nullptr;
    return;
  }
  const ViewGeometry* g = w->geometry;
  // The window stays the owner, so the cursor returns when the window is shown again.
  if (!g->visible) {
    cursor_hide();
    return;
  }
  bool inside = cursor_in_view(g);
  // From content to screen: cursor_x 12 with origin_x 5 and the view at column 20 gives column 27.
  int column = g->cursor_x - g->origin_x + g->x;
  int row = g->cursor_y - g->origin_y + g->y;
  if (g->overlap < 2) {
    if (!inside) {
      cursor_hide();
      return;
    }
    if (!winlib_state.cursor_shown) cursor_show(w);
    cursor_place(column, row);
    return;
  }
  int zone = 0;
  // The search begins above w, so w and the windows below it cannot count as cover.
  Window* cover = hit_test(column, row, w->above, &zone);
  bool covered = cover != nullptr && zone != ZONE_GAP;
  if (winlib_state.cursor_shown) {
    if (covered || !inside) {
      cursor_hide();
    } else {
      cursor_place(column, row);
    }
  } else if (!covered && inside) {
    cursor_show(w);
    cursor_place(column, row);
  }
}

int window_take_cursor(Window* window) {
  if (!window_check(OP_WINDOW_TAKE_CURSOR, window)) return -1;
  // Called even if another window's cursor is showing, since cursor_update sets a shape only when
  // the cursor was hidden. That call then places the cursor or hides it again.
  cursor_show(window);
  winlib_state.cursor_window = window;
  cursor_update();
  return 0;
}

int cursor_release() {
  if (winlib_state.cursor_window != nullptr) {
    cursor_hide();
    winlib_state.cursor_window = nullptr;
  }
  return 0;
}

int window_set_cursor_shape(Window* window, int start_line, int end_line) {
  if (!window_check(OP_WINDOW_SET_CURSOR_SHAPE, window)) return -1;
  window->geometry->cursor_start = static_cast<std::uint8_t>(start_line & 0xFF);
  window->geometry->cursor_end = static_cast<std::uint8_t>(end_line & 0xFF);
  // Otherwise the stored shape waits for the next cursor_show.
  if (winlib_state.cursor_window == window && winlib_state.cursor_shown) cursor_show(window);
  return 0;
}
