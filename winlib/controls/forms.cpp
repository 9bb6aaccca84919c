// The form list of a window: placing, inserting and removing fields,
// drawing the form, the editor's key table and the exit keys.
#include <cstring>

#include "winlib/controls/fields_internal.h"

// Keeps a window's form as a doubly linked list of entries, each holding a position and a pointer
// to its field, and holds the key tables shared by all windows. Placing and inserting check the
// field, the window and the fit before an entry is made, so a refused call leaves the list as it
// was. List order is the drawing order. Removing an entry, or releasing the whole list, frees the
// entry but leaves the field itself alone.
InputField* form_current_field = nullptr;
int field_insert_mode = 0;

namespace {

constexpr std::uint16_t DEFAULT_KEYS[FORM_KEY_COUNT] = {
    0x4D00, 0x4B00, 0x5000, 0x4800, 8,      0x5300, 0x5200, 0x8400, 0x7600, 0x7400,
    0x7300, 0x4F00, 0x4700, 9,      0x0F00, 0x7700, 0x7500, 13,     0,      0};

void release_entries(Window* window) {
  // The successor is read before the delete, because the entry's own link is gone afterwards. Each
  // delete is paired with a pc_near_free of the size that new_entry claimed.
  for (FormEntry* e = window->form_entries; e != nullptr;) {
    FormEntry* next = e->next;
    delete e;
    pc_near_free(sizeof(FormEntry));
    e = next;
  }
  window->form_entries = nullptr;
}

FormEntry* new_entry(int column, int row, InputField* field) {
  if (!pc_near_alloc(sizeof(FormEntry))) {
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }
  auto* e = new FormEntry{};
  e->column = static_cast<std::int16_t>(column);
  e->row = static_cast<std::int16_t>(row);
  e->field = field;
  // The release routine is hooked up here, so it is in place as soon as the first entry of any
  // form exists.
  window_release_form_entries = release_entries;
  return e;
}

// The prompt and the positions fit the content at (column, row).
bool fits(const Window* window, int column, int row, const InputField* field) {
  // Prompt and template stand side by side on one row. At column 10, a prompt of 6 and a template
  // of 20 characters need 36 columns: a content width of 36 is enough, 35 is refused.
  const int need =
      column + static_cast<int>(std::strlen(field->prompt) + std::strlen(field->templ));
  if (column < 0 || need > window->geometry->content_w || row < 0 ||
      row >= window->geometry->content_h) {
    set_error(ERR_FIELD_WIDTH);
    return false;
  }
  return true;
}

}  // namespace

// Indexed by command number minus CMD_RIGHT. The values and their order must stay equal to
// DEFAULT_KEYS, which form_reset_keys copies over the whole table.
std::uint16_t form_keys[FORM_KEY_COUNT] = {0x4D00, 0x4B00, 0x5000, 0x4800, 8,      0x5300, 0x5200,
                                           0x8400, 0x7600, 0x7400, 0x7300, 0x4F00, 0x4700, 9,
                                           0x0F00, 0x7700, 0x7500, 13,     0,      0};
const std::uint16_t* form_exit_keys = nullptr;

namespace {
// The library's own copy of the exit keys: the caller's list may be a local
// array that is gone before the form runs.
std::uint16_t exit_keys_copy[102];
}  // namespace

void form_reset_keys() {
  std::memcpy(form_keys, DEFAULT_KEYS, sizeof form_keys);
}

// Compares field pointers, not contents. If a field is listed twice, the entry nearer the head is
// the one found.
FormEntry* form_entry_of(Window* window, const InputField* field) {
  for (FormEntry* e = window->form_entries; e != nullptr; e = e->next) {
    if (e->field == field) return e;
  }
  return nullptr;
}

