// Movements of the bar: along a row, down a column, to the ends of the list
// and by pages, each skipping separators.
#include "winlib/input/menu_internal.h"

namespace {

int item_count(const Menu* menu) {
  int n = 0;
  for (const MenuItem* it = menu->first_item; it != nullptr; it = it->next) ++n;
  return n;
}

MenuItem* after(const Menu* menu, MenuItem* item) {
  return item->next != nullptr ? item->next : menu->first_item;
}

MenuItem* before(const Menu* menu, MenuItem* item) {
  return item->previous != nullptr ? item->previous : menu->last_item;
}

// The next (or previous) selectable item in list order, with wrap-around, on
// the same row (or in the same column); `from` itself when there is none.
MenuItem* wrap_search(Menu* menu, MenuItem* from, bool forward, bool same_row) {
  const int n = item_count(menu);
  MenuItem* it = from;
  for (int i = 0; i < n; ++i) {
    it = forward ? after(menu, it) : before(menu, it);
    if (it == from) break;
    const bool same = same_row ? it->row == from->row : it->column == from->column;
    if (!it->separator && same) return it;
  }
  return from;
}

// Up to `steps` selectable items of the same column forward (or back),
// stopping at the end of the list.
MenuItem* page(MenuItem* from, bool forward, int steps) {
  MenuItem* result = from;
  for (MenuItem* it = forward ? from->next : from->previous; it != nullptr && steps > 0;
       it = forward ? it->next : it->previous) {
    if (it->separator || it->column != from->column) continue;
    result = it;
    --steps;
  }
  return result;
}

}  // namespace

bool menu_is_movement_key(int key) {
  for (std::uint16_t k : MOVEMENT_KEYS) {
    if (k == key) return true;
  }
  return false;
}

MenuItem* menu_first_selectable(Menu* menu, MenuItem* from) {
  if (from == nullptr) from = menu->first_item;
  const int n = item_count(menu);
  MenuItem* it = from;
  for (int i = 0; i < n && it != nullptr; ++i, it = after(menu, it)) {
    if (!it->separator) return it;
  }
  return nullptr;
}

MenuItem* menu_movement(Menu* menu, MenuItem* from, int key) {
  if (from == nullptr) return menu_first_selectable(menu, nullptr);
  const int height = menu->height > 0 ? menu->height : 1;
  switch (key) {
    case KEY_RIGHT:
      return wrap_search(menu, from, true, true);
    case KEY_LEFT:
      return wrap_search(menu, from, false, true);
    case KEY_DOWN:
      return wrap_search(menu, from, true, false);
    case KEY_UP:
      return wrap_search(menu, from, false, false);
    case KEY_HOME: {
      MenuItem* it = menu_first_selectable(menu, nullptr);
      return it != nullptr ? it : from;
    }
    case KEY_END:
      for (MenuItem* it = menu->last_item; it != nullptr; it = it->previous) {
        if (!it->separator) return it;
      }
      return from;
    case KEY_PGDN:
      return page(from, true, height);
    case KEY_PGUP:
      return page(from, false, height);
    default:
      return from;
  }
}
