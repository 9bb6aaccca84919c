// The numbered properties of control items.
#include "winlib/controls/items_internal.h"

namespace {

// The value of property n (1-42); false for any other number.
bool read_property(const ControlItem* item, int n, int* value) {
  // The two array ranges are tested before the switch because each spans consecutive numbers:
  // PROP_GLYPH_FIRST + 3, for example, reads glyphs[3].
  if (n >= PROP_GLYPH_FIRST && n < PROP_GLYPH_FIRST + 8) {
    *value = item->glyphs[n - PROP_GLYPH_FIRST];
    return true;
  }
  if (n >= PROP_ATTR_FIRST && n < PROP_ATTR_FIRST + 16) {
    *value = item->attributes[n - PROP_ATTR_FIRST];
    return true;
  }
  switch (n) {
    case PROP_KIND:
      *value = item->kind;
      return true;
    case PROP_COLUMN:
      *value = item->column;
      return true;
    case PROP_ROW:
      *value = item->row;
      return true;
    case PROP_WIDTH:
      *value = item->width;
      return true;
    case PROP_HEIGHT:
      *value = item->height;
      return true;
    case PROP_KEY:
      *value = item->key;
      return true;
    case PROP_PRESSED:
      *value = item->pressed;
      return true;
    case PROP_FOCUSED:
      *value = item->focused;
      return true;
    case PROP_CHECKED:
      *value = item->checked;
      return true;
    case PROP_DISABLED:
      *value = item->disabled;
      return true;
    case PROP_FLAGS:
      *value = item->flags;
      return true;
    case PROP_HOTKEY_START:
      *value = item->hotkey_start;
      return true;
    case PROP_HOTKEY_END:
      *value = item->hotkey_end;
      return true;
    case PROP_STYLE_OR_GROUP:
      *value = item->style_or_group;
      return true;
    case PROP_STYLE_FOCUSED_OR_MARK:
      *value = item->style_focused_or_mark;
      return true;
    case PROP_HOTKEY_LINE:
      *value = item->hotkey_line;
      return true;
    case PROP_SPARE_1:
      *value = item->spare[0];
      return true;
    case PROP_SPARE_2:
      *value = item->spare[1];
      return true;
    default:
      return false;
  }
}

// Stores the value narrowed to the width of its field. Kind, position, size and key have no case
// here, so a write to them is silently dropped; item_set_property turns away numbers outside its
// range before calling.
void write_property(ControlItem* item, int n, int value) {
  // The same argument reads back differently by field: -1 stored through word comes back as 65535,
  // through sword as -1. Attributes keep only the low byte, so 0x11F becomes 0x1F.
  const auto word = static_cast<std::uint16_t>(value);
  const auto sword = static_cast<std::int16_t>(value);
  if (n >= PROP_GLYPH_FIRST && n < PROP_GLYPH_FIRST + 8) {
    item->glyphs[n - PROP_GLYPH_FIRST] = word;
    return;
  }
  if (n >= PROP_ATTR_FIRST && n < PROP_ATTR_FIRST + 16) {
    item->attributes[n - PROP_ATTR_FIRST] = static_cast<std::uint8_t>(value);
    return;
  }
  switch (n) {
    case PROP_PRESSED:
      item->pressed = word;
      break;
    case PROP_FOCUSED:
      item->focused = word;
      break;
    case PROP_CHECKED:
      item->checked = word;
      break;
    case PROP_DISABLED:
      item->disabled = word;
      break;
    case PROP_FLAGS:
      item->flags = word;
      break;
    case PROP_HOTKEY_START:
      item->hotkey_start = sword;
      break;
    case PROP_HOTKEY_END:
      item->hotkey_end = sword;
      break;
    case PROP_STYLE_OR_GROUP:
      item->style_or_group = sword;
      break;
    case PROP_STYLE_FOCUSED_OR_MARK:
      item->style_focused_or_mark = sword;
      break;
    case PROP_HOTKEY_LINE:
      item->hotkey_line = sword;
      break;
    case PROP_SPARE_1:
      item->spare[0] = sword;
      break;
    case PROP_SPARE_2:
      item->spare[1] = sword;
      break;
    default:
      break;
  }
}

}  // namespace

// Returns the value, or -1 with an error code. Signed fields such as the hot-key span can
// themselves hold -1, so the result alone does not prove a failure.
int item_get_property(ControlItem* item, int property) {
  begin_operation(OP_ITEM_GET_PROPERTY);
  if (!item_is_valid(item)) {
    set_error(ERR_NOT_ITEM);
    return -1;
  }
  int value = 0;
  if (!read_property(item, property, &value)) {
    set_error(ERR_PROPERTY);
    return -1;
  }
  return value;
}

// Returns the value held before the write, or -1 on failure. The order is store, then the change
// message, then the optional redraw, so handlers already see the new value in the item.
int item_set_property(ControlItem* item, int property, int value, int redraw) {
  begin_operation(OP_ITEM_SET_PROPERTY);
  if (!item_is_valid(item)) {
    set_error(ERR_NOT_ITEM);
    return -1;
  }
  // A number outside the settable range changes nothing, yet a requested redraw is still sent
  // before the error is reported.
  if (property < PROP_PRESSED || property > PROP_SPARE_2) {
    if (redraw) item_send(item, MSG_DRAW, nullptr);
    // Recorded a second time because the draw handler may have begun operations of its own, and
    // the error belongs to this one.
    begin_operation(OP_ITEM_SET_PROPERTY);
    set_error(ERR_PROPERTY);
    return -1;
  }
  int old = 0;
  read_property(item, property, &old);
  write_property(item, property, value);
  // The new value is read back rather than taken from the argument, since storing may narrow it.
  // Setting PROP_PRESSED from 0 to 65536 stores 0, so now equals old and no message goes out.
  int now = 0;
  read_property(item, property, &now);
  InputEvent event;
  event.window = item->window;
  // Carries the previous value to the handler, which can read the new one from the item.
  event.region_value = static_cast<std::int16_t>(old);
  if (property == PROP_PRESSED && now != old) item_send(item, MSG_ACTIVATE, &event);
  if (property == PROP_CHECKED && now != old) item_send(item, MSG_CHECKED_CHANGED, &event);
  int result = old;
  // The item is checked again because the handler called above may have freed it. A draw that
  // answers nonzero turns the result into -1, although the value stays stored.
  if (redraw && item_is_valid(item) && item_send(item, MSG_DRAW, nullptr) != 0) result = -1;
  return result;
}
