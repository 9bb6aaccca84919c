// A fresh emulated PC with the headless front end, and the window library's
// state as at load.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/pc/pc.h"
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

// Thrown by the exit routine the fixture installs, in place of ending the
// test program.
struct LibraryExit {
  std::string message;
  int status;
};

inline void throw_library_exit(const char* message, int status) {
  throw LibraryExit{message, status};
}

inline void reset_library_state() {
  winlib_state = LibraryState{};
  winlib_startup = StartupState{};
  winlib_settings = WINLIB_SETTING_DEFAULTS;
  hooks = HOOK_DEFAULTS;
  driver_state = DriverState{};
  mouse_state = MouseState{};
  winlib_exit_routine = throw_library_exit;
}

class StateFixture : public ::testing::Test {
 protected:
  void SetUp() override { reset_with(PcConfig{}); }

  void reset_with(const PcConfig& config) {
    pc_reset(config);
    reset_library_state();
  }

  // Writes text with an attribute into the colour text screen at (col, row).
  static void poke_text(int col, int row, const std::string& text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      auto off = static_cast<std::uint16_t>(2 * (row * 80 + col + static_cast<int>(i)));
      pc_poke16(far_ptr(SEG_COLOUR, off), make_cell(static_cast<std::uint8_t>(text[i]), attr));
    }
  }

  static RegisterBlock bios(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                            std::uint16_t dx = 0) {
    return pc_int_call(0x10, ax, bx, cx, dx);
  }

  HeadlessFrontEnd front;
};
