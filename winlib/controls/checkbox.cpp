// Check boxes and radio buttons: creation, drawing, activation, the press,
// the checked state with its state variable and radio groups.
#include <cstring>

#include "winlib/controls/items_internal.h"

namespace {

// Flags 0 selects the defaults, and flags naming no button, CLICK_AT_ONCE or TRACK_PRESS bit (mask
// 37h) get the left button with press tracking. The top four bits are always dropped: 0 becomes
// 1100h, then 1121h, and is stored as 0121h.
std::uint16_t box_flags(int flags) {
  if (flags == 0) flags = CHECK_DEFAULT_FLAGS;
  if ((flags & 0x37) == 0) flags |= 0x21;
  return static_cast<std::uint16_t>(flags & 0x0FFF);
}

// The item keeps the caller's pointer and writes through it on later changes, so the variable must
// live as long as the item.
void store_state(ControlItem* item) {
  if (item->state != nullptr) *item->state = static_cast<std::int16_t>(item->checked);
}

// Every other checked radio button of the group is cleared.
void clear_group(ControlItem* item) {
  // Only this window's list is walked, so the same group number in another window is a separate
  // group.
  for (ControlItem* other = item->window->controls; other != nullptr; other = other->next) {
    if (other == item || other->kind != ITEM_RADIO || !other->checked ||
        other->style_or_group != item->style_or_group) {
      continue;
    }
    other->checked = 0;
    store_state(other);
    item_send(other, MSG_DRAW, nullptr);
  }
}

// While one item's callback runs no other is started; an activation made then goes on as if the
// item had no callback.
bool can_call_back(const ControlItem* item) {
  return item->callback != nullptr && item_callback_running == nullptr;
}

// Activation by Space or E104h (from_mouse false) or by a click.
void activate(ControlItem* item, InputEvent* event, bool from_mouse) {
  if (item->disabled) return;
  // Read before the callback, which may delete the item; the post below then needs only this copy.
  const int key = item->key;
  // The first call comes before any change and can refuse the activation: on -1 no key is posted
  // and the checked state stays as it was.
  if (can_call_back(item) && item_call_back(item, event, key) == -1) {
    if (item_is_valid(item)) item->pressed = 0;
    return;
  }
  item_post(key);
  // The callback may have closed the item's window.
  if (!item_is_valid(item)) return;
  if (!(item->flags & CHECK_POST_ONLY)) {
    // A check box toggles, but a radio button can only be switched on here; activating a set one
    // still posts its key and redraws it.
    if (item->kind == ITEM_CHECKBOX) {
      item->checked = item->checked ? 0 : 1;
    } else if (!item->checked) {
      item->checked = 1;
      // Sent through the item's handler; checkbox_handler answers by storing the state and
      // clearing the rest of the group.
      item_send(item, MSG_CHECKED_CHANGED, event);
    }
    item_send(item, MSG_DRAW, nullptr);
    // After a click the caller's variable is already up to date in the second callback; after a
    // key, a check box's variable is written only at the end.
    if (from_mouse) store_state(item);
    if (!item_is_valid(item)) return;
    // The second call, marked by FFFFh instead of the key, reports the finished change; its result
    // is ignored.
    if (can_call_back(item)) item_call_back(item, event, 0xFFFF);
    if (!item_is_valid(item)) return;
  }
  store_state(item);
  item->pressed = 0;
}

void press(ControlItem* item, int code, InputEvent* event) {
  if (item_press_counts(item, code, false)) activate(item, event, true);
}

ControlItem* add_box(Window* window, int kind, const char* label, int column, int row, int key,
                     int group, int flags, std::int16_t* state) {
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return nullptr;
  }
  ControlItem measure{};
  int text_width = 0, lines = 1;
  // The label is measured in a temporary item because the width must be known before item_create:
  // 5 columns of text give an item 8 wide, 3 being kept for the brackets and mark.
  if (!item_keep_label(&measure, label, &text_width, &lines)) {
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }
  ControlItem* item = item_create(window, kind, column, row, text_width + 3, 1, checkbox_handler);
  if (item == nullptr) {
    // The label still belongs to this function when creation fails. Its length has to be read
    // before the text is deleted.
    pc_near_free(std::strlen(measure.label) + 1);
    delete[] measure.label;
    return nullptr;
  }
  item->label = measure.label;
  item->hotkey_start = measure.hotkey_start;
  item->hotkey_end = measure.hotkey_end;
  item->hotkey_line = 0;
  item->flags = box_flags(flags);
  item->glyphs[GLYPH_MARK_CLEAR] = ' ';
  item->glyphs[GLYPH_MARK_SET] = kind == ITEM_CHECKBOX ? 'X' : 7;
  item->glyphs[GLYPH_LEFT_BRACKET] = kind == ITEM_CHECKBOX ? '[' : '(';
  item->glyphs[GLYPH_RIGHT_BRACKET] = kind == ITEM_CHECKBOX ? ']' : ')';
  // Colours are copied from the settings now, so a later colour scheme does not recolour existing
  // items.
  auto attr = [](int index) { return static_cast<std::uint8_t>(setting(index)); };
  item->attributes[CATTR_LABEL] = attr(SET_CHECK_ATTR);
  item->attributes[CATTR_LABEL_FOCUSED] = attr(SET_CHECK_FOCUS_ATTR);
  item->attributes[CATTR_MARK] = attr(SET_CHECK_MARK_ATTR);
  item->attributes[CATTR_MARK_FOCUSED] = attr(SET_CHECK_FOCUS_ATTR);
  item->attributes[CATTR_MARK_PRESSED] = attr(SET_CHECK_MARK_ATTR);
  item->attributes[CATTR_HOTKEY] = attr(SET_CHECK_HOTKEY_ATTR);
  item->attributes[CATTR_BRACKETS] = attr(SET_CHECK_ATTR);
  item->attributes[CATTR_MARK_CHECKED] = attr(SET_CHECK_MARK_ATTR);
  item->attributes[CATTR_LABEL_CHECKED] = attr(SET_CHECK_ATTR);
  item->attributes[CATTR_BRACKETS_FOCUSED] = attr(SET_CHECK_ATTR);
  item->attributes[CATTR_BRACKETS_CHECKED] = attr(SET_CHECK_ATTR);
  item->attributes[CATTR_DISABLED] = attr(SET_DISABLED_ATTR);
  // Must precede the first drawing, or the item's own cells would be saved as its background.
  item_save_background(item);
  item->style_or_group = static_cast<std::int16_t>(kind == ITEM_CHECKBOX ? -1 : group);
  item->style_focused_or_mark = 3;
  item->key = static_cast<std::uint16_t>(key);
  item->state = state;
  // Any nonzero value counts as checked. The group is not cleared here, so a caller should start
  // at most one of its radio buttons as set.
  if (state != nullptr) item->checked = *state != 0 ? 1 : 0;
  item->draw = checkbox_draw;
  checkbox_draw(item);
  item_add_regions(item);
  return item;
}

}  // namespace

