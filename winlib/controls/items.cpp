// Control items: creation, the item list, validity, messages, erase,
// delete, move, handlers and callbacks, and the release of a closed
// window's items.
#include <cstring>
#include <string>

#include "winlib/controls/items_internal.h"

// Manages the control items that hang in a list on each window: it creates and frees them, passes
// messages to their handlers and runs their callbacks. Public calls first look the item up in the
// window stack, and touch its record only once it is found there. Drawing, deleting and moving go
// through the item's handler, which can fall back on the common message routine. The item whose
// callback is running is held in one shared variable, saved and restored around each callback so
// that callbacks can nest.
ControlItem* item_callback_running = nullptr;

namespace {

// A closed window's items: each handler hears E108h, then the item goes.
void release_window_items(Window* window) {
  // Takes the head each time until the list is empty. The handler runs while its item is still
  // linked and its label still exists; its result is ignored, so it cannot stop the release.
  while (window->controls != nullptr) {
    ControlItem* item = window->controls;
    InputEvent event;
    event.window = window;
    if (item->handler != nullptr) item->handler(item, MSG_WINDOW_DESTROYED, &event);
    window->controls = item->next;
    if (item->label != nullptr) pc_near_free(std::strlen(item->label) + 1);
    delete[] item->label;
    delete item;
    pc_near_free(sizeof(ControlItem));
  }
}

}  // namespace

int item_is_valid(const ControlItem* item) {
  // The pointer is only compared with list members, not followed, so a stale one can be passed.
  if (item == nullptr) return 0;
  // Walk the stack rather than trust the record: a deleted item is gone.
  for (Window* w = winlib_state.bottom; w != nullptr; w = w->above) {
    for (ControlItem* i = w->controls; i != nullptr; i = i->next) {
      if (i == item) return 1;
    }
  }
  return 0;
}

ControlItem* item_create(Window* window, int kind, int column, int row, int width, int height,
                         ItemHandler handler) {
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return nullptr;
  }
  const ViewGeometry* g = window->geometry;
  // An item may end exactly at the content edge: in a content 20 wide, column 15 with width 5
  // fits, width 6 does not.
  if (column < 0 || row < 0 || column + width > g->content_w || row + height > g->content_h) {
    set_error(ERR_ITEM_FIT);
    return nullptr;
  }
  if (!pc_near_alloc(sizeof(ControlItem))) {
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }
  auto* item = new ControlItem{};
  item->window = window;
  item->kind = static_cast<std::int16_t>(kind);
  item->column = static_cast<std::int16_t>(column);
  item->row = static_cast<std::int16_t>(row);
  item->width = static_cast<std::int16_t>(width);
  item->height = static_cast<std::int16_t>(height);
  item->handler = handler;
  // New items go to the head, so the newest has index 0 and the indexes of the older ones rise by
  // one.
  item->next = window->controls;
  window->controls = item;
  window_release_controls = release_window_items;
  return item;
}

// Follows item->window without a check, so the caller must know the item is valid. No message is
// sent and nothing is erased; item_delete does that through the handler first.
void item_free(ControlItem* item) {
  for (ControlItem** link = &item->window->controls; *link != nullptr; link = &(*link)->next) {
    if (*link == item) {
      *link = item->next;
      break;
    }
  }
  // An item freed during its own callback must not be reported as the running one any longer.
  if (item_callback_running == item) item_callback_running = nullptr;
  if (item->label != nullptr) {
    // The size is measured before the text is deleted and equals what item_keep_label claimed: the
    // length plus the terminator.
    pc_near_free(std::strlen(item->label) + 1);
    delete[] item->label;
  }
  delete item;
  pc_near_free(sizeof(ControlItem));
}

