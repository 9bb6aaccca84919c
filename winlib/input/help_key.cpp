// The help key: F1 (setting 31) hands the help topic of a field or a menu
// item to the program's help hook.
#include "winlib/input/events_internal.h"

namespace {

HelpHook help_hook = nullptr;

// Both sides are cut to 16 bits, so a code that arrives sign-extended still matches.
bool is_help_key(int key) {
  return static_cast<std::uint16_t>(key) == static_cast<std::uint16_t>(setting(SET_HELP_KEY));
}

RegisterBlock bios_video(std::uint16_t ax, std::uint16_t dx = 0) {
  RegisterBlock r;
  r.ax = ax;
  r.bx = 0;  // page 0
  r.dx = dx;
  pc_int(0x10, r);
  return r;
}

void place_hardware_cursor(int column, int row) {
  if (winlib_state.graphics) {
    drv_cursor(CUR_SET_POS, static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row));
    return;
  }
  // BIOS function 02h takes the row in DH and the column in DL.
  bios_video(0x0200, reg_word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)));
}

}  // namespace

void set_help_hook(HelpHook hook) {
  help_hook = hook;
}

// The result tells only whether the key matched: 1 comes back even when no hook is set.
int help_key_field(int key, const char* help_topic) {
  if (!is_help_key(key)) return 0;
  if (help_hook != nullptr) help_hook(help_topic);
  return 1;
}

int help_key_item(int key, Window* window, int item_x, int item_y, const char* help_topic) {
  if (!is_help_key(key)) return 0;
  if (help_hook == nullptr) return 1;
  // The flag is put back also when the hook leaves by an exception (a
  // restart point).
  struct RestoreFlag {
    // The old value goes back rather than 0, so a nested call leaves the outer call's flag set.
    std::int16_t& flag;
    std::int16_t saved;
    ~RestoreFlag() { flag = saved; }
  } restore{winlib_state.module_words[WORD_HELP_ACTIVE],
            winlib_state.module_words[WORD_HELP_ACTIVE]};
  restore.flag = 1;
  if (window_is_valid(window)) {
    ViewGeometry* g = window->geometry;
    // An item place outside the content leaves the window's cursor where it was; the hardware
    // cursor is still placed from it.
    if (item_x >= 0 && item_y >= 0 && item_x < g->content_w && item_y < g->content_h) {
      g->cursor_x = static_cast<std::uint16_t>(item_x);
      g->cursor_y = static_cast<std::uint16_t>(item_y);
    }
    // Turns a content cell into a screen cell: with the view at column 10, the cursor at 5 and the
    // origin at 2, the result is 13.
    place_hardware_cursor(g->x + g->cursor_x - g->origin_x, g->y + g->cursor_y - g->origin_y);
  }
  help_hook(help_topic);
  return 1;
}

int help_state(int* column, int* row) {
  int c = 0, r = 0;
  if (winlib_state.graphics) {
    // The place comes packed with the row in the high byte: 0510h is row 5, column 16.
    const int pos = drv_cursor(CUR_GET_POS);
    c = pos & 0xFF;
    r = (pos >> 8) & 0xFF;
  } else {
    const RegisterBlock regs = bios_video(0x0300);
    c = reg_lo(regs.dx);
    r = reg_hi(regs.dx);
  }
  if (column != nullptr) *column = c;
  if (row != nullptr) *row = r;
  // Running help outranks the cursor's state, so a hook called from help_key_item gets 2 here.
  if (winlib_state.module_words[WORD_HELP_ACTIVE]) return 2;
  return winlib_state.cursor_shown ? 1 : 0;
}