int form_place_field(Window* window, int column, int row, InputField* field) {
  if (!field_check(OP_FORM_PLACE_FIELD, field)) return -1;
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  if (!field_value_matches(field) || !fits(window, column, row, field)) return -1;
  FormEntry* e = new_entry(column, row, field);
  if (e == nullptr) return -1;
  FormEntry* last = window->form_entries;
  while (last != nullptr && last->next != nullptr) last = last->next;
  // Null when the form was empty; the new entry then becomes the head of the list.
  e->previous = last;
  if (last != nullptr) {
    last->next = e;
  } else {
    window->form_entries = e;
  }
  return 0;
}

int form_insert_field(Window* window, int column, int row, InputField* field, InputField* after) {
  if (!field_check(OP_FORM_INSERT_FIELD, field)) return -1;
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  if (!field_value_matches(field)) return -1;
  FormEntry* other = form_entry_of(window, after);
  if (after == nullptr || other == nullptr) {
    set_error(ERR_FIELD_NOT_IN_FORM);
    return -1;
  }
  if (!fits(window, column, row, field)) return -1;
  FormEntry* e = new_entry(column, row, field);
  if (e == nullptr) return -1;
  e->previous = other;
  // The new entry takes over the old successor before other->next is overwritten; in the other
  // order the rest of the list would be lost.
  e->next = other->next;
  if (other->next != nullptr) other->next->previous = e;
  other->next = e;
  return 0;
}

int form_remove_field(Window* window, InputField* field) {
  if (!field_check(OP_FORM_REMOVE_FIELD, field)) return -1;
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  FormEntry* e = form_entry_of(window, field);
  if (e == nullptr) {
    set_error(ERR_FIELD_NOT_IN_FORM);
    return -1;
  }
  form_remove_field_entry(window, e);
  return 0;
}

// Unlinks without any check, so the entry must belong to this window's list. An entry without a
// predecessor is the head, and then the window's own pointer moves on.
void form_remove_field_entry(Window* window, FormEntry* e) {
  if (e->previous != nullptr) {
    e->previous->next = e->next;
  } else {
    window->form_entries = e->next;
  }
  if (e->next != nullptr) e->next->previous = e->previous;
  delete e;
  pc_near_free(sizeof(FormEntry));
}

bool form_check(Window* window) {
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return false;
  }
  if (window->form_entries == nullptr) {
    set_error(ERR_NO_FORM);
    return false;
  }
  return true;
}

int form_draw(Window* window, InputField* field) {
  begin_operation(OP_FORM_DRAW);
  if (!form_check(window)) return -1;
  for (FormEntry* e = window->form_entries; e != nullptr; e = e->next) {
    // A null field draws the whole form. A field that is not in the form draws nothing, and the
    // call still returns 0.
    if (field == nullptr || e->field == field)
      form_draw_field_at(window, e->column, e->row, e->field);
  }
  // Named again because fields were drawn in between; form drawing is thus the last operation
  // begun here before the return.
  begin_operation(OP_FORM_DRAW);
  return 0;
}

int form_set_key(int command, int key) {
  begin_operation(OP_FORM_SET_KEY);
  if (command < CMD_RIGHT || command >= CMD_RIGHT + FORM_KEY_COUNT) {
    set_error(ERR_UNKNOWN_COMMAND);
    return -1;
  }
  form_keys[command - CMD_RIGHT] = static_cast<std::uint16_t>(key);
  return 0;
}

int form_set_exit_keys(const std::uint16_t* keys) {
  begin_operation(OP_FORM_SET_EXIT_KEYS);
  if (keys != nullptr) {
    int n = 0;
    while (keys[n] != 0) {
      // The list is measured before anything is copied, so one that is too long leaves the earlier
      // exit keys in force. 101 keys pass and, with the closing zero, fill the 102 places of the
      // copy; a 102nd key is refused.
      if (++n > 101) {
        set_error(ERR_EXIT_LIST_TOO_LONG);
        return -1;
      }
    }
  }
  if (keys == nullptr) {
    form_exit_keys = nullptr;
    return 0;
  }
  int n = 0;
  while (keys[n] != 0) {
    exit_keys_copy[n] = keys[n];
    ++n;
  }
  exit_keys_copy[n] = 0;
  form_exit_keys = exit_keys_copy;
  return 0;
}