// Stores the display text with its lines joined by line feeds, and reports the widest line and the
// number of lines. A null label counts as one empty line, and "OK\n" counts as two lines. The item
// must not have a label yet, as the pointer is simply overwritten.
bool item_keep_label(ControlItem* item, const char* label, int* text_width, int* lines) {
  if (label == nullptr) label = "";
  std::string text;
  int widest = 0, count = 0;
  bool found = false;
  const char* line = label;
  for (;;) {
    // The display text is never longer than the line itself.
    std::string buffer(std::strlen(line) + 1, '\0');
    int start = 0, end = 0;
    const int length =
        label_display(line, -1, buffer.data(), static_cast<int>(buffer.size()), &start, &end);
    if (length > widest) widest = length;
    // Only the first line with a non-empty hot key range sets the hot key; later ones are ignored.
    // The range counts within that line, not within the joined text.
    if (!found && start < end) {
      found = true;
      item->hotkey_line = static_cast<std::int16_t>(count);
      item->hotkey_start = static_cast<std::int16_t>(start);
      item->hotkey_end = static_cast<std::int16_t>(end);
    }
    if (count > 0) text += '\n';
    text.append(buffer.data(), static_cast<std::size_t>(length));
    ++count;
    const char* feed = std::strchr(line, '\n');
    if (feed == nullptr) break;
    line = feed + 1;
  }
  *text_width = widest;
  *lines = count;
  // On failure the item has no new label, but the sizes and the hot key are already set.
  if (!pc_near_alloc(text.size() + 1)) return false;
  item->label = new char[text.size() + 1];
  std::memcpy(item->label, text.c_str(), text.size() + 1);
  return true;
}

void item_save_background(ControlItem* item) {
  // One cell, the top left one, stands for the background of the whole rectangle, so this must run
  // before the item is drawn there. A cell of 0x1F20 splits into character 0x20 and attribute
  // 0x1F.
  const Cell cell = item_content_cell(item->window, item->column, item->row);
  item->glyphs[GLYPH_BACKGROUND] = static_cast<std::uint16_t>(cell & 0xFF);
  item->attributes[7] = static_cast<std::uint8_t>(cell >> 8);
}

bool item_contains(const ControlItem* item, const Window* window, int col, int row) {
  // The far edges are exclusive: an item at column 5 with width 3 covers columns 5 to 7.
  return window == item->window && col >= item->column && col < item->column + item->width &&
         row >= item->row && row < item->row + item->height;
}

int item_index(const ControlItem* item) {
  int n = 0;
  for (const ControlItem* i = item->window->controls; i != nullptr; i = i->next, ++n) {
    if (i == item) return n;
  }
  return -1;
}

void item_post(int code) {
  if (code == 0) return;
  // A mouse code needs a full event record, so the present mouse state is added to it; other codes
  // go to the key queue as plain keys.
  if (is_mouse_code(code)) {
    InputEvent event;
    mouse_snapshot(&event);
    event.code = static_cast<std::uint16_t>(code);
    post_event_record(&event);
    return;
  }
  key_queue_append(code);
}

int item_call_back(ControlItem* item, InputEvent* event, int code) {
  InputEvent local;
  if (event == nullptr) event = &local;
  event->code = static_cast<std::uint16_t>(code);
  event->window = item->window;
  // A 16-bit value cannot hold the record: the callback finds the item
  // through its window's list at this index.
  event->region_value = static_cast<std::int16_t>(item_index(item));
  // The running mark is put back also when the callback leaves by an
  // exception (a restart point), or no callback would ever run again.
  struct Running {
    // The item of the enclosing callback, or null at the outermost level.
    ControlItem* before;
    ~Running() { item_callback_running = before; }
  } running{item_callback_running};
  item_callback_running = item;
  // The callback must be set, as it is not tested here. The result is narrowed to 16 signed bits,
  // so 40000 comes back as -25536. The item is not read after the call.
  return static_cast<std::int16_t>(item->callback(event));
}

ControlItem* item_in_callback() {
  return item_callback_running;
}

int item_send(ControlItem* item, int message, InputEvent* event) {
  // An item without a handler answers 0, which item_delete takes as consent.
  if (item->handler == nullptr) return 0;
  InputEvent local;
  if (event == nullptr) {
    local.window = item->window;
    event = &local;
  }
  return item->handler(item, message, event);
}

// Every message other than the draw message takes the item off its place, erasing it and removing
// its mouse regions. A handler should pass on only messages for which that is wanted.
int item_common_message(ControlItem* item, int message) {
  if (message == MSG_DRAW) {
    if (item->draw != nullptr) item->draw(item);
    return 0;
  }
  item_erase(item);
  item_remove_regions(item);
  return 0;
}

