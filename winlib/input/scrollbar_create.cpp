// Creating a scroll bar: a child window over the parent's right or bottom
// border, with its record, its two mouse regions and its parent handler.
#include "winlib/input/scrollbar_internal.h"

namespace {

// The parent's border attribute when it has a border, else its attribute.
std::uint8_t bar_attribute(const Window* parent) {
  if (parent->geometry->has_border && parent->frame != nullptr) return parent->frame->border_attr;
  return parent->geometry->attr;
}

bool has_bar(Window* parent, int vertical) {
  for (Window* child = parent->first_child; child != nullptr; child = child->next_sibling) {
    const ScrollBar* sb = bar_record(child);
    if (sb != nullptr && (sb->vertical != 0) == (vertical != 0)) return true;
  }
  return false;
}

// Takes a bar that could not be finished off its parent and closes it.
void discard_bar(Window* parent, Window* bar) {
  Window** link = &parent->first_child;
  while (*link != nullptr && *link != bar) link = &(*link)->next_sibling;
  if (*link == bar) *link = bar->next_sibling;
  bar->next_sibling = nullptr;
  bar->parent = nullptr;
  release_bar_record(bar);
  window_close(bar);
}

std::uint16_t attr_or(int value, std::uint8_t fallback) {
  return static_cast<std::uint16_t>(value != 0 ? value : fallback);
}

}  // namespace

Window* scrollbar_create(Window* parent, int vertical, RegionProcedure procedure) {
  // The bars' listeners stay installed, whether or not this creation works.
  hooks.notify = scrollbar_notify;
  hooks.change = window_child_propagation;
  begin_operation(OP_SCROLLBAR_CREATE);
  if (parent == nullptr || !window_is_valid(parent)) {
    set_error(ERR_NOT_WINDOW);
    return nullptr;
  }
  ViewGeometry* pg = parent->geometry;
  const std::uint8_t own_bit = vertical ? KIND_HAS_VBAR : KIND_HAS_HBAR;
  // A bar carries no bar, and a window carries one bar of each orientation:
  // a second one would lie over the first. The bars are looked for among the
  // children, since a bar closed on its own leaves its bit in the parent.
  if ((pg->kind & KIND_BAR) || has_bar(parent, vertical)) {
    set_error(ERR_BAR_EXISTS);
    return nullptr;
  }
  int x = pg->x, y = pg->y, width = 1, height = 1;
  if (vertical) {
    x = pg->x + pg->view_w;
    height = pg->view_h;
  } else {
    y = pg->y + pg->view_h;
    width = pg->view_w;
  }

  const WinlibSettings saved = *winlib_save_settings();
  winlib_settings.values[SET_BORDER_STYLE] = -1;
  winlib_settings.values[SET_SHADOW] = 0;
  winlib_settings.values[SET_SHOW_NOW] = 0;
  Window* bar = window_open(x, y, width, height);
  winlib_restore_settings(saved);
  if (bar == nullptr) {
    const int code = winlib_state.last_error;
    begin_operation(OP_SCROLLBAR_CREATE);
    set_error(code);
    return nullptr;
  }
  const std::uint8_t attr = bar_attribute(parent);
  bar->geometry->attr = attr;

  if (!pc_near_alloc(sizeof(ScrollBar))) {
    window_close(bar);
    begin_operation(OP_SCROLLBAR_CREATE);
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }
  auto* sb = new ScrollBar;
  bar->next_sibling = parent->first_child;
  parent->first_child = bar;
  bar->parent = parent;

  sb->end_glyph = static_cast<std::uint16_t>(
      setting(vertical ? SET_VBAR_LAST_GLYPH : SET_HBAR_LAST_GLYPH) & 0xFF);
  sb->start_glyph = static_cast<std::uint16_t>(
      setting(vertical ? SET_VBAR_FIRST_GLYPH : SET_HBAR_FIRST_GLYPH) & 0xFF);
  sb->thumb_glyph = static_cast<std::uint16_t>(setting(SET_BAR_THUMB_GLYPH) & 0xFF);
  sb->track_glyph = static_cast<std::uint16_t>(setting(SET_BAR_TRACK_GLYPH) & 0xFF);
  sb->repeat_ms = static_cast<std::uint16_t>(setting(SET_BAR_REPEAT_MS));
  sb->first_delay_ms = static_cast<std::uint16_t>(4 * setting(SET_BAR_REPEAT_MS));
  sb->end_attr = attr_or(setting(SET_BAR_END_ATTR), attr);
  sb->start_attr = sb->end_attr;
  sb->thumb_attr = attr_or(setting(SET_BAR_THUMB_ATTR), attr);
  sb->track_attr = attr_or(setting(SET_BAR_TRACK_ATTR), attr);
  sb->follows_parent = 1;
  sb->vertical = vertical ? 1 : 0;
  sb->follow_cursor = 0;
  sb->last_value = -1;
  bar->bar_data = sb;
  bar->geometry->kind = KIND_BAR;
  scrollbar_draw(bar);

  if (setting(SET_SHOW_NOW) && pg->visible) window_show(bar);

  const RegionProcedure handler = procedure != nullptr ? procedure : scrollbar_mouse;
  if (region_add(bar, 0, 0, REGION_BORDER, REGION_BORDER, handler, MOUSE_LEFT_PRESS) < 0 ||
      region_add(bar, 0, 0, REGION_BORDER, REGION_BORDER, handler, MOUSE_RIGHT_PRESS) < 0) {
    // A bar the mouse cannot work is no bar: no memory for its regions.
    discard_bar(parent, bar);
    begin_operation(OP_SCROLLBAR_CREATE);
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }

  pg->kind = static_cast<std::uint8_t>(pg->kind | own_bit);
  bar->geometry->parent_handler = scrollbar_parent_handler;
  return bar;
}
