// The standard mouse procedure of a scroll bar: the arrows step by one line
// with auto-repeat, the left button on the track pages, the right button
// jumps, and the thumb follows a drag.
#include "winlib/input/scrollbar_internal.h"

namespace {

enum BarState { STATE_NONE, STATE_ARROW, STATE_THUMB, STATE_BEFORE, STATE_AFTER };

struct Pointer {
  std::uint16_t buttons = 0;
  int along = 0;   // cell along the bar, from its first cell
  int across = 0;  // cell across the bar: 0 on it
};

Pointer read_pointer(const Window* bar, const ScrollBar* sb) {
  std::int16_t x = 0, y = 0;
  Pointer p;
  p.buttons = mou_read(x, y);
  const int dx = pointer_column(x) - bar->geometry->x;
  const int dy = pointer_row(y) - bar->geometry->y;
  p.along = sb->vertical ? dy : dx;
  p.across = sb->vertical ? dx : dy;
  return p;
}

// Sum of the left and right release counts since the last call.
int releases() {
  std::uint16_t left = 0, right = 0;
  std::int16_t x = 0, y = 0;
  mou_release_info(BUTTON_LEFT, left, x, y);
  mou_release_info(BUTTON_RIGHT, right, x, y);
  return left + right;
}

// The value a track cell stands for.
int target_value(int range, int p, int n) {
  return static_cast<int>((static_cast<std::int32_t>(range + 1) * (p - 1) + n - 1) / n);
}

// The bar and its parent are still there: a listener of the parent's changes
// may close either while the procedure runs.
bool still_open(Window* bar, const ScrollBar* sb, Window* parent) {
  return window_is_valid(parent) && bar_record(bar) == sb && bar->parent == parent;
}

// Moves the parent's view (and with follow_cursor its cursor) by s.
void apply_step(Window* parent, const ScrollBar* sb, int s) {
  if (s == 0) return;
  ViewGeometry* g = parent->geometry;
  const int origin = sb->vertical ? g->origin_y : g->origin_x;
  const int view_max = sb->vertical ? g->content_h - g->view_h : g->content_w - g->view_w;
  int view_step = s;
  if (origin + view_step > view_max) view_step = view_max - origin;
  if (origin + view_step < 0) view_step = -origin;
  int cursor_step = 0;
  int cursor = 0;
  if (sb->follow_cursor) {
    cursor = sb->vertical ? g->cursor_y : g->cursor_x;
    const int cursor_max = (sb->vertical ? g->content_h : g->content_w) - 1;
    cursor_step = s;
    if (cursor + cursor_step > cursor_max) cursor_step = cursor_max - cursor;
    if (cursor + cursor_step < 0) cursor_step = -cursor;
  }
  if (view_step > 0) {
    window_scroll_view(parent, sb->vertical ? SCROLL_DOWN : SCROLL_RIGHT, view_step);
  } else if (view_step < 0) {
    window_scroll_view(parent, sb->vertical ? SCROLL_UP : SCROLL_LEFT, -view_step);
  }
  // A listener of the origin change may have closed the parent.
  if (cursor_step != 0 && window_is_valid(parent)) {
    if (sb->vertical) {
      window_set_cursor(parent, g->cursor_x, cursor + cursor_step);
    } else {
      window_set_cursor(parent, cursor + cursor_step, g->cursor_y);
    }
  }
}

}  // namespace

void scrollbar_mouse(InputEvent* event) {
  Window* bar = event->window;
  ScrollBar* sb = bar_record(bar);
  if (sb == nullptr) return;
  Window* parent = bar->parent;
  if (parent == nullptr || !window_is_valid(parent)) return;
  if (!bar->geometry->visible || !mouse_state.enabled) return;

  releases();  // releases from before this press do not end it
  std::uint32_t last_step = clock_ms();
  const int length = bar_length(bar, sb);
  const int lo = 0, hi = length - 1, n = length - 2;
  const int page = sb->vertical ? parent->geometry->view_h : parent->geometry->view_w;
  BarState state = STATE_NONE;
  bool first_repeat = true;
  bool first_pass = true;

  for (;;) {
    if (releases() != 0) return;
    if (!still_open(bar, sb, parent)) return;
    Pointer p = read_pointer(bar, sb);
    // A click released before this procedure ran still counts once, at the
    // place and with the button of the press.
    const bool quick_click = first_pass && !(p.buttons & (BUTTON_LEFT | BUTTON_RIGHT));
    if (quick_click) {
      p.buttons = static_cast<std::uint16_t>(event->code & (BUTTON_LEFT | BUTTON_RIGHT));
      p.along = sb->vertical ? event->row : event->col;
      p.across = 0;
    }
    if (!(p.buttons & (BUTTON_LEFT | BUTTON_RIGHT))) return;
    if (p.across != 0 && state != STATE_THUMB) return;
    if ((p.along < lo || p.along > hi) && state != STATE_THUMB) return;

    const int c = bar_thumb_cell(bar, sb);
    if (state == STATE_NONE) {
      if (p.along == lo || p.along == hi) {
        state = STATE_ARROW;
      } else if (p.along == c) {
        state = STATE_THUMB;
      } else {
        state = p.along < c ? STATE_BEFORE : STATE_AFTER;
      }
    }

    // The value and range of mouse movement: with follow_cursor the last
    // cursor position is content - 1.
    const ViewGeometry* pg = parent->geometry;
    const int value = tracked_value(parent, sb);
    const int range = sb->follow_cursor ? (sb->vertical ? pg->content_h : pg->content_w) - 1
                                        : tracked_range(parent, sb);
    int s = 0;
    if (state == STATE_ARROW) {
      // A bar of one cell shows only the start arrow: it scrolls back.
      s = p.along == lo ? -1 : (p.along == hi ? 1 : 0);
    } else if (state == STATE_THUMB) {
      if (n > 0) s = target_value(range, p.along, n) - value;
    } else if (p.along > lo && p.along < hi && p.along != c && n > 0) {
      if (p.buttons & BUTTON_RIGHT) {
        s = target_value(range, p.along, n) - value;
      } else if (state == STATE_AFTER && p.along > c) {
        s = page;
        if (value + s > range) s = range - value;
      } else if (state == STATE_BEFORE && p.along < c) {
        s = -page;
        if (value + s < 0) s = -value;
      }
    }
    if (s != 0) {
      apply_step(parent, sb, s);
      if (!still_open(bar, sb, parent)) return;
      last_step = clock_ms();
    }
    if (quick_click) return;
    first_pass = false;

    if (p.along < lo || p.along > hi) continue;
    // Wait for a release, another button mask, another cell, or (not while
    // dragging the thumb) the repeat time. Each poll of the driver lets the
    // front end wait.
    for (;;) {
      if (releases() != 0) return;
      const Pointer now = read_pointer(bar, sb);
      if (now.buttons != p.buttons || now.along != p.along || now.across != p.across) break;
      if (state != STATE_THUMB) {
        std::uint32_t t = clock_ms();
        if (t < last_step) last_step = t;  // midnight
        const std::uint32_t delay = first_repeat ? sb->first_delay_ms : sb->repeat_ms;
        if (t - last_step >= delay) break;
      }
    }
    first_repeat = false;
  }
}
