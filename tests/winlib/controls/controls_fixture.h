// A fresh emulated PC and window library for every controls test, with a
// plain window and helpers for keys, the mouse and the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/pc/pc.h"
#include "tests/winlib/library_reset.h"
#include "winlib/controls/controls.h"
#include "winlib/input/events_internal.h"

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear();
    reset_library_and_input(PcConfig{});
    colour_schemes_reset();
    form_reset_keys();
    form_set_exit_keys(nullptr);
    field_insert_mode = 0;
    front.set_idle_limit(2000);
  }
  void TearDown() override { clear(); }

  static void clear() {
    if (winlib_state.bottom != nullptr) window_close_all();
    if (mouse_state.present) mouse_shutdown();
  }

  // A window without a border at screen (x, y), content equal to the view,
  // attribute 1Eh, shown.
  static Window* plain(int x, int y, int width, int height) {
    return window_create(x, y, width, height, width, height, nullptr, 0x1E, 1, 1);
  }

  // Mouse on, pointer at the top-left cell.
  static void mouse_on() {
    pc_mouse_move(0, 0);
    ASSERT_EQ(mouse_init(), 0);
  }

  // Every code the event stream gives up to (and without) the end key.
  // The end key follows the script's last action, or is queued at once when
  // the script is done.
  std::vector<int> codes_until(int end_key) {
    std::vector<int> codes;
    if (front.actions_left() > 0) {
      front.idle(10).key(static_cast<std::uint16_t>(end_key));
    } else {
      key_queue_append(end_key);
    }
    InputEvent e;
    for (;;) {
      const int code = next_event(&e);
      if (code == end_key) break;
      codes.push_back(code);
    }
    return codes;
  }
  // The keys among them (mouse codes left out).
  std::vector<int> keys_until(int end_key) {
    std::vector<int> keys;
    for (int code : codes_until(end_key)) {
      if (!is_mouse_code(code)) keys.push_back(code);
    }
    return keys;
  }

  std::string text(int column, int row, int length) const {
    return front.row_text(row).substr(static_cast<std::size_t>(column),
                                      static_cast<std::size_t>(length));
  }
  int ch(int column, int row) const { return front.cell_at(column, row) & 0xFF; }
  int attr(int column, int row) const { return front.attr_at(column, row); }

  static std::string hex(int code) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04Xh", code & 0xFFFF);
    return buffer;
  }

  // A click at a screen cell, with time for the library to answer each step.
  void click_at(int column, int row) {
    front.mouse_move_to_cell(column, row).idle(3).mouse_press(0).idle(10).mouse_release(0).idle(3);
  }

  HeadlessFrontEnd front;
};
