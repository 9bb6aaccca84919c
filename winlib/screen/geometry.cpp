// Moving and resizing windows, resizing their content, and scrolling the
// view over the content.
#include <cstring>

#include "winlib/screen/windows_internal.h"

namespace {
// At two bytes a cell this is 65500 bytes, which still fits the 16-bit size that far_alloc takes.
constexpr long MAX_RESIZED_CELLS = 32750;

// Phase 0 of a move or a view resize. The listeners and the children react
// while screen output is suspended; then the screen is recomposed once, with
// output resumed as it was before the operation whatever the listeners did.
void reshape_done(Window* window, int op, int a, int b) {
  // Noted before the event, because afterwards the window may no longer exist; the steps after the
  // event rely on this copy.
  bool visible = window->geometry->visible != 0;
  int updates_before = visible ? screen_updates_quiet(0) : winlib_state.updates_on;
  send_event(window, op, WEV_AFTER, a, b);
  // A resized view's save-under buffer has the old size; the next save makes
  // a new one. A listener may have closed the window.
  if (op == WEV_RESIZE_VIEW && window_is_valid(window)) {
    far_free(window->save_buffer);
    window->save_buffer = FarPtr{};
  }
  if (!visible) {
    // A hidden window changes nothing on the screen, but the levels are still brought up to date.
    overlap_recompute();
    return;
  }
  // Restores the earlier state instead of simply switching on: if the caller had updates off, the
  // redraw below does nothing.
  screen_updates_quiet(updates_before);
  overlap_recompute();
  screen_redraw();
  cursor_update();
}

// The shift of a scroll by n in a direction; false for another direction.
bool scroll_shift(int direction, int n, int* dx, int* dy) {
  *dx = direction == SCROLL_RIGHT ? n : direction == SCROLL_LEFT ? -n : 0;
  *dy = direction == SCROLL_DOWN ? n : direction == SCROLL_UP ? -n : 0;
  // Relies on the four directions being consecutive values from SCROLL_UP to SCROLL_LEFT. For
  // another value both shifts are 0.
  return direction >= SCROLL_UP && direction <= SCROLL_LEFT;
}
}  // namespace

int window_move(Window* window, int x, int y) {
  if (!window_check(OP_WINDOW_MOVE, window)) return -1;
  ViewGeometry* g = window->geometry;
  if (!geometry_fits(window->frame, x, y, g->view_w, g->view_h)) {
    set_error(ERR_OFF_SCREEN);
    return -1;
  }
  int dx = x - g->x, dy = y - g->y;
  // A listener can refuse the move with a nonzero answer, so nothing in the window may change
  // before this point. The listeners get the shift, not the new position.
  if (send_event(window, WEV_MOVE, WEV_BEFORE, dx, dy) != 0) return -1;
  g->x = static_cast<std::uint16_t>(x & 0xFF);
  g->y = static_cast<std::uint16_t>(y & 0xFF);
  // Children move with their parent here, while nothing reaches the screen.
  reshape_done(window, WEV_MOVE, dx, dy);
  return 0;
}

int window_resize_view(Window* window, int width, int height) {
  if (!window_check(OP_WINDOW_RESIZE_VIEW, window)) return -1;
  ViewGeometry* g = window->geometry;
  if (g->content_w < width || g->content_h < height) {
    set_error(ERR_VIEW_TOO_LARGE);
    return -1;
  }
  if (width <= 0 || height <= 0) {
    set_error(ERR_SIZE);
    return -1;
  }
  if (!geometry_fits(window->frame, g->x, g->y, width, height)) {
    set_error(ERR_OFF_SCREEN);
    return -1;
  }
  int dw = width - g->view_w, dh = height - g->view_h;
  if (send_event(window, WEV_RESIZE_VIEW, WEV_BEFORE, dw, dh) != 0) return -1;
  g->view_w = static_cast<std::uint16_t>(width);
  g->view_h = static_cast<std::uint16_t>(height);
  // Widening can push the view past the content: with content 80 wide, origin 50 and a new width
  // of 40, the origin goes back to 40. It cannot fall below 0, since the width was checked against
  // the content.
  if (g->origin_x + width > g->content_w)
    g->origin_x = static_cast<std::uint16_t>(g->content_w - width);
  if (g->origin_y + height > g->content_h)
    g->origin_y = static_cast<std::uint16_t>(g->content_h - height);
  reshape_done(window, WEV_RESIZE_VIEW, dw, dh);
  return 0;
}