void item_erase(ControlItem* item) {
  const std::uint8_t ch = static_cast<std::uint8_t>(item->glyphs[GLYPH_BACKGROUND]);
  const std::uint8_t attr = item->attributes[7];
  // The guard is raised once around the whole rectangle and must be lowered again after the last
  // cell.
  hook_pointer_guard(1);
  for (int y = 0; y < item->height; ++y) {
    for (int x = 0; x < item->width; ++x) {
      window_put_cell(item->window, item->column + x, item->row + y, ch, attr);
    }
  }
  hook_pointer_guard(0);
}

int item_delete(ControlItem* item) {
  begin_operation(OP_ITEM_DELETE);
  if (item == nullptr) return 0;
  if (!item_is_valid(item)) {
    set_error(ERR_NOT_ITEM);
    return -1;
  }
  // The handler can refuse with a non-zero result, and the item then stays in its list. When it
  // agrees it must leave the item allocated, because item_free still needs it.
  if (item_send(item, MSG_DELETE, nullptr) != 0) return -1;
  item_free(item);
  return 0;
}

ControlItem* item_by_index(Window* window, int n) {
  begin_operation(OP_ITEM_BY_INDEX);
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return nullptr;
  }
  // A negative index, like one past the end of the list, gives null without setting an error.
  if (n < 0) return nullptr;
  ControlItem* item = window->controls;
  while (item != nullptr && n-- > 0) item = item->next;
  return item;
}

int item_redraw(ControlItem* item) {
  begin_operation(OP_ITEM_REDRAW);
  if (!item_is_valid(item)) {
    set_error(ERR_NOT_ITEM);
    return -1;
  }
  return item_send(item, MSG_DRAW, nullptr);
}

int item_set_handler(ControlItem* item, ItemHandler handler) {
  begin_operation(OP_ITEM_SET_HANDLER);
  if (!item_is_valid(item)) {
    set_error(ERR_NOT_ITEM);
    return -1;
  }
  // A null handler is refused, whereas item_set_callback accepts null and so clears the callback.
  if (handler == nullptr) {
    set_error(ERR_NULL_PROCEDURE);
    return -1;
  }
  item->handler = handler;
  return 0;
}

int item_set_draw(ControlItem* item, ItemDraw draw) {
  begin_operation(OP_ITEM_SET_DRAW);
  if (!item_is_valid(item)) {
    set_error(ERR_NOT_ITEM);
    return -1;
  }
  if (draw == nullptr) {
    set_error(ERR_NULL_PROCEDURE);
    return -1;
  }
  item->draw = draw;
  return 0;
}

int item_move(ControlItem* item, int column, int row) {
  begin_operation(OP_ITEM_MOVE);
  if (!item_is_valid(item)) {
    set_error(ERR_NOT_ITEM);
    return -1;
  }
  const ViewGeometry* g = item->window->geometry;
  if (column < 0 || row < 0 || column + item->width > g->content_w ||
      row + item->height > g->content_h) {
    set_error(ERR_ITEM_FIT);
    return -1;
  }
  // Sent while the item still has its old position, so that a handler erasing it clears the old
  // place. This also has to precede the background reading below, which could otherwise pick up
  // the item's own face where the two places overlap.
  item_send(item, MSG_BEFORE_MOVE, nullptr);
  // Regions are matched by rectangle, so they must go before the position changes.
  item_remove_regions(item);
  item->column = static_cast<std::int16_t>(column);
  item->row = static_cast<std::int16_t>(row);
  // The background under the new place.
  item_save_background(item);
  // The draw has to follow the background reading, or the saved cell would come from the item
  // itself.
  item_send(item, MSG_DRAW, nullptr);
  // Regions follow the item (removed by E102h, added again here).
  item_add_regions(item);
  return 0;
}

int item_set_callback(ControlItem* item, ItemCallback callback) {
  begin_operation(OP_ITEM_SET_CALLBACK);
  if (!item_is_valid(item)) {
    set_error(ERR_NOT_ITEM);
    return -1;
  }
  item->callback = callback;
  return 0;
}

const char* item_label(ControlItem* item) {
  begin_operation(OP_ITEM_GET_LABEL);
  if (!item_is_valid(item)) {
    set_error(ERR_NOT_ITEM);
    return nullptr;
  }
  // This is the item's own storage, not a copy: it is gone once the item is freed, and it is null
  // if no label was stored.
  return item->label;
}
