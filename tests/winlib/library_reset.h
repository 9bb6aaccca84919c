// Puts the emulated PC, the window library and its input layer back as they
// are at load, for test fixtures that start every test afresh.
#pragma once

#include "host/pc/pc.h"
#include "winlib/input/events_internal.h"
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

inline void reset_library_and_input(const PcConfig& config) {
  pc_reset(config);
  winlib_state = LibraryState{};
  winlib_startup = StartupState{};
  winlib_settings = WINLIB_SETTING_DEFAULTS;
  hooks = HOOK_DEFAULTS;
  driver_state = DriverState{};
  mouse_state = MouseState{};
  key_queue = KeyQueue{};
  mouse_queue = MouseQueue{};
  current_event = InputEvent{};
  set_idle_hook(nullptr);
  set_help_hook(nullptr);
}