void checkbox_draw(ControlItem* item) {
  Window* w = item->window;
  const std::uint8_t* a = item->attributes;
  std::uint8_t label_attr = a[CATTR_LABEL], bracket_attr = a[CATTR_BRACKETS];
  std::uint8_t mark_attr = item->pressed ? a[CATTR_MARK_PRESSED] : a[CATTR_MARK];
  // Disabled wins over focused, and focused over checked; the pressed colour therefore shows only
  // on the mark of an enabled, unfocused, unchecked item.
  if (item->disabled) {
    label_attr = bracket_attr = mark_attr = a[CATTR_DISABLED];
  } else if (item->focused) {
    label_attr = a[CATTR_LABEL_FOCUSED];
    bracket_attr = a[CATTR_BRACKETS_FOCUSED];
    mark_attr = a[CATTR_MARK_FOCUSED];
  } else if (item->checked) {
    label_attr = a[CATTR_LABEL_CHECKED];
    bracket_attr = a[CATTR_BRACKETS_CHECKED];
    mark_attr = a[CATTR_MARK_CHECKED];
  }
  const bool mark_first = item->flags & CHECK_MARK_FIRST;
  const int label_length = item->width - 3;
  const int label_x = item->column + (mark_first ? 3 : 0);
  // With column 10 and width 8, mark first puts the mark at 10-12 and the label at 13-17;
  // otherwise the label takes 10-14 and the mark 15-17.
  const int mark_x = mark_first ? item->column : item->column + label_length;
  const std::uint8_t bg_ch = static_cast<std::uint8_t>(item->glyphs[GLYPH_BACKGROUND]);
  const std::uint8_t bg_attr = a[CATTR_BACKGROUND];
  hook_pointer_guard(1);
  const char* label = item->label != nullptr ? item->label : "";
  const int text_length = static_cast<int>(std::strlen(label));
  for (int i = 0; i < label_length; ++i) {
    const auto ch = static_cast<std::uint8_t>(i < text_length ? label[i] : ' ');
    // The hot-key colour overrides the focused and checked label colours, but a disabled item
    // shows none.
    const bool hot = i >= item->hotkey_start && i < item->hotkey_end && !item->disabled;
    window_put_cell(w, label_x + i, item->row, ch, hot ? a[CATTR_HOTKEY] : label_attr);
  }
  int x = mark_x;
  const std::uint16_t left = item->glyphs[GLYPH_LEFT_BRACKET];
  const std::uint16_t right = item->glyphs[GLYPH_RIGHT_BRACKET];
  // A bracket glyph of 0 is left out and what follows moves one cell left.
  if (left != 0) window_put_cell(w, x++, item->row, static_cast<std::uint8_t>(left), bracket_attr);
  const std::uint16_t mark =
      item->checked ? item->glyphs[GLYPH_MARK_SET] : item->glyphs[GLYPH_MARK_CLEAR];
  window_put_cell(w, x++, item->row, static_cast<std::uint8_t>(mark), mark_attr);
  if (right != 0)
    window_put_cell(w, x++, item->row, static_cast<std::uint8_t>(right), bracket_attr);
  // Records the cells really used, 1 to 3. With both brackets 0 it is 1, and the loop below fills
  // the other two with background.
  item->style_focused_or_mark = static_cast<std::int16_t>(x - mark_x);
  for (; x < mark_x + 3; ++x) window_put_cell(w, x, item->row, bg_ch, bg_attr);
  hook_pointer_guard(0);
}

