// Drawing a scroll bar and its thumb, redrawing on request, the bar's
// settings, and finding a window's bars.
#include "winlib/input/scrollbar_internal.h"

// Paints a bar as a start arrow, a track with a thumb, and an end arrow, and keeps the thumb in
// step with a value of the parent window. The bar window's own cursor holds the thumb's cell, and
// last_value holds the value last painted, so an unchanged value costs no drawing. A full draw
// resets both before it calls the thumb routine, which would otherwise return early. Notifications
// move only the thumb, while a redraw request or a changed setting on a visible bar repaints it
// whole.
int scrollbar_draw(Window* bar) {
  ScrollBar* sb = bar_record(bar);
  if (sb == nullptr) return -1;
  bar->geometry->cursor_x = 0;
  bar->geometry->cursor_y = 0;
  sb->last_value = -1;
  const int guard = hook_pointer_guard(1);
  const int length = bar_length(bar, sb);
  const int n = length - 2;
  if (n > 0) {
    for (int i = 1; i <= n; ++i) put_bar_cell(bar, sb, i, sb->track_glyph, sb->track_attr);
    set_bar_thumb_cell(bar, sb, 1);
    scrollbar_thumb(bar);
  }
  // A bar of one cell has n = -1 and shows just the start arrow; with two cells n is 0 and both
  // arrows fit without a track.
  put_bar_cell(bar, sb, 0, sb->start_glyph, sb->start_attr);
  if (n >= 0) put_bar_cell(bar, sb, length - 1, sb->end_glyph, sb->end_attr);
  if (guard != 0) hook_pointer_guard(0);
  return 0;
}

void scrollbar_thumb(Window* bar) {
  ScrollBar* sb = bar_record(bar);
  if (sb == nullptr || bar->parent == nullptr || !window_is_valid(bar->parent)) return;
  const int v = tracked_value(bar->parent, sb);
  const int r = tracked_range(bar->parent, sb);
  const int n = bar_length(bar, sb) - 2;
  const int c = bar_thumb_cell(bar, sb);
  if (v == sb->last_value) return;
  sb->last_value = static_cast<std::int16_t>(v);
  if (n <= 0) return;
  std::int32_t t = 0;
  // Several cells can stand for one value here: with r = 3, n = 10 and the thumb in cell 5, 4 * 3
  // / 10 gives 1, so value 1 leaves it there, though 1 * 10 / 3 would put it in cell 4. This
  // branch also takes r <= 0, so the division below never meets zero.
  if (r < n) {
    // A short range: the thumb stays put while its cell still stands for v.
    const std::int32_t t0 = (static_cast<std::int32_t>(c - 1) * r) / n;
    if (t0 == v) {
      t = c - 1;
    } else {
      t = r > 0 ? (static_cast<std::int32_t>(v) * n) / r : 0;
    }
  } else {
    t = (static_cast<std::int32_t>(v) * n) / r;
  }
  // At v == r the quotient is n, one past the last track cell.
  if (t >= n) t = n - 1;
  if (t < 0) t = 0;
  // The old cell is wiped first, so the thumb survives when both cells are the same; the range
  // test keeps the arrows from being overwritten.
  if (c >= 1 && c <= n) put_bar_cell(bar, sb, c, sb->track_glyph, sb->track_attr);
  put_bar_cell(bar, sb, static_cast<int>(t) + 1, sb->thumb_glyph, sb->thumb_attr);
  set_bar_thumb_cell(bar, sb, static_cast<int>(t) + 1);
}

int scrollbar_notify(Window* window, int code) {
  if (window == nullptr || !window_is_valid(window)) return 0;
  const std::uint8_t kind = window->geometry->kind;
  if (kind == 0 || kind == KIND_BAR) return 0;
  if (code == CURSOR_COLUMN_CHANGED && !(kind & KIND_HAS_HBAR)) return 0;
  for (Window* child = window->first_child; child != nullptr;) {
    Window* next = child->next_sibling;
    ScrollBar* sb = bar_record(child);
    if (sb != nullptr) {
      // A row change reaches cursor-following bars of either direction; the other two codes reach
      // one direction each.
      const bool follows = sb->follow_cursor && (code == CURSOR_ROW_CHANGED ||
                                                 (code == CURSOR_COLUMN_CHANGED && !sb->vertical) ||
                                                 (code == CURSOR_MOVED_UP_DOWN && sb->vertical));
      if (code == NOTIFY_BARS || follows) scrollbar_thumb(child);
    }
    child = next;
  }
  return 0;
}

int scrollbar_redraw_all(Window* window) {
  if (window == nullptr || !window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  if (bar_record(window) != nullptr) {
    scrollbar_draw(window);
    return 1;
  }
  int count = 0;
  for (Window* child = window->first_child; child != nullptr; child = child->next_sibling) {
    if (bar_record(child) == nullptr) continue;
    scrollbar_draw(child);
    ++count;
  }
  return count;
}

int scrollbar_setting(Window* bar, int field, int value) {
  if (bar == nullptr || !window_is_valid(bar)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  ScrollBar* sb = bar_record(bar);
  if (sb == nullptr) {
    set_error(ERR_NOT_BAR);
    return -1;
  }
  // The order of this table is the field numbering, from 1 to 12.
  std::uint16_t* fields[12] = {&sb->end_glyph,   &sb->start_glyph,    &sb->thumb_glyph,
                               &sb->track_glyph, &sb->repeat_ms,      &sb->first_delay_ms,
                               &sb->end_attr,    &sb->start_attr,     &sb->thumb_attr,
                               &sb->track_attr,  &sb->follows_parent, &sb->follow_cursor};
  if (field < 1 || field > 12) {
    set_error(ERR_BAR_FIELD);
    return -1;
  }
  // The fields are unsigned 16-bit, so a previous value cannot be mistaken for the -1 of an error.
  const int previous = *fields[field - 1];
  if (value != -1) {
    *fields[field - 1] = static_cast<std::uint16_t>(value);
    if (bar->geometry->visible) scrollbar_draw(bar);
  }
  return previous;
}

Window* scrollbar_find(Window* window, int vertical) {
  if (window == nullptr || !window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return nullptr;
  }
  // A bar passed in is returned whatever its direction.
  if (bar_record(window) != nullptr) return window;
  for (Window* child = window->first_child; child != nullptr; child = child->next_sibling) {
    const ScrollBar* sb = bar_record(child);
    if (sb != nullptr && (sb->vertical != 0) == (vertical != 0)) return child;
  }
  return nullptr;
}