int window_resize_content(Window* window, int width, int height) {
  if (!window_check(OP_WINDOW_RESIZE_CONTENT, window)) return -1;
  ViewGeometry* g = window->geometry;
  if (g->view_w > width || g->view_h > height) {
    set_error(ERR_VIEW_TOO_LARGE);
    return -1;
  }
  if (long{width} * height > MAX_RESIZED_CELLS) {
    set_error(ERR_CONTENT_TOO_LARGE);
    return -1;
  }
  // The new block is obtained before anything in the window changes, so a failure leaves the old
  // content in use.
  FarPtr content = far_alloc(static_cast<std::uint16_t>(2 * width * height));
  if (far_is_null(content)) {
    set_error(ERR_FAR_MEMORY);
    return -1;
  }
  // Cells gained by growing stay blank in the window's attribute; the loop below overwrites the
  // part that is kept.
  fill_cells(content, width * height, ' ', g->attr);
  // Only the common part survives: going from 80x25 to 100x20 keeps 80 columns of 20 rows. It is
  // copied row by row because the two buffers have different row lengths.
  int keep_w = width < g->content_w ? width : g->content_w;
  int keep_h = height < g->content_h ? height : g->content_h;
  for (int r = 0; r < keep_h; ++r) {
    std::uint8_t* to = pc_plain_ptr(cell_address(content, 0, r, width), 2 * keep_w);
    std::uint8_t* from =
        pc_plain_ptr(cell_address(window->content, 0, r, g->content_w), 2 * keep_w);
    if (to != nullptr && from != nullptr)
      std::memcpy(to, from, 2 * static_cast<std::size_t>(keep_w));
  }
  g->content_w = static_cast<std::uint16_t>(width);
  g->content_h = static_cast<std::uint16_t>(height);
  bool cursor_moved = false;
  // Pulls a cursor beyond the new edge back to the last column or row, so that it stays inside the
  // content.
  if (g->cursor_x >= width) {
    g->cursor_x = static_cast<std::uint16_t>(width - 1);
    cursor_moved = true;
  }
  if (g->cursor_y >= height) {
    g->cursor_y = static_cast<std::uint16_t>(height - 1);
    cursor_moved = true;
  }
  int old_ox = g->origin_x, old_oy = g->origin_y;
  if (g->origin_x + g->view_w > width) g->origin_x = static_cast<std::uint16_t>(width - g->view_w);
  if (g->origin_y + g->view_h > height)
    g->origin_y = static_cast<std::uint16_t>(height - g->view_h);
  int pulled_x = old_ox - g->origin_x, pulled_y = old_oy - g->origin_y;
  FarPtr old = window->content;
  // The window gets its new buffer before the old one is freed and before any listener runs, so
  // listeners see sizes and content that agree.
  window->content = content;
  far_free(old);
  // The listeners may close the window.
  if (cursor_moved) notify_cursor(window, CURSOR_ROW_CHANGED);
  if ((pulled_x != 0 || pulled_y != 0) && window_is_valid(window)) {
    send_event(window, WEV_ORIGIN, WEV_AFTER, pulled_x, pulled_y);
  }
  // Checked afresh, since each of the events above may have closed the window.
  if (window_is_valid(window) && window->geometry->visible) {
    window_repaint(window);
    cursor_update();
  }
  return 0;
}

