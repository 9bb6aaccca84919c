// What the field and form files share.
#pragma once

#include "winlib/controls/controls.h"

// Checks the field (code 52): true when it may be used.
bool field_check(int op, const InputField* field);
// The value holds one character per input position (else code 44).
bool field_value_matches(const InputField* field);
// Index in the template of input position i (0-based), or -1.
int field_position_index(const InputField* field, int i);
// The mask character of input position i, or 0 without a mask.
char field_mask_char(const InputField* field, int i);
// Puts each position's blank into positions from..to-1.
void field_clear(InputField* field, int from, int to);
// Checks and converts a typed character for position i: the character to
// store, or -1 when it is refused.
int field_accept(const InputField* field, int i, int key);
// Draws the input positions (no prompt) at the cell after the prompt.
void field_draw_positions(Window* window, int column, int row, const InputField* field);
// The form entry of a field in a window's form, or null.
FormEntry* form_entry_of(Window* window, const InputField* field);
// The exit keys of the form runs (0-terminated, used in place), or null.
extern const std::uint16_t* form_exit_keys;
// The window is valid and has a form: true, else false with code 8 or 41.
bool form_check(Window* window);
// Unlinks and frees one entry of a window's form.
void form_remove_field_entry(Window* window, FormEntry* entry);
