// termcheck: a check of the terminal presenter in a real terminal. It draws
// the code page, the colours and a title through the video driver in its
// default display mode (direct copies into the text screen), then shows
// every key and mouse event it receives on row 24 ("key 3B00h", "mouse F011h
// 10 5") until Esc comes twice in a row. Row 23 counts the events, row 22 the
// presses and releases of each button. With TERMCHECK_COMMAND set, F12 runs
// that command with the terminal handed back meanwhile. With
// TERMCHECK_NO_FAR_MEMORY set, it starts the window library with no far
// memory, which ends the program with the library's message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/pc/pc.h"
#include "host/term/term.h"
#include "tests/programs/program_start.h"
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

namespace {

constexpr int COLUMNS = 80;

// A far block of one row of cells: what the driver copies to the screen.
FarPtr row_buffer{};

// Writes cells into the colour text screen through the driver.
void put_cells(int column, int row, const std::uint16_t* cells, int count) {
  pc_write_block(row_buffer, cells, static_cast<std::size_t>(count) * 2);
  drv_copy_cells(far_ptr(SEG_COLOUR, static_cast<std::uint16_t>(2 * (row * COLUMNS + column))),
                 row_buffer, static_cast<std::uint16_t>(count));
}

// Writes a text on a row, the rest of the row blank.
void put_line(int row, const std::string& text) {
  std::uint16_t cells[COLUMNS];
  for (int i = 0; i < COLUMNS; ++i) {
    unsigned char ch =
        i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : ' ';
    cells[i] = static_cast<std::uint16_t>(0x0700 | ch);
  }
  put_cells(0, row, cells, COLUMNS);
}

void draw_screen() {
  put_line(0, "KELDAR terminal check");
  for (int r = 0; r < 16; ++r) {
    std::uint16_t cells[16];
    for (int c = 0; c < 16; ++c) cells[c] = static_cast<std::uint16_t>(0x0700 | (16 * r + c));
    put_cells(4, 2 + r, cells, 16);
  }
  for (int attr = 0; attr < 16; ++attr) {
    std::uint16_t cell = static_cast<std::uint16_t>((attr << 8) | 219);
    put_cells(4 + 2 * attr, 19, &cell, 1);
  }
}

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// A key from DOS function 06h without waiting: the code, or -1 when none.
int read_key() {
  RegisterBlock r;
  r.ax = 0x0600;
  r.dx = 0x00FF;
  pc_int(0x21, r);
  if (r.flags & FLAG_ZERO) return -1;
  int ch = r.ax & 0xFF;
  if (ch != 0) return ch;
  // An extended key: its scan code comes on the next call.
  for (;;) {
    RegisterBlock second;
    second.ax = 0x0600;
    second.dx = 0x00FF;
    pc_int(0x21, second);
    if (!(second.flags & FLAG_ZERO)) return (second.ax & 0xFF) << 8;
  }
}

struct MouseWatch {
  int last_column = -1, last_row = -1;
  unsigned presses[3] = {}, releases[3] = {};
};

constexpr std::uint16_t BUTTON_BITS[3] = {1, 2, 4};  // left, right, middle

int events = 0;

void show_counts(const MouseWatch& w) {
  put_line(22, "presses " + std::to_string(w.presses[0]) + " " + std::to_string(w.presses[1]) +
                   " " + std::to_string(w.presses[2]) + " releases " +
                   std::to_string(w.releases[0]) + " " + std::to_string(w.releases[1]) + " " +
                   std::to_string(w.releases[2]));
}

void report(const std::string& text) {
  ++events;
  put_line(24, text);
  put_line(23, "events " + std::to_string(events));
}

void poll_mouse(MouseWatch& watch) {
  for (int b = 0; b < 3; ++b) {
    for (int kind = 0; kind < 2; ++kind) {
      RegisterBlock r;
      r.ax = kind == 0 ? 0x0005 : 0x0006;
      r.bx = static_cast<std::uint16_t>(b);
      pc_int(0x33, r);
      if (r.bx == 0) continue;
      unsigned code = (kind == 0 ? 0xF010u : 0xF020u) | BUTTON_BITS[b];
      (kind == 0 ? watch.presses : watch.releases)[b] += r.bx;
      show_counts(watch);
      report("mouse " + hex4(code) + "h " + std::to_string(r.cx / 8) + " " +
             std::to_string(r.dx / 8));
    }
  }
  RegisterBlock r;
  r.ax = 0x0003;
  pc_int(0x33, r);
  int column = r.cx / 8;
  int row = r.dx / 8;
  if (column == watch.last_column && row == watch.last_row) return;
  watch.last_column = column;
  watch.last_row = row;
  // A move to another cell: one drag event for each held button, or one
  // move event with none held.
  const std::string where = "h " + std::to_string(column) + " " + std::to_string(row);
  unsigned held = r.bx & 7;
  if (held == 0) report("mouse F040" + where);
  for (int b = 0; b < 3; ++b) {
    if (held & BUTTON_BITS[b]) report("mouse " + hex4(0xF080u | BUTTON_BITS[b]) + where);
  }
}

}  // namespace

int main() {
  reset_real_time_pc();
  RegisterBlock reset;
  reset.ax = 0x0000;
  pc_int(0x33, reset);
  // The mouse is set up before the presenter feeds it, so that the first
  // position read is the driver's own.
  MouseWatch watch;
  RegisterBlock position;
  position.ax = 0x0003;
  pc_int(0x33, position);
  watch.last_column = position.cx / 8;
  watch.last_row = position.dx / 8;
  RegisterBlock show;
  show.ax = 0x0001;
  pc_int(0x33, show);
  if (std::getenv("TERMCHECK_CONFINE") != nullptr) {
    // The pointer kept to columns 10-59 and rows 5-19, as a program confines
    // it to a window.
    RegisterBlock columns;
    columns.ax = 0x0007;
    columns.cx = 10 * 8;
    columns.dx = 59 * 8;
    pc_int(0x33, columns);
    RegisterBlock rows;
    rows.ax = 0x0008;
    rows.cx = 5 * 8;
    rows.dx = 19 * 8;
    pc_int(0x33, rows);
    pc_int(0x33, position);
    watch.last_column = position.cx / 8;
    watch.last_row = position.dx / 8;
  }
  if (!start_terminal("termcheck")) return 1;
  row_buffer = pc_far_alloc(2 * COLUMNS);
  if (far_is_null(row_buffer) || drv_set_mode(MODE_DIRECT, SEG_COLOUR, 0) != 0) {
    term_stop();
    std::fprintf(stderr, "termcheck: the screen cannot be set up\n");
    return 1;
  }
  draw_screen();
  show_counts(watch);
  if (std::getenv("TERMCHECK_NO_FAR_MEMORY") != nullptr) {
    pc_set_far_budget(0);
    winlib_start();  // does not come back
  }
  int escapes = 0;
  while (escapes < 2) {
    int key = read_key();
    if (key == 0x8600 && std::getenv("TERMCHECK_COMMAND") != nullptr) {
      // F12 runs a command that has the terminal meanwhile, as `fc | more` does.
      term_suspend();
      int status = std::system(std::getenv("TERMCHECK_COMMAND"));
      term_resume();
      put_line(21, "command status " + std::to_string(status));
    }
    if (key >= 0) {
      report("key " + hex4(static_cast<unsigned>(key)) + "h");
      escapes = key == 0x1B ? escapes + 1 : 0;
      continue;
    }
    poll_mouse(watch);
  }
  term_stop();
  return 0;
}
