// Shutdown: the screen, video mode and cursor put back as start-up found them.
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

// Does nothing unless winlib_start has completed, so a second call is harmless. The video mode
// goes back before the screen contents and cursor, because a BIOS mode set clears the screen and
// homes the cursor.
void winlib_shutdown() {
  StartupState& s = winlib_startup;
  if (!s.started) return;
  // Screen output switched off would swallow the restored screen.
  driver_state.suspend = 0;
  winlib_state.updates_on = 1;
  drv_cursor(CUR_BLINK_OFF);
  drv_set_mode(MODE_DIRECT, winlib_state.screen.seg, 0);
  winlib_state.graphics = 0;

  if (s.current_bios_mode != s.initial_bios_mode) {
    pc_int_call(0x10, s.initial_bios_mode);
    s.current_bios_mode = s.initial_bios_mode;
  }

  if (!far_is_null(s.video_state)) {
    RegisterBlock r;
    r.ax = 0x1C02;
    r.cx = 7;
    r.es = s.video_state.seg;
    r.bx = s.video_state.off;
    pc_int(0x10, r);
    // Freed only once the BIOS has read the state back from it.
    far_free(s.video_state);
    s.video_state = FarPtr{};
    s.video_state_size = 0;
  } else {
    s.started = 0;
    if (hooks.set_mode != nullptr) hook_set_mode(s.initial_columns, s.initial_rows);
  }

  // The size comes from the initial dimensions, which also sized the saved copy, not from the
  // library's current ones: 80 by 25 gives 2000 cells.
  unsigned cells = unsigned{s.initial_columns} * s.initial_rows;
  if (!far_is_null(s.saved_screen)) {
    hook_copy_cells(winlib_state.screen, s.saved_screen, static_cast<std::uint16_t>(cells));
    far_free(s.saved_screen);
    s.saved_screen = FarPtr{};
  } else {
    fill_cells(winlib_state.screen, static_cast<int>(cells), ' ', 0x07);
  }

  pc_int_call(0x10, 0x0200, 0, 0, reg_word(s.initial_cursor_row, s.initial_cursor_col));
  pc_int_call(0x10, 0x0100, 0, reg_word(s.initial_cursor_start, s.initial_cursor_end));

  far_free(s.composition);
  s.composition = FarPtr{};

  winlib_state.cursor_window = nullptr;
  winlib_state.top = nullptr;
  winlib_state.bottom = nullptr;
  s.started = 0;
  // With probed cleared, the next winlib_start runs probe_screen again and records a new initial
  // mode, cursor and screen copy.
  s.probed = 0;
}
