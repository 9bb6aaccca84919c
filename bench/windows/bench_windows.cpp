// Window output costs: a string to an uncovered and to a covered window, a
// whole-screen redraw, a window move and a one-character teletype write,
// each counted in driver calls (drv_copy_cells calls and the cells they
// carry, BIOS calls), in screen cells changed and in bytes the terminal
// presenter's diffing writer sends, beside the bytes of a full repaint of the
// same screen. Run in the default display mode (direct copies) and in the
// BIOS display mode. Last, the time and the frames of a window explosion.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/pc/pc.h"
#include "host/term/term.h"
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

namespace {

int copy_calls = 0;
long copied_cells = 0;

void counting_copy(FarPtr dst, FarPtr src, std::uint16_t count) {
  ++copy_calls;
  copied_cells += count;
  drv_copy_cells(dst, src, count);
}

std::vector<std::uint16_t> screen_now() {
  std::vector<std::uint16_t> cells(80 * 25);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) cells[r * 80 + c] = pc_text_cell(c, r);
  }
  return cells;
}

void set_cursor(TermScreenWriter& writer) {
  PcDisplay d = pc_display();
  writer.set_cursor(d.cursor_col, d.cursor_row, d.cursor_visible, d.cursor_start, d.cursor_end);
}

struct Scene {
  Window* background;
  Window* uncovered;
  Window* covered;
  Window* cover;
};

Scene open_scene() {
  Scene s{};
  winlib_set(SET_BORDER_STYLE, -1);
  s.background = window_open(0, 0, 80, 25);
  window_draw_joined_box(s.background, BOX_DOUBLE, 0, 0, 79, 24);
  winlib_set(SET_BORDER_STYLE, 0);
  winlib_set(SET_SHADOW, 4);
  winlib_set(SET_SHADOW_ATTR, 0x08);
  s.uncovered = window_open(55, 12, 20, 8);
  s.covered = window_open(5, 5, 30, 10);
  s.cover = window_open(20, 8, 30, 10);
  window_put_string(s.cover, 0, 0, "covering window");
  return s;
}

struct Figures {
  int changed = 0;        // screen cells that changed
  std::size_t bytes = 0;  // sent by the diffing writer
};

Figures measure(const char* name, const std::function<void()>& action, TermScreenWriter& writer) {
  std::vector<std::uint16_t> before = screen_now();
  copy_calls = 0;
  copied_cells = 0;
  pc_clear_counts();
  action();
  std::uint32_t bios = 0;
  for (std::uint32_t n : pc_counts().bios) bios += n;
  std::vector<std::uint16_t> after = screen_now();
  int changed = 0;
  for (std::size_t i = 0; i < after.size(); ++i) changed += before[i] != after[i];
  writer.set_screen(after.data());
  set_cursor(writer);
  std::string out;
  writer.flush(out);
  TermScreenWriter full;
  full.set_screen(after.data());
  set_cursor(full);
  std::string repaint;
  full.flush(repaint);
  std::printf("  %-36s %6d %7ld %6u %8d %10zu %10zu\n", name, copy_calls, copied_cells, bios,
              changed, out.size(), repaint.size());
  return Figures{changed, out.size()};
}

// Whether the figures hold what the library promises; false after a message.
bool one_char_is_one_cell(const Figures& f) {
  // The character itself, and at most a cursor move: one cell of output.
  if (f.changed == 1 && f.bytes >= 1 && f.bytes <= 16) return true;
  std::printf("  FAIL: a one-character teletype write changed %d cells in %zu bytes\n", f.changed,
              f.bytes);
  return false;
}

