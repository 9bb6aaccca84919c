// Windows on the emulated screen: the library state as at load, a listener in
// hook slot 2 that records events and can veto, a counter in hook slot 9, and
// helpers that read the screen back.
#pragma once

#include <string>
#include <vector>

#include "state_fixture.h"

struct WindowEvent {
  Window* window;
  int op, phase, a, b, c, d;
};

struct SlotRecorder {
  std::vector<WindowEvent> events;
  int veto_op = 0;  // the op whose phase 1 is refused
  int veto_value = -1;
  std::vector<std::pair<Window*, int>> cursor_notes;  // hook slot 1
  int copy_calls = 0;                                 // hook slot 9
  int full_screen_copies = 0;                         // of them, whole-screen writes
};
inline SlotRecorder recorder;

inline int recording_change(Window* w, int op, int phase, int a, int b, int c, int d) {
  recorder.events.push_back({w, op, phase, a, b, c, d});
  if (phase == WEV_BEFORE && op == recorder.veto_op) return recorder.veto_value;
  return hook_default_change(w, op, phase, a, b, c, d);
}
inline int recording_notify(Window* w, int what) {
  recorder.cursor_notes.emplace_back(w, what);
  return 0;
}
inline void counting_copy(FarPtr dst, FarPtr src, std::uint16_t count) {
  ++recorder.copy_calls;
  if (dst.seg == winlib_state.screen.seg && count == winlib_state.columns * winlib_state.rows) {
    ++recorder.full_screen_copies;
  }
  drv_copy_cells(dst, src, count);
}

class WindowFixture : public StateFixture {
 protected:
  void SetUp() override {
    StateFixture::SetUp();
    recorder = SlotRecorder{};
  }
  void TearDown() override {
    window_close_all();
    recorder = SlotRecorder{};
  }

  // Hook slots 1, 2 and 9 through the recorder.
  static void record_slots() {
    hooks.change = recording_change;
    hooks.notify = recording_notify;
    hooks.copy_cells = counting_copy;
  }
  static void clear_counts() {
    recorder.events.clear();
    recorder.cursor_notes.clear();
    recorder.copy_calls = 0;
    recorder.full_screen_copies = 0;
  }

  // A window with the given frame: x, y, view and content equal.
  static Window* make(int x, int y, int w, int h, const FrameTemplate* frame, int attr = 0x1F) {
    return window_create(x, y, w, h, w, h, frame, attr, 1, 1);
  }
  static FrameTemplate single_border(std::uint8_t attr = 0x1E) {
    FrameTemplate f;
    f.style = BOX_SINGLE;
    f.border_attr = attr;
    return f;
  }
  static FrameTemplate with_shadow(FrameTemplate f, std::uint8_t sides = SHADOW_BELOW_RIGHT,
                                   std::uint8_t attr = 0x08) {
    f.shadow_sides = sides;
    f.shadow_attr = attr;
    return f;
  }

  std::string text(int col, int row, int n) const { return front.row_text(row).substr(col, n); }
  char ch(int col, int row) const { return static_cast<char>(front.cell_at(col, row) & 0xFF); }
  std::uint8_t uch(int col, int row) const {
    return static_cast<std::uint8_t>(front.cell_at(col, row) & 0xFF);
  }
  std::uint8_t attr(int col, int row) const { return front.attr_at(col, row); }
  // The whole screen, row by row.
  std::vector<std::uint16_t> screen_cells() const {
    std::vector<std::uint16_t> cells;
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) cells.push_back(front.cell_at(c, r));
    }
    return cells;
  }
  static int events_of(int op, int phase) {
    int n = 0;
    for (const WindowEvent& e : recorder.events) n += e.op == op && e.phase == phase;
    return n;
  }
};
