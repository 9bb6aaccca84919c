// Input fields: creation, destruction, properties and values.
#include <cstring>

#include "winlib/controls/fields_internal.h"

namespace {

// Keeps the field records: it creates and destroys them, sets their properties and moves values in
// and out. The setters and getters go through field_check first, which starts the operation and
// looks the pointer up in the list of live fields, so a destroyed field is refused without being
// read. A value holds one character per '_' of the template; the literals stay in the template.
// The record owns its texts, and each is booked with pc_near_alloc before it is allocated.
char* copy_text(const char* text, bool* failed) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  if (!pc_near_alloc(size)) {
    *failed = true;
    return nullptr;
  }
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

// The size to give back is worked out from the text itself, so a text must keep the length it was
// booked with. Null is accepted, and the pointer is cleared afterwards.
void free_text(char*& text) {
  if (text == nullptr) return;
  pc_near_free(std::strlen(text) + 1);
  delete[] text;
  text = nullptr;
}

int count_positions(const char* templ) {
  int n = 0;
  for (const char* p = templ; p != nullptr && *p != '\0'; ++p) n += *p == '_';
  return n;
}

// Also takes a half-built field from field_create, since texts that are still null are skipped.
void free_field(InputField* field) {
  free_text(field->prompt);
  free_text(field->templ);
  free_text(field->mask);
  free_text(field->value);
  free_text(field->help_topic);
  delete field;
  pc_near_free(sizeof(InputField));
}

}  // namespace

bool field_check(int op, const InputField* field) {
  begin_operation(op);
  if (field == nullptr || !handle_list_contains(HANDLE_LIST_FIELDS, field)) {
    set_error(ERR_NOT_FIELD);
    return false;
  }
  return true;
}

// Unlike field_check, this leaves the current operation and the error code alone, so it can be
// asked in the middle of a run.
int field_is_valid(const InputField* field) {
  return field != nullptr && handle_list_contains(HANDLE_LIST_FIELDS, field);
}

int field_length(const InputField* field) {
  return count_positions(field->templ);
}

bool field_value_matches(const InputField* field) {
  if (field->value != nullptr &&
      static_cast<int>(std::strlen(field->value)) == count_positions(field->templ)) {
    return true;
  }
  set_error(ERR_VALUE_LENGTH);
  return false;
}

// n advances only on a '_'. In "(__) _" position 2 is at index 5; a position past the last gives
// -1.
int field_position_index(const InputField* field, int i) {
  int n = 0;
  for (int t = 0; field->templ[t] != '\0'; ++t) {
    if (field->templ[t] == '_' && n++ == i) return t;
  }
  return -1;
}

char field_mask_char(const InputField* field, int i) {
  if (field->mask == nullptr) return 0;
  const int t = field_position_index(field, i);
  // The mask is as long as the template, so one index serves both. Mask characters under literals
  // are not used.
  return t >= 0 ? field->mask[t] : 0;
}

// What an empty position holds: the mask decides first, then the fill character, then the type.
// Under a mask the fill character has no effect.
char field_blank(const InputField* field, int i) {
  const char m = field_mask_char(field, i);
  if (m != 0) {
    switch (m) {
      case 'A':
      case '&':
      case 'U':
        return 'A';
      case '9':
        return '0';
      case 'Y':
        return 'N';
      case 'L':
        return 'a';
      case '*':
        return '*';
      default:
        return ' ';
    }
  }
  if (field->fill != 0) return static_cast<char>(field->fill);
  const std::uint8_t type = field->type;
  // A type that allows spaces is blanked with one, even if it also allows digits; digits without
  // spaces give '0'.
  if (type == 0 || (type & (TYPE_PRINTABLE | TYPE_BLANK))) return ' ';
  if (type & TYPE_DIGITS) return '0';
  if (type & TYPE_LETTERS) return 'A';
  return ' ';
}

void field_clear(InputField* field, int from, int to) {
  for (int i = from; i < to && field->value[i] != '\0'; ++i)
    field->value[i] = field_blank(field, i);
}

