// What the menu files share: the bar, the description window, the items'
// drawing and the movements.
#pragma once

#include "winlib/input/events_internal.h"
#include "winlib/input/input.h"

// Length of an item's label on the screen.
int menu_label_length(const MenuItem* item);
// 1 when content cell (col, row) lies on the item's label.
bool menu_item_at(const MenuItem* item, int col, int row);

// Draws every item of an open menu into its window's content.
void menu_draw_items(Menu* menu);

// Moves the bar to the item (nothing when it is there already): the old item
// is left, the view follows the new label, the cells under it are saved and
// repainted in the bar attribute, its description is shown and the highlight
// procedure is called.
void menu_move_bar(Menu* menu, MenuItem* item);
// Takes the bar off the highlighted item, if any.
void menu_leave(Menu* menu);
// The highlighted item's description window, opened or closed.
void menu_show_description(Menu* menu);
void menu_hide_description(Menu* menu);

// The item a movement key leads to from `from` (from itself when there is
// none); separators are skipped.
MenuItem* menu_movement(Menu* menu, MenuItem* from, int key);
// 1 for the keys that move the bar.
bool menu_is_movement_key(int key);
// The first item that is not a separator, from `from` on in list order with
// wrap-around; none when every item is one.
MenuItem* menu_first_selectable(Menu* menu, MenuItem* from);