int checkbox_handler(ControlItem* item, int message, InputEvent* event) {
  switch (message) {
    case MSG_ERASE:
    case MSG_BEFORE_MOVE:
    case MSG_DELETE:
    case MSG_DRAW:
      return item_common_message(item, message);
    case MSG_ACTIVATE:
      activate(item, event, false);
      return 0;
    case MSG_CHECKED_CHANGED:
      store_state(item);
      // An unchecked radio button only stores its state; the others in its group are left alone.
      if (item->kind == ITEM_RADIO && item->checked) clear_group(item);
      return 0;
    case MOUSE_LEFT_PRESS:
    case MOUSE_RIGHT_PRESS:
    case MOUSE_MIDDLE_PRESS:
      press(item, message, event);
      return 0;
    default:
      return 0;
  }
}

ControlItem* checkbox_add(Window* window, const char* label, int column, int row, int key,
                          int flags, std::int16_t* state) {
  begin_operation(OP_CHECKBOX_ADD);
  return add_box(window, ITEM_CHECKBOX, label, column, row, key, -1, flags, state);
}

ControlItem* radio_add(Window* window, const char* label, int column, int row, int key, int group,
                       int flags, std::int16_t* state) {
  begin_operation(OP_RADIO_ADD);
  return add_box(window, ITEM_RADIO, label, column, row, key, group, flags, state);
}
