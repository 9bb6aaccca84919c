// What the scroll-bar files share: the record of a bar window, its length,
// and the value and range it tracks.
#pragma once

#include "winlib/input/events_internal.h"

// The bar's record when the window is a valid scroll bar, else none.
inline ScrollBar* bar_record(Window* window) {
  if (window == nullptr || !window_is_valid(window)) return nullptr;
  if (window->geometry->kind != KIND_BAR) return nullptr;
  return static_cast<ScrollBar*>(window->bar_data);
}

// Frees a bar window's record (the window stays); nothing when it has none.
inline void release_bar_record(Window* bar) {
  if (bar->bar_data == nullptr) return;
  delete static_cast<ScrollBar*>(bar->bar_data);
  pc_near_free(sizeof(ScrollBar));
  bar->bar_data = nullptr;
}

// Cells along the bar.
inline int bar_length(const Window* bar, const ScrollBar* sb) {
  return sb->vertical ? bar->geometry->view_h : bar->geometry->view_w;
}

// The thumb cell: the bar's own cursor along the bar.
inline int bar_thumb_cell(const Window* bar, const ScrollBar* sb) {
  return sb->vertical ? bar->geometry->cursor_y : bar->geometry->cursor_x;
}
inline void set_bar_thumb_cell(Window* bar, const ScrollBar* sb, int cell) {
  if (sb->vertical) {
    bar->geometry->cursor_y = static_cast<std::uint16_t>(cell);
  } else {
    bar->geometry->cursor_x = static_cast<std::uint16_t>(cell);
  }
}

// Writes one glyph at a cell along the bar.
inline void put_bar_cell(Window* bar, const ScrollBar* sb, int along, std::uint16_t glyph,
                         std::uint16_t attr) {
  window_put_cell(bar, sb->vertical ? 0 : along, sb->vertical ? along : 0,
                  static_cast<std::uint8_t>(glyph), static_cast<std::uint8_t>(attr));
}

// The parent's value that the bar tracks: the view origin, or the cursor with
// follow_cursor.
inline int tracked_value(const Window* parent, const ScrollBar* sb) {
  const ViewGeometry* g = parent->geometry;
  if (sb->follow_cursor) return sb->vertical ? g->cursor_y : g->cursor_x;
  return sb->vertical ? g->origin_y : g->origin_x;
}
// Its range for drawing the thumb: content - view, or the content size with
// follow_cursor.
inline int tracked_range(const Window* parent, const ScrollBar* sb) {
  const ViewGeometry* g = parent->geometry;
  if (sb->follow_cursor) return sb->vertical ? g->content_h : g->content_w;
  return sb->vertical ? g->content_h - g->view_h : g->content_w - g->view_w;
}