InputField* field_create(const char* prompt, const char* templ) {
  begin_operation(OP_FIELD_CREATE);
  const int n = count_positions(templ);
  // A null template counts as 0 positions and ends here too, before anything is booked.
  if (n == 0) return nullptr;
  if (!pc_near_alloc(sizeof(InputField))) {
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }
  auto* field = new InputField{};
  bool failed = false;
  field->prompt = copy_text(prompt != nullptr ? prompt : "", &failed);
  field->templ = copy_text(templ, &failed);
  if (!failed && pc_near_alloc(static_cast<std::size_t>(n) + 1)) {
    field->value = new char[static_cast<std::size_t>(n) + 1];
    // Gives the value its full length. Without it field_clear, which stops at a NUL, would run
    // over uninitialised memory.
    std::memset(field->value, ' ', static_cast<std::size_t>(n));
    field->value[n] = '\0';
  } else {
    failed = true;
  }
  // A failed copy skips the list, so free_field has no entry to take back.
  if (failed || !handle_list_add(HANDLE_LIST_FIELDS, field)) {
    free_field(field);
    begin_operation(OP_FIELD_CREATE);
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }
  field->echo = 1;
  field->type = static_cast<std::uint8_t>(setting(SET_FIELD_TYPE));
  field->hold_at_end = static_cast<std::uint8_t>(setting(SET_FIELD_STAY_AT_END));
  field->prompt_attr = static_cast<std::uint8_t>(setting(SET_FIELD_PROMPT_ATTR));
  field->input_attr = static_cast<std::uint8_t>(setting(SET_FIELD_INPUT_ATTR));
  // Comes after the type is set, because the blanks depend on it.
  field_clear(field, 0, n);
  return field;
}

int field_destroy(InputField* field) {
  if (!field_check(OP_FIELD_DESTROY, field)) return -1;
  // From here on field_is_valid says no, which tells a field_edit or form_run still in progress
  // that the field is gone.
  handle_list_remove(HANDLE_LIST_FIELDS, field);
  if (form_current_field == field) form_current_field = nullptr;
  // A form must not keep an entry for a field that is gone: a later run or
  // drawing would use the freed record.
  for (Window* w = winlib_state.bottom; w != nullptr; w = w->above) {
    while (form_entry_of(w, field) != nullptr) form_remove_field_entry(w, form_entry_of(w, field));
  }
  free_field(field);
  return 0;
}

int field_set_procedures(InputField* field, FieldProcedure enter, FieldProcedure leave) {
  if (!field_check(OP_FIELD_SET_PROCEDURES, field) || !field_value_matches(field)) return -1;
  field->enter = enter;
  field->leave = leave;
  return 0;
}

int field_set_colours(InputField* field, int prompt_attr, int input_attr) {
  if (!field_check(OP_FIELD_SET_COLOURS, field) || !field_value_matches(field)) return -1;
  field->prompt_attr = static_cast<std::uint8_t>(prompt_attr);
  field->input_attr = static_cast<std::uint8_t>(input_attr);
  return 0;
}

// 0 draws spaces and hides the cursor, 1 shows the value, and any other code is drawn in place of
// each character.
int field_set_echo(InputField* field, int echo) {
  if (!field_check(OP_FIELD_SET_ECHO, field)) return -1;
  field->echo = static_cast<std::uint8_t>(echo);
  return 0;
}

int field_set_fill(InputField* field, int ch) {
  if (!field_check(OP_FIELD_SET_FILL, field)) return -1;
  field->fill = static_cast<std::uint8_t>(ch);
  const int n = field_length(field);
  // Every position is refilled, so text already typed is lost.
  for (int i = 0; i < n && field->value[i] != '\0'; ++i) field->value[i] = field_blank(field, i);
  return 0;
}

int field_set_protected(InputField* field, int flag) {
  if (!field_check(OP_FIELD_SET_PROTECTED, field)) return -1;
  if (flag != 0 && flag != 1) {
    set_error(ERR_PROTECT_VALUE);
    return -1;
  }
  field->protect = static_cast<std::uint8_t>(flag);
  return 0;
}

int field_set_type(InputField* field, int type) {
  if (!field_check(OP_FIELD_SET_TYPE, field)) return -1;
  field->type = static_cast<std::uint8_t>(type);
  field_clear(field, 0, field_length(field));
  return 0;
}

// Keeps the value, where field_set_type blanks it. Text already there may not fit the new type,
// which counts for keys typed later.
int field_set_type_only(InputField* field, int type) {
  if (!field_check(OP_FIELD_SET_TYPE, field)) return -1;
  field->type = static_cast<std::uint8_t>(type);
  return 0;
}

int field_set_hold_at_end(InputField* field, int flag) {
  if (!field_check(OP_FIELD_SET_HOLD_AT_END, field)) return -1;
  field->hold_at_end = static_cast<std::uint8_t>(flag);
  return 0;
}

int field_set_filter(InputField* field, FieldFilter filter, int mode) {
  if (!field_check(OP_FIELD_SET_FILTER, field)) return -1;
  field->filter = filter;
  field->filter_mode = static_cast<std::uint8_t>(mode);
  return 0;
}

