// Teletype output at the window's cursor: wrapping, scrolling, backspace and a
// view that follows the cursor.
#include <cstring>

#include "winlib/screen/windows_internal.h"

bool view_follow_cursor(Window* w) {
  ViewGeometry* g = w->geometry;
  std::uint16_t ox = g->origin_x, oy = g->origin_y;
  if (g->cursor_x < g->origin_x) g->origin_x = g->cursor_x;
  if (g->cursor_y < g->origin_y) g->origin_y = g->cursor_y;
  if (g->cursor_x > g->origin_x + g->view_w - 1) {
    g->origin_x = static_cast<std::uint16_t>(g->cursor_x - g->view_w + 1);
  }
  if (g->cursor_y > g->origin_y + g->view_h - 1) {
    g->origin_y = static_cast<std::uint16_t>(g->cursor_y - g->view_h + 1);
  }
  return g->origin_x != ox || g->origin_y != oy;
}

void content_scroll_up(Window* w) {
  ViewGeometry* g = w->geometry;
  std::size_t row_bytes = 2 * static_cast<std::size_t>(g->content_w);
  std::size_t bytes = row_bytes * g->content_h;
  std::uint8_t* cells = pc_plain_ptr(w->content, bytes);
  if (cells == nullptr) return;
  if (g->content_h > 1) std::memmove(cells, cells + row_bytes, bytes - row_bytes);
  fill_cells(cell_address(w->content, 0, g->content_h - 1, g->content_w), g->content_w, ' ',
             g->attr);
  if (g->visible) window_repaint(w);
}

namespace {
// The cursor to the next row, scrolling at the bottom when the window does.
void next_row(Window* w) {
  ViewGeometry* g = w->geometry;
  if (g->cursor_y < g->content_h - 1) {
    ++g->cursor_y;
  } else if (g->scroll_at_bottom) {
    content_scroll_up(w);
  }
}

void step_forward(Window* w) {
  ViewGeometry* g = w->geometry;
  if (g->cursor_x < g->content_w - 1) {
    ++g->cursor_x;
    notify_cursor(w, CURSOR_COLUMN_CHANGED);
  } else if (setting(SET_WRAP) != 0) {
    g->cursor_x = 0;
    next_row(w);
    notify_cursor(w, CURSOR_ROW_CHANGED);
  } else if (g->scroll_at_bottom) {
    // Without wrap the cursor stays in the last column; the content still
    // scrolls, and no listener is told.
    content_scroll_up(w);
  }
}

void step_back(Window* w) {
  ViewGeometry* g = w->geometry;
  if (g->cursor_x > 0) {
    --g->cursor_x;
    notify_cursor(w, CURSOR_COLUMN_CHANGED);
  } else if (setting(SET_WRAP) != 0 && g->cursor_y > 0) {
    --g->cursor_y;
    g->cursor_x = static_cast<std::uint16_t>(g->content_w - 1);
    notify_cursor(w, CURSOR_ROW_CHANGED);
  }
}
}  // namespace

namespace {
// Characters of a teletype string that went into the content but not yet to
// the screen: a run of one content row. The run is copied out when the next
// character does not continue it and at the end of the string, so that a
// line of text costs one screen write instead of one per character.
struct PendingRun {
  bool batching = false;
  Window* window = nullptr;
  int row = 0, from = 0, to = 0;  // content cells, `to` exclusive
};
PendingRun pending;

// Copies the pending run from the content to where the view shows it now,
// through the stack when something covers the view.
void flush_pending() {
  Window* w = pending.window;
  pending.window = nullptr;
  if (w == nullptr || !window_is_valid(w)) return;
  const ViewGeometry* g = w->geometry;
  if (!g->visible || !winlib_state.updates_on) return;
  if (pending.row < g->origin_y || pending.row >= g->origin_y + g->view_h ||
      pending.row >= g->content_h) {
    return;
  }
  int from = pending.from > g->origin_x ? pending.from : g->origin_x;
  int to = pending.to < g->origin_x + g->view_w ? pending.to : g->origin_x + g->view_w;
  if (to > g->content_w) to = g->content_w;
  if (from >= to) return;
  int column = from - g->origin_x + g->x, row = pending.row - g->origin_y + g->y;
  if (g->overlap < 2) {
    hook_copy_cells(cell_address(winlib_state.screen, column, row, winlib_state.columns),
                    cell_address(w->content, from, pending.row, g->content_w),
                    static_cast<std::uint16_t>(to - from));
    return;
  }
  for (int x = from; x < to; ++x, ++column) {
    Cell cell = content_cell(w, x, pending.row);
    screen_put_clipped(w, column, row, cell_char(cell), cell_attr(cell), 2);
  }
}

// A character at the cursor: into the content, and onto the pending run.
void put_pending(Window* w, std::uint8_t ch) {
  const ViewGeometry* g = w->geometry;
  int x = g->cursor_x, y = g->cursor_y;
  content_put(w, x, y, make_cell(ch, g->attr));
  if (pending.window == w && pending.row == y && pending.to == x) {
    ++pending.to;
    return;
  }
  flush_pending();
  pending.window = w;
  pending.row = y;
  pending.from = x;
  pending.to = x + 1;
}
}  // namespace

void teletype_step(Window* w, int ch) {
  ViewGeometry* g = w->geometry;
  int old_x = g->origin_x, old_y = g->origin_y;
  switch (ch) {
    case 8:
      step_back(w);
      break;
    case 10:
      g->cursor_x = 0;
      next_row(w);
      notify_cursor(w, CURSOR_ROW_CHANGED);
      break;
    case 13:
      g->cursor_x = 0;
      notify_cursor(w, CURSOR_COLUMN_CHANGED);
      break;
    default:
      if (pending.batching) {
        put_pending(w, static_cast<std::uint8_t>(ch));
      } else {
        window_put_cell(w, g->cursor_x, g->cursor_y, static_cast<std::uint8_t>(ch), g->attr);
      }
      step_forward(w);
      break;
  }
  // The cursor listener may have closed the window.
  if (!window_is_valid(w)) return;
  if (setting(SET_VIEW_FOLLOWS_CURSOR) != 0 && view_follow_cursor(w) && g->visible) {
    window_repaint(w);
    send_event(w, WEV_ORIGIN, WEV_AFTER, g->origin_x - old_x, g->origin_y - old_y);
  }
}

int teletype_text(Window* window, const char* text) {
  int length = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
  PointerBracket bracket(window);
  pending.batching = true;
  for (int i = 0; i < length && window_is_valid(window); ++i) {
    teletype_step(window, static_cast<std::uint8_t>(text[i]));
  }
  pending.batching = false;
  flush_pending();
  return length;
}

int window_write(Window* window, const char* text) {
  if (!window_check(OP_WINDOW_WRITE, window)) return -1;
  int length = teletype_text(window, text);
  cursor_update();
  return length;
}

int window_write_char(Window* window, int ch) {
  if (!window_check(OP_WINDOW_WRITE_CHAR, window)) return -1;
  teletype_step(window, ch & 0xFF);
  cursor_update();
  return 0;
}

int window_write_line(Window* window, const char* text) {
  if (!window_check(OP_WINDOW_WRITE_LINE, window)) return -1;
  int length = teletype_text(window, text);
  if (window_is_valid(window)) teletype_step(window, 10);
  cursor_update();
  return length;
}
