// The mouse regions of control items and the tracking of a press.
#include "winlib/controls/items_internal.h"

namespace {

constexpr std::uint16_t PRESS_CODES[3] = {MOUSE_LEFT_PRESS, MOUSE_RIGHT_PRESS, MOUSE_MIDDLE_PRESS};

// A region's procedure: the press goes to the handler of the item under it.
void item_region(InputEvent* event) {
  Window* window = event->window;
  if (window == nullptr || !window_is_valid(window)) return;
  for (ControlItem* item = window->controls; item != nullptr; item = item->next) {
    if (item_contains(item, window, event->col, event->row)) {
      item_send(item, event->code, event);
      return;
    }
  }
}

void item_rect(const ControlItem* item, int* x2, int* y2) {
  *x2 = item->column + item->width - 1;
  *y2 = item->row + item->height - 1;
}

}  // namespace

void item_add_regions(ControlItem* item) {
  int x2 = 0, y2 = 0;
  item_rect(item, &x2, &y2);
  for (int b = 0; b < 3; ++b) {
    if (item->flags & (1 << b)) {
      region_add(item->window, item->column, item->row, x2, y2, item_region, PRESS_CODES[b], 0);
    }
  }
}

void item_remove_regions(ControlItem* item) {
  int x2 = 0, y2 = 0;
  item_rect(item, &x2, &y2);
  for (std::uint16_t code : PRESS_CODES) {
    // Only regions of this module: another region of the same rectangle and
    // code may belong to the caller.
    for (MouseRegion** link = &item->window->regions; *link != nullptr; link = &(*link)->next) {
      MouseRegion* r = *link;
      if (r->procedure == item_region && r->code == code && r->x1 == item->column &&
          r->y1 == item->row && r->x2 == x2 && r->y2 == y2) {
        region_remove(item->window, item->column, item->row, x2, y2, code);
        break;
      }
    }
  }
}

bool item_press_counts(ControlItem* item, int code, bool move_pointer) {
  if (item->disabled || (item->flags & (code & 0x07)) == 0) return false;
  if ((item->flags & ITEM_CLICK_AT_ONCE) || !(item->flags & ITEM_TRACK_PRESS)) return true;
  const bool released_on = item_track_press(item, move_pointer);
  return released_on && item_is_valid(item);
}

bool item_track_press(ControlItem* item, bool move_pointer) {
  const std::uint16_t buttons = item->flags & 0x07;
  const bool shadow_left = item->flags & BUTTON_SHADOW_LEFT;
  const bool moves = move_pointer && (item->flags & (BUTTON_SHADOW_LEFT | BUTTON_SHADOW_RIGHT));
  const int step = shadow_left ? -1 : 1;
  InputEvent now;
  for (;;) {
    mouse_snapshot(&now);
    if ((now.buttons & buttons) == 0) break;
    const bool over = item_contains(item, now.window, now.col, now.row);
    if (over != (item->pressed != 0)) {
      item->pressed = over ? 1 : 0;
      item_send(item, MSG_DRAW, nullptr);
      // The pointer moves with the face, so it stays on the same character;
      // only while that keeps it on the item, or it would swing back and forth.
      if (moves && over) {
        const int column = pointer_column_of(now) + step;
        if (item_contains(item, now.window, now.col + step, now.row)) {
          mou_move_to_cell(static_cast<std::int16_t>(column),
                           static_cast<std::int16_t>(pointer_row_of(now)));
        }
      }
    }
    if (!item_is_valid(item)) return false;
  }
  const bool over = item_contains(item, now.window, now.col, now.row);
  if (item->pressed) {
    item->pressed = 0;
    item_send(item, MSG_DRAW, nullptr);
    if (moves && over && item_contains(item, now.window, now.col - step, now.row)) {
      mou_move_to_cell(static_cast<std::int16_t>(pointer_column_of(now) - step),
                       static_cast<std::int16_t>(pointer_row_of(now)));
    }
  }
  // The release belonged to this press: it is not queued again.
  mouse_clear_counts();
  return over;
}