int field_set_mask(InputField* field, const char* mask) {
  if (!field_check(OP_FIELD_SET_MASK, field)) return -1;
  if (mask != nullptr && std::strlen(mask) != std::strlen(field->templ)) {
    set_error(ERR_MASK_LENGTH);
    return -1;
  }
  bool failed = false;
  // The copy is made before the old mask is freed, so running out of memory leaves the field as it
  // was. A null mask gives a null copy and removes the mask.
  char* copy = copy_text(mask, &failed);
  if (failed) {
    set_error(ERR_NEAR_MEMORY);
    return -1;
  }
  free_text(field->mask);
  field->mask = copy;
  // The blanks follow the mask, so the value starts afresh.
  field_clear(field, 0, field_length(field));
  return 0;
}

// Returns the previous flag, not 0, so a caller can put it back later.
int field_set_clear_on_first_key(InputField* field, int flag) {
  if (!field_check(OP_FIELD_SET_CLEAR_FIRST, field)) return -1;
  const int previous = field->clear_on_first_key;
  field->clear_on_first_key = static_cast<std::uint8_t>(flag);
  return previous;
}

int field_set_cursor_start(InputField* field, int mode, int n) {
  if (!field_check(OP_FIELD_SET_CURSOR_START, field)) return -1;
  // The low byte carries the character or the number of positions to skip, and start_cursor takes
  // it apart again. Only 8 bits fit: 259 becomes 3. Other modes ignore n.
  if (mode == CURSOR_BEFORE_CHAR || mode == CURSOR_SKIP) mode |= n & 0xFF;
  field->cursor_start = static_cast<std::uint16_t>(mode);
  return 0;
}

// Returns the full length even when the buffer is too small: "printing" with size 5 stores "prin"
// and returns 8. A null buffer just asks for the length.
int field_get_help_topic(InputField* field, char* buffer, int size) {
  if (!field_check(OP_FIELD_GET_HELP_TOPIC, field)) return -1;
  if (field->help_topic == nullptr) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
  }
  const int length = static_cast<int>(std::strlen(field->help_topic));
  if (buffer != nullptr && size > 0) {
    const int n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, field->help_topic, static_cast<std::size_t>(n));
    buffer[n] = '\0';
  }
  return length;
}

int field_set_help_topic(InputField* field, const char* name) {
  if (!field_check(OP_FIELD_SET_HELP_TOPIC, field) || !field_value_matches(field)) return -1;
  bool failed = false;
  char* copy = copy_text(name, &failed);
  if (failed) {
    set_error(ERR_NEAR_MEMORY);
    return -1;
  }
  free_text(field->help_topic);
  field->help_topic = copy;
  return 0;
}

int field_get_value(InputField* field, char* buffer, int size) {
  if (!field_check(OP_FIELD_GET_VALUE, field)) return -1;
  const int length = static_cast<int>(std::strlen(field->value));
  if (buffer != nullptr && size > 0) {
    const int n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, field->value, static_cast<std::size_t>(n));
    buffer[n] = '\0';
  }
  return length;
}

// Weaves the value into the template: "__/__" with "1225" gives "12/25". The result is 6, as it
// counts the closing NUL, unlike the other getters. The length check matters because v moves on at
// each '_' without looking for the end of the value.
int field_get_formatted(InputField* field, char* buffer, int size) {
  if (!field_check(OP_FIELD_GET_FORMATTED, field) || !field_value_matches(field)) return -1;
  const int length = static_cast<int>(std::strlen(field->templ));
  int v = 0;
  for (int t = 0; t < length && buffer != nullptr && t < size - 1; ++t) {
    buffer[t] = field->templ[t] == '_' ? field->value[v++] : field->templ[t];
  }
  if (buffer != nullptr && size > 0) buffer[length < size - 1 ? length : size - 1] = '\0';
  return length + 1;
}

// Only trailing spaces are cut; blanks such as '0' or '*' stay, and so does the stored value.
int field_get_trimmed(InputField* field, char* buffer, int size) {
  if (!field_check(OP_FIELD_GET_TRIMMED, field)) return -1;
  int length = static_cast<int>(std::strlen(field->value));
  while (length > 0 && field->value[length - 1] == ' ') --length;
  if (buffer != nullptr && size > 0) {
    const int n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, field->value, static_cast<std::size_t>(n));
    buffer[n] = '\0';
  }
  return length;
}

// Longer text is cut and shorter text is filled with blanks: "ab" in five plain positions becomes
// "ab" and three spaces, and 2 is returned. Null blanks the whole value. Characters are stored as
// given, without asking field_accept.
int field_set_value(InputField* field, const char* text) {
  if (!field_check(OP_FIELD_SET_VALUE, field)) return -1;
  const int n = field_length(field);
  const int given = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
  const int taken = given < n ? given : n;
  if (taken > 0) std::memcpy(field->value, text, static_cast<std::size_t>(taken));
  for (int i = taken; i < n; ++i) field->value[i] = field_blank(field, i);
  field->value[n] = '\0';
  return taken;
}
