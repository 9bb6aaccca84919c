// Menu items: created from a label with hot-key marks, linked into and taken
// out of a menu's list.
#include <cstring>

#include "winlib/controls/controls.h"
#include "winlib/input/menu_internal.h"

// The new item knows its menu but is not in its list until menu_item_append links it. A null label
// counts as an empty one.
MenuItem* menu_item_new(Menu* menu, const char* label, int column, int row) {
  if (label == nullptr) label = "";
  int start = 0, end = 0;
  // The first pass has no buffer and only measures; the second, below, fills a buffer of that
  // length plus the final zero.
  const int length = label_display(label, -1, nullptr, 0, &start, &end);
  if (!pc_near_alloc(sizeof(MenuItem))) {
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }
  if (!pc_near_alloc(static_cast<std::size_t>(length) + 1)) {
    pc_near_free(sizeof(MenuItem));
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }
  auto* item = new MenuItem;
  item->text = new char[static_cast<std::size_t>(length) + 1];
  label_display(label, -1, item->text, length + 1, &start, &end);
  item->menu = menu;
  item->column = static_cast<std::int16_t>(column);
  item->row = static_cast<std::int16_t>(row);
  item->span_start = static_cast<std::uint8_t>(start);
  item->span_end = static_cast<std::uint8_t>(end);
  // The hot character is the first of the marked span; 0 stands for none, and the menu loop passes
  // over it.
  item->hot = end > start ? static_cast<std::uint8_t>(item->text[start]) : 0;
  // A label that displays nothing makes a separator, which the movements skip.
  item->separator = length == 0 ? 1 : 0;
  item->hot_attr = static_cast<std::uint8_t>(setting(SET_MENU_HOTKEY_ATTR));
  item->normal_attr = static_cast<std::uint8_t>(setting(SET_MENU_LABEL_ATTR));
  item->bar_attr = static_cast<std::uint8_t>(setting(SET_MENU_BAR_ATTR));
  return item;
}

// Both links are overwritten, so the item must not be in a list already.
void menu_item_append(Menu* menu, MenuItem* item) {
  if (menu == nullptr || item == nullptr) return;
  item->menu = menu;
  item->next = nullptr;
  item->previous = menu->last_item;
  if (menu->last_item != nullptr) {
    menu->last_item->next = item;
  } else {
    menu->first_item = item;
  }
  menu->last_item = item;
}

void menu_item_delete(MenuItem* item) {
  if (item == nullptr) return;
  Menu* menu = item->menu;
  if (menu != nullptr) {
    // The bar comes off while the item is still whole, because restoring the cells needs its
    // position and the highlight procedure receives it.
    if (menu->highlighted == item) menu_leave(menu);
    if (menu->first_item == item) menu->first_item = item->next;
    if (menu->last_item == item) menu->last_item = item->previous;
    if (menu->current == item) menu->current = nullptr;
    if (menu->chosen == item) menu->chosen = nullptr;
  }
  if (item->previous != nullptr) item->previous->next = item->next;
  if (item->next != nullptr) item->next->previous = item->previous;
  // The size is measured from the text, so this must come before the text is deleted.
  pc_near_free(std::strlen(item->text) + 1);
  delete[] item->text;
  delete item;
  pc_near_free(sizeof(MenuItem));
}

void menu_items_delete(Menu* menu) {
  // Each deletion moves first_item on to the next item, which is what ends the loop.
  if (menu == nullptr) return;
  while (menu->first_item != nullptr) menu_item_delete(menu->first_item);
}