int window_scroll_view(Window* window, int direction, int n) {
  if (!window_check(OP_WINDOW_SCROLL_VIEW, window)) return -1;
  ViewGeometry* g = window->geometry;
  int dx = 0, dy = 0;
  if (!scroll_shift(direction, n, &dx, &dy)) return -1;
  int ox = g->origin_x + dx, oy = g->origin_y + dy;
  // A scroll that would leave the content is refused whole, not shortened, and returns 1 without
  // setting an error. With content 100, view 80 and origin 15, ten to the right would end at 105.
  if (ox < 0 || ox + g->view_w > g->content_w || oy < 0 || oy + g->view_h > g->content_h) return 1;
  g->origin_x = static_cast<std::uint16_t>(ox);
  g->origin_y = static_cast<std::uint16_t>(oy);
  if (g->visible) {
    cursor_update();
    window_repaint(window);
    cursor_after_output();
  }
  // Sent once the origin has changed, and its result is ignored, so listeners cannot refuse a
  // scroll.
  send_event(window, WEV_ORIGIN, WEV_AFTER, dx, dy);
  return 0;
}

namespace {
// An up or down scroll of a region (no column shift) row by row through the
// copy, where the content and the copy are plain memory: the same cells as
// the cell-by-cell way, without a memory access per cell. False when either
// is not plain memory (nothing is changed then).
bool scroll_rows_plain(Window* window, FarPtr copy, int x1, int y1, int w, int h, int dy,
                       Cell blank) {
  const ViewGeometry* g = window->geometry;
  const std::size_t content_bytes = 2u * g->content_w * g->content_h;
  const std::size_t row_bytes = 2u * static_cast<std::size_t>(w);
  std::uint8_t* content = pc_plain_ptr(window->content, content_bytes);
  std::uint8_t* saved = pc_plain_ptr(copy, row_bytes * static_cast<std::size_t>(h));
  if (content == nullptr || saved == nullptr) return false;
  auto row_at = [&](int r) {
    return content + 2u * (static_cast<std::size_t>(y1 + r) * g->content_w + x1);
  };
  for (int r = 0; r < h; ++r) std::memcpy(saved + row_bytes * r, row_at(r), row_bytes);
  for (int r = 0; r < h; ++r) {
    const int sr = r - dy;  // the row that lands here
    std::uint8_t* to = row_at(r);
    if (sr >= 0 && sr < h) {
      std::memcpy(to, saved + row_bytes * sr, row_bytes);
      continue;
    }
    for (int c = 0; c < w; ++c) {
      to[2 * c] = static_cast<std::uint8_t>(blank & 0xFF);
      to[2 * c + 1] = static_cast<std::uint8_t>(blank >> 8);
    }
  }
  return true;
}
}  // namespace

int window_scroll_region(Window* window, int x1, int y1, int x2, int y2, int direction, int n) {
  if (!window_check(OP_WINDOW_SCROLL_REGION, window)) return -1;
  if (!content_rect_ok(window, x1, y1, x2, y2, ERR_RECT_CORNERS)) return -1;
  const ViewGeometry* g = window->geometry;
  int dx = 0, dy = 0;
  if (!scroll_shift(direction, n, &dx, &dy)) return -1;
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  FarPtr copy = far_alloc(static_cast<std::uint16_t>(2 * w * h));
  if (far_is_null(copy)) {
    set_error(ERR_SCROLL_MEMORY);
    return -1;
  }
  Cell blank = make_cell(' ', g->attr);
  if (dx != 0 || !scroll_rows_plain(window, copy, x1, y1, w, h, dy, blank)) {
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) buffer_put(copy, c, r, w, content_cell(window, x1 + c, y1 + r));
    }
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        int sc = c - dx, sr = r - dy;  // the cell that lands here
        bool inside = sc >= 0 && sc < w && sr >= 0 && sr < h;
        content_put(window, x1 + c, y1 + r, inside ? buffer_cell(copy, sc, sr, w) : blank);
      }
    }
  }
  far_free(copy);
  if (g->visible) window_repaint(window);
  cursor_after_output();
  return 0;
}
