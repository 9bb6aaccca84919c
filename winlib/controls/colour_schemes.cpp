// Colour schemes: seven attributes and a glyph that set the library's
// colour settings in one step, and the bright-background switch.
#include <cstring>

#include "winlib/controls/controls.h"

namespace {

constexpr int PREDEFINED_COUNT = 17;
constexpr ColourScheme PREDEFINED[PREDEFINED_COUNT] = {
    {{7, 7, 15, 15, 112, 112, 8, 0}},          {{1, 112, 31, 121, 113, 16, 112, 219}},
    {{2, 112, 47, 122, 114, 32, 112, 219}},    {{3, 112, 63, 123, 115, 48, 112, 219}},
    {{4, 112, 79, 124, 116, 64, 112, 219}},    {{5, 112, 95, 125, 117, 80, 112, 219}},
    {{6, 112, 111, 126, 118, 96, 112, 219}},   {{112, 112, 127, 127, 15, 7, 120, 219}},
    {{135, 7, 143, 143, 112, 112, 8, 0}},      {{9, 112, 144, 121, 121, 31, 112, 219}},
    {{10, 112, 160, 122, 122, 47, 112, 219}},  {{11, 112, 176, 123, 123, 63, 112, 219}},
    {{12, 112, 192, 124, 124, 79, 112, 219}},  {{13, 112, 208, 125, 125, 95, 112, 219}},
    {{14, 112, 224, 126, 126, 111, 112, 219}}, {{15, 112, 240, 127, 15, 15, 120, 219}},
    {{7, 7, 15, 1, 120, 112, 15, 0}},
};

// The settings that receive each slot, ended by -1.
constexpr int SLOT_SETTINGS[8][13] = {
    {45, -1},
    {6, 9, 11, 15, 20, 25, 60, 69, 72, 78, 79, 82, -1},
    {7, 16, 18, 32, 34, -1},
    {36, 67, 70, 80, 81, -1},
    {24, 65, 66, 71, 73, 83, -1},
    {12, 63, 64, -1},
    {40, 42, 68, -1},
    {44, -1},
};

}  // namespace

ColourScheme colour_schemes[SCHEME_COUNT];
int colour_scheme_count = 17;

void colour_schemes_reset() {
  std::memset(colour_schemes, 0, sizeof colour_schemes);
  std::memcpy(colour_schemes, PREDEFINED, sizeof PREDEFINED);
  colour_scheme_count = PREDEFINED_COUNT;
}

namespace {
// The table at load: the predefined schemes are in place before main runs.
const int schemes_loaded = (colour_schemes_reset(), 1);
}  // namespace

int colour_scheme_add(int a0, int a1, int a2, int a3, int a4, int a5, int a6) {
  (void)schemes_loaded;
  ColourScheme scheme{};
  const int values[7] = {a0, a1, a2, a3, a4, a5, a6};
  for (int i = 0; i < 7; ++i) scheme.slots[i] = static_cast<std::uint8_t>(values[i]);
  // A scheme added before with the same colours is applied again instead of
  // taking a new place: a program that adds its scheme at every restart
  // would otherwise fill the table and overwrite its last scheme.
  for (int index = PREDEFINED_COUNT; index < colour_scheme_count; ++index) {
    if (std::memcmp(colour_schemes[index].slots, scheme.slots, sizeof scheme.slots) == 0) {
      colour_scheme_apply(index);
      return index;
    }
  }
  const int index = colour_scheme_count < SCHEME_COUNT ? colour_scheme_count : SCHEME_COUNT - 1;
  if (colour_scheme_count < SCHEME_COUNT) ++colour_scheme_count;
  colour_schemes[index] = scheme;
  colour_scheme_apply(index);
  return index;
}

int colour_scheme_apply(int index) {
  if (index < 0 || index >= SCHEME_COUNT) return -1;
  for (int slot = 0; slot < 8; ++slot) {
    for (const int* s = SLOT_SETTINGS[slot]; *s >= 0; ++s) {
      winlib_settings.values[*s] = colour_schemes[index].slots[slot];
    }
  }
  if (index >= 8 && index <= 15) set_bright_backgrounds(0);
  return 0;
}

void set_bright_backgrounds(int flag) {
  winlib_state.blink_mode = static_cast<std::uint8_t>(flag);
  RegisterBlock r;
  r.ax = 0x1003;
  r.bx = static_cast<std::uint16_t>(flag & 0xFF);
  pc_int(0x10, r);
}
