// The 85 numbered settings and the operations on them.
#include "winlib/screen/screen.h"

constexpr WinlibSettings WINLIB_SETTING_DEFAULTS = {{
    0,   0,      1,   1,   0,   0,   112, 112, 16,    112,  // 0-9
    0,   112,    7,   1,   0,   112, 15,  16,  15,    16,   // 10-19
    112, 1,      1,   0,   7,   112, 1,   1,   0,     0,    // 20-29
    0,   0x3B00, 15,  16,  15,  16,  127, 1,   0,     0,    // 30-39
    0,   0,      0,   1,   32,  112, 24,  25,  27,    26,   // 40-49
    178, 176,    100, 1,   0,   0,   0,   0,   32767, 32,   // 50-59
    7,   -1,     126, 7,   7,   15,  15,  15,  120,   112,  // 60-69
    127, 127,    112, 127, 120, 0,   1,   0,   112,   112,  // 70-79
    127, 127,    112, 7,   0,                               // 80-84
}};

WinlibSettings winlib_settings = WINLIB_SETTING_DEFAULTS;

namespace {
bool valid_index(int index) {
  return index >= 0 && index < SETTINGS_COUNT;
}
}  // namespace

int winlib_set(int index, int value) {
  begin_operation(OP_WINLIB_SET);
  if (!valid_index(index)) {
    set_error(ERR_SETTING_INDEX);
    return -1;
  }
  int previous = winlib_settings.values[index];
  winlib_settings.values[index] = static_cast<std::int16_t>(value);
  return previous;
}

int winlib_get(int index) {
  begin_operation(OP_WINLIB_GET);
  if (!valid_index(index)) {
    set_error(ERR_SETTING_INDEX);
    return -1;
  }
  return winlib_settings.values[index];
}

// Saved copies nest: each save takes the next place, and a restore gives the
// last place back, so a dialog opened from inside another (a message box in
// the help viewer) keeps the outer copy whole. Saves without restores beyond
// the depth reuse the deepest place.
namespace {
constexpr int SAVE_DEPTH = 16;
WinlibSettings saved_copies[SAVE_DEPTH];
int saved_count = 0;
}  // namespace

const WinlibSettings* winlib_save_settings() {
  const int place = saved_count < SAVE_DEPTH ? saved_count++ : SAVE_DEPTH - 1;
  saved_copies[place] = winlib_settings;
  return &saved_copies[place];
}

int winlib_restore_settings(WinlibSettings settings) {
  winlib_settings = settings;
  if (saved_count > 0) --saved_count;
  return 0;
}
