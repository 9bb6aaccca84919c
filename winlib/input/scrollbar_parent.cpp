// How a scroll bar follows its parent's window events: moves, view resizes,
// raise, lower, hide, show, origin changes and close.
#include "winlib/input/scrollbar_internal.h"

namespace {

// The bar's move and growth for a parent's op 7 (resize view by a, b) or
// op 12 (move by a, b and resize by c, d).
struct BarChange {
  int dx = 0, dy = 0, grow = 0;
};
BarChange bar_change(const ScrollBar* sb, int op, int a, int b, int c, int d) {
  BarChange ch;
  if (op == WEV_RESIZE_VIEW) {
    if (sb->vertical) {
      ch.dx = a;
      ch.grow = b;
    } else {
      ch.dy = b;
      ch.grow = a;
    }
  } else {
    if (sb->vertical) {
      ch.dx = a + c;
      ch.dy = b;
      ch.grow = d;
    } else {
      ch.dx = a;
      ch.dy = b + d;
      ch.grow = c;
    }
  }
  return ch;
}

bool bar_fits(const Window* bar, const ScrollBar* sb, const BarChange& ch) {
  const ViewGeometry* g = bar->geometry;
  const int w = g->view_w + (sb->vertical ? 0 : ch.grow);
  const int h = g->view_h + (sb->vertical ? ch.grow : 0);
  if (w <= 0 || h <= 0) return false;
  return geometry_fits(bar->frame, g->x + ch.dx, g->y + ch.dy, w, h) != 0;
}

int resize_bar(Window* bar, const ScrollBar* sb, int length) {
  const int w = sb->vertical ? 1 : length;
  const int h = sb->vertical ? length : 1;
  if (length < bar_length(bar, sb)) {
    // Shrinking: the view first, then the content.
    if (window_resize_view(bar, w, h) < 0) return -1;
    return window_resize_content(bar, w, h) < 0 ? -1 : 0;
  }
  if (window_resize_content(bar, w, h) < 0) return -1;
  return window_resize_view(bar, w, h) < 0 ? -1 : 0;
}

// Applies a move and a growth: a shrinking bar shrinks before it moves, a
// growing one moves before it grows, so that it stays on the screen.
int change_bar(Window* bar, ScrollBar* sb, const BarChange& ch) {
  const int length = bar_length(bar, sb) + ch.grow;
  if (ch.grow < 0 && resize_bar(bar, sb, length) < 0) return -1;
  if ((ch.dx != 0 || ch.dy != 0) &&
      window_move(bar, bar->geometry->x + ch.dx, bar->geometry->y + ch.dy) < 0) {
    return -1;
  }
  if (ch.grow > 0 && resize_bar(bar, sb, length) < 0) return -1;
  scrollbar_draw(bar);
  return 0;
}

}  // namespace

int scrollbar_parent_handler(Window* bar, int op, int phase, int a, int b, int c, int d) {
  ScrollBar* sb = bar_record(bar);
  if (sb == nullptr) return 0;
  if (phase == WEV_BEFORE) {
    if (!sb->follows_parent) return 1;
    if (op == WEV_MOVE) {
      BarChange ch;
      ch.dx = a;
      ch.dy = b;
      return bar_fits(bar, sb, ch) ? 1 : -1;
    }
    if (op == WEV_RESIZE_VIEW || op == WEV_MOVE_RESIZE) {
      return bar_fits(bar, sb, bar_change(sb, op, a, b, c, d)) ? 1 : -1;
    }
    return 1;
  }
  if (op == WEV_CLOSE) {
    // The record goes first: closing the bar window must not find it.
    release_bar_record(bar);
    window_close(bar);
    return 1;
  }
  if (op == WEV_ORIGIN) {
    scrollbar_thumb(bar);
    return 1;
  }
  if (!sb->follows_parent) return 1;
  switch (op) {
    case WEV_RAISE:
      window_raise(bar);
      break;
    case WEV_LOWER:
      window_lower(bar);
      break;
    case WEV_HIDE:
      window_hide(bar);
      break;
    case WEV_SHOW:
      window_show(bar);
      break;
    case WEV_MOVE:
      if (window_move(bar, bar->geometry->x + a, bar->geometry->y + b) < 0) return -1;
      break;
    case WEV_RESIZE_VIEW:
    case WEV_MOVE_RESIZE:
      if (change_bar(bar, sb, bar_change(sb, op, a, b, c, d)) < 0) return -1;
      break;
    default:
      break;
  }
  return 1;
}
