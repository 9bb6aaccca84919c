// What the item files share: cell access, the item list, creation, the
// mouse regions of an item and press tracking.
#pragma once

#include <cstdint>

#include "winlib/controls/controls.h"

// The cell of a window's content (character low, attribute high).
inline Cell item_content_cell(const Window* w, int x, int y) {
  return pc_peek16(cell_address(w->content, x, y, w->geometry->content_w));
}

// The item that a callback is running for, or null; guards re-entry.
extern ControlItem* item_callback_running;

// Zeroed record linked at the head of the window's list, or null with code
// 8, 49 or 6 (operation already recorded by the caller).
ControlItem* item_create(Window* window, int kind, int column, int row, int width, int height,
                         ItemHandler handler);
// Unlinks and frees the item with its label (no messages).
void item_free(ControlItem* item);
// A copy of the label's display text (lines joined by line feeds) and the
// hot-key span of its hot-key line; false when no memory.
bool item_keep_label(ControlItem* item, const char* label, int* text_width, int* lines);
// Saves the cell under the item's corner as its background.
void item_save_background(ControlItem* item);
// One region over the item for each mouse button its flags name.
void item_add_regions(ControlItem* item);
void item_remove_regions(ControlItem* item);
// The messages every kind answers alike: E001h, E102h and E103h erase the
// item and remove its regions, E101h draws it. 0.
int item_common_message(ControlItem* item, int message);
// 1 when content cell (col, row) of the window is on the item.
bool item_contains(const ControlItem* item, const Window* window, int col, int row);
// Tracks a press until the item's buttons are released, redrawing the item
// as the pointer enters and leaves it; `move_pointer` moves the pointer with
// a button's face. True when released on the item.
bool item_track_press(ControlItem* item, bool move_pointer);
// A press with mouse button code on an item: true when it counts as a click
// (the item is enabled, answers the button, and, when it tracks the press,
// the button was released on it and the item is still there).
bool item_press_counts(ControlItem* item, int code, bool move_pointer);
// Posts a code as an input event (0 posts nothing).
void item_post(int code);
// The index of the item in its window's list (0 = newest).
int item_index(const ControlItem* item);
// Calls the item's callback with the event set to `code`: its result.
int item_call_back(ControlItem* item, InputEvent* event, int code);

// The screen cell of an event's pointer position.
inline int pointer_column_of(const InputEvent& e) {
  const int per = mouse_state.units_per_col > 0 ? mouse_state.units_per_col : 8;
  return e.x / per;
}
inline int pointer_row_of(const InputEvent& e) {
  const int per = mouse_state.units_per_row > 0 ? mouse_state.units_per_row : 8;
  return e.y / per;
}
