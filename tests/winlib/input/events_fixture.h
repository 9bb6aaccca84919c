// A fresh emulated PC, window library and input layer for every event and
// scroll-bar test, with helpers to drive the keyboard and the mouse.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/pc/pc.h"
#include "tests/winlib/library_reset.h"
#include "winlib/input/events_internal.h"
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(PcConfig{}); }
  void TearDown() override { clear_input_layer(); }

  void reset(const PcConfig& config) {
    clear_input_layer();
    reset_library_and_input(config);
  }

  static void clear_input_layer() {
    if (winlib_state.bottom != nullptr) window_close_all();
    while (winlib_state.hotkeys != nullptr) {
      hotkey_remove(winlib_state.hotkeys->key, winlib_state.hotkeys->window);
    }
    if (mouse_state.present) mouse_shutdown();
  }

  // A window with a single-line border at (x, y), shown.
  static Window* bordered(int x, int y, int view_w, int view_h, int content_w, int content_h) {
    FrameTemplate frame;
    frame.style = BOX_SINGLE;
    frame.border_attr = 0x1F;
    return window_create(x, y, view_w, view_h, content_w, content_h, &frame, 0x07, 1, 1);
  }

  // The mouse, in cells (8 units each, the centre of the cell).
  static void move_to(int column, int row) { pc_mouse_move(column * 8 + 4, row * 8 + 4); }
  static void press(int button) { pc_mouse_button(button, true); }
  static void release(int button) { pc_mouse_button(button, false); }

  // The events queued by one mouse poll.
  static std::vector<InputEvent> poll_events() {
    mouse_poll();
    std::vector<InputEvent> events;
    InputEvent e;
    while (mouse_take_event(&e)) events.push_back(e);
    return events;
  }

  static std::string hex(int code) {
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", code & 0xFFFF);
    return text;
  }

  HeadlessFrontEnd front;
};

// The mouse on, over one bordered window: view at (10, 5), 20 x 6 cells, over
// a content of 30 x 12 scrolled to (3, 2); the pointer at the screen's corner.
class ScrolledWindowTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    window = bordered(10, 5, 20, 6, 30, 12);
    ASSERT_NE(window, nullptr);
    window->geometry->origin_x = 3;
    window->geometry->origin_y = 2;
    move_to(0, 0);
    ASSERT_EQ(mouse_init(), 0);
  }
  Window* window = nullptr;
};