bool run_mode(int display_mode) {
  pc_reset(PcConfig{});
  HeadlessFrontEnd front;
  winlib_set(SET_DISPLAY_MODE, display_mode);
  Scene s = open_scene();
  hooks.copy_cells = counting_copy;
  TermScreenWriter writer;
  std::vector<std::uint16_t> start = screen_now();
  writer.set_screen(start.data());
  set_cursor(writer);
  std::string ignored;
  writer.flush(ignored);
  window_take_cursor(s.uncovered);

  std::printf("display mode %d (%s)\n", display_mode,
              display_mode == MODE_DIRECT ? "direct copies" : "BIOS video services");
  std::printf("  %-36s %6s %7s %6s %8s %10s %10s\n", "operation", "copies", "cells", "BIOS",
              "changed", "bytes", "repaint");
  measure(
      "string, 12 cells, uncovered window",
      [&] { window_put_string(s.uncovered, 0, 2, "Hello, world"); }, writer);
  measure(
      "string, 12 cells, covered window",
      [&] { window_put_string(s.covered, 10, 4, "Hello, world"); }, writer);
  measure(
      "teletype, 12 chars, uncovered window", [&] { window_write(s.uncovered, "Hello, world"); },
      writer);
  measure(
      "teletype, 12 chars, covered window",
      [&] {
        window_set_cursor(s.covered, 10, 5);
        window_write(s.covered, "Hello, world");
      },
      writer);
  Figures one_char = measure(
      "teletype, 1 char, uncovered window", [&] { window_write_char(s.uncovered, 'x'); }, writer);
  measure(
      "teletype, 1 char, covered cell",
      [&] {
        window_set_cursor(s.covered, 20, 4);
        window_write_char(s.covered, 'y');
      },
      writer);
  measure(
      "whole-screen redraw, nothing changed", [] { screen_redraw(); }, writer);
  measure(
      "move the top window by one column", [&] { window_move(s.cover, 21, 8); }, writer);
  measure(
      "raise the covered window", [&] { window_raise(s.covered); }, writer);
  window_close_all();
  return one_char_is_one_cell(one_char);
}

// A front end on the host's clock that paints (snapshots) the screen each time
// the program waits for time, as the terminal presenter does: the frames an
// animation shows.
class FrameCounter : public PcFrontEnd {
 public:
  void wait_input(unsigned ms) override { wait_time(ms); }
  void screen_changed() override { changed_ = true; }
  void wait_time(unsigned ms) override {
    if (changed_) ++frames;
    changed_ = false;
    pc_default_wait_time(ms);
  }
  int frames = 0;

 private:
  bool changed_ = false;
};

// window_explode (style 8, delay 4, as the message boxes and help topics use
// it) in real time beside window_show of the same window: the time it takes
// and the frames a terminal gets to show. At most 0.3 s.
bool run_explode() {
  PcConfig config;
  config.virtual_time = false;
  pc_reset(config);
  FrameCounter front;
  pc_set_front_end(&front);
  std::printf(
      "window_explode, style 8, delay 4 ms per step, beside window_show (the baseline);\n"
      "frames: the steps a terminal gets to show (the clock moves in hundredths)\n");
  std::printf("  %-12s %6s %10s %8s %12s\n", "window", "steps", "explode", "frames", "window_show");
  bool ok = true;
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{20, 3}, Size{42, 10}, Size{76, 3}}) {
    winlib_set(SET_SHOW_NOW, 0);
    Window* w = window_open(39 - size.width / 2, 12 - size.height / 2, size.width, size.height);
    front.frames = 0;
    const auto start = std::chrono::steady_clock::now();
    window_explode(w, 8, 4);
    const auto took = std::chrono::steady_clock::now() - start;
    const int frames = front.frames;
    window_hide(w);
    const auto show_start = std::chrono::steady_clock::now();
    window_show(w);
    const auto show_took = std::chrono::steady_clock::now() - show_start;
    window_close(w);
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    const double show_ms = std::chrono::duration<double, std::milli>(show_took).count();
    char name[16];
    std::snprintf(name, sizeof name, "%d x %d", size.width, size.height);
    const int steps = size.width > size.height ? size.width : size.height;
    std::printf("  %-12s %6d %8.0f ms %8d %9.2f ms\n", name, steps, ms, frames, show_ms);
    if (ms > 300) {
      std::printf("  FAIL: the explosion took more than 0.3 s\n");
      ok = false;
    }
  }
  pc_set_front_end(nullptr);
  return ok;
}

}  // namespace

int main() {
  std::printf(
      "copies: drv_copy_cells calls; cells: cells they carry; BIOS: int 10h calls;\n"
      "changed: screen cells that changed; bytes: what the presenter's diffing writer\n"
      "sends; repaint: bytes of a full repaint of the same screen (the baseline)\n\n");
  bool ok = run_mode(MODE_DIRECT);
  std::printf("\n");
  ok = run_mode(MODE_BIOS) && ok;
  std::printf("\n");
  ok = run_explode() && ok;
  return ok ? 0 : 1;
}
