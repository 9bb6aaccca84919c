// The characters a field position accepts: picture masks and types; and the
// drawing of fields.
#include <cctype>
#include <cstring>

#include "winlib/controls/fields_internal.h"

namespace {

// Decides which typed characters an input position takes, and paints a field into a window.
// field_accept first drops keys outside 32 to 255, then asks the mask character of the position;
// the field's type bits count only where there is no mask. Both ways give back the character to
// store, perhaps converted, or -1 for a refusal. Drawing walks the template: a '_' takes the next
// character of the value, anything else is shown as it stands.
bool letter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool digit(int c) {
  return c >= '0' && c <= '9';
}
int upper(int c) {
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}
int lower(int c) {
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

int by_mask(char mask, int c) {
  switch (mask) {
    case 'A':
      return letter(c) ? c : -1;
    case '9':
      return digit(c) ? c : -1;
    case 'Y':
      return (upper(c) == 'Y' || upper(c) == 'N') ? c : -1;
    case 'N':
      return (letter(c) || digit(c) || c == ' ') ? c : -1;
    case '#':
      return (digit(c) || c == ' ' || c == '+' || c == '-') ? c : -1;
    case '!':
      return upper(c);
    case '&':
      return letter(c) ? upper(c) : -1;
    case 'L':
      return letter(c) ? lower(c) : -1;
    case 'l':
      return lower(c);
    case 'U':
      return letter(c) ? upper(c) : -1;
    case 'u':
      return upper(c);
    case '*':
      return c == ' ' ? '*' : c;
    case '.':
      return (digit(c) || c == ' ' || c == '+' || c == '-' || c == '.') ? c : -1;
    default:
      return c;  // X, _ and any other mask character
  }
}

// The printable bit decides alone; the other bits add up. With letters and digits set, 'a' and '7'
// pass and '-' gives -1. Type 0, or the setting switched off, lets every character through.
int by_type(std::uint8_t type, int c) {
  if (setting(SET_FIELD_CHECK_TYPE) == 0 || type == 0) return c;
  if (type & TYPE_PRINTABLE) return (c >= 32 && c <= 126) ? c : -1;
  if ((type & TYPE_LETTERS) && letter(c)) return c;
  if ((type & TYPE_DIGITS) && digit(c)) return c;
  if ((type & TYPE_BLANK) && c == ' ') return c;
  if ((type & TYPE_SIGNS) && (c == '+' || c == '-')) return c;
  if ((type & TYPE_POINT) && c == '.') return c;
  return -1;
}

}  // namespace

int field_accept(const InputField* field, int i, int key) {
  // Control characters never go into a value: they would show as glyphs and
  // come back to the caller as part of the text.
  if (key < 32 || key > 255) return -1;
  const char m = field_mask_char(field, i);
  return m != 0 ? by_mask(m, key) : by_type(field->type, key);
}

void field_draw_positions(Window* window, int column, int row, const InputField* field) {
  const int x0 = column + static_cast<int>(std::strlen(field->prompt));
  int v = 0;
  const int value_length = static_cast<int>(std::strlen(field->value));
  hook_pointer_guard(1);
  // t counts template cells and v counts input positions, so they drift apart at each literal.
  // With "__/__" and the value "1225", the '/' is drawn at t = 2 and value[2] lands at t = 3. A
  // value that is too short shows spaces.
  for (int t = 0; field->templ[t] != '\0'; ++t) {
    std::uint8_t ch = static_cast<std::uint8_t>(field->templ[t]);
    if (ch == '_') {
      const char value_ch = v < value_length ? field->value[v] : ' ';
      ++v;
      ch = field->echo == 0
               ? ' '
               : (field->echo == 1 ? static_cast<std::uint8_t>(value_ch) : field->echo);
    }
    window_put_cell(window, x0 + t, row, ch, field->input_attr);
  }
  hook_pointer_guard(0);
}

int form_draw_field_at(Window* window, int column, int row, InputField* field) {
  begin_operation(OP_FORM_DRAW_FIELD_AT);
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  if (!field_check(OP_FORM_DRAW_FIELD_AT, field)) return -1;
  hook_pointer_guard(1);
  for (int i = 0; field->prompt[i] != '\0'; ++i) {
    window_put_cell(window, column + i, row, static_cast<std::uint8_t>(field->prompt[i]),
                    field->prompt_attr);
  }
  hook_pointer_guard(0);
  field_draw_positions(window, column, row, field);
  return 0;
}
