// Bytes written to the terminal per screen update: the presenter's diffing
// writer against full repaints (one SGR per cell, and SGR only where the
// attribute changes), for a one-cell change, a typed word, and a change of
// every cell. Time per update beside it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/term/term.h"

namespace {

// Builds one 80 by 25 form in memory and prints how many bytes and how much time three ways of
// updating a terminal need for the same changes. main passes each change with each method to
// measure, which works on its own copy of the form, so no run sees another's edits. Method 0 sends
// what TermScreenWriter produces, while methods 1 and 2 rebuild the whole screen through
// naive_repaint. Last comes the size of a first paint, where the writer has no earlier screen to
// compare with.
constexpr int COLUMNS = 80;
constexpr int ROWS = 25;
using Screen = std::vector<std::uint16_t>;

void put(Screen& s, int column, int row, std::uint8_t ch, std::uint8_t attr) {
  // The attribute goes in the high byte and the character in the low one: 'X' with 0x1B is stored
  // as 0x1B58. Nothing is clipped, so column 80 would land on column 0 of the next row.
  s[static_cast<std::size_t>(row * COLUMNS + column)] = static_cast<std::uint16_t>(attr << 8 | ch);
}

void text(Screen& s, int column, int row, const char* t, std::uint8_t attr) {
  for (int i = 0; t[i] != 0; ++i) put(s, column + i, row, static_cast<std::uint8_t>(t[i]), attr);
}

// A form like the program's: a blue window with a double border, fields,
// check boxes, a button bar and a status line.
Screen form_screen() {
  Screen s(COLUMNS * ROWS, 0x0720);
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c < COLUMNS; ++c) put(s, c, r, 0xB0, 0x17);
  for (int r = 2; r <= 20; ++r) {
    for (int c = 4; c <= 74; ++c) {
      bool top = r == 2, bottom = r == 20, left = c == 4, right = c == 74;
      std::uint8_t ch = ' ';
      // The edge tests exclude the corners, which the four tests below set. At row 2, column 4
      // both top and left hold, so neither edge test applies and 0xC9 is chosen.
      if ((top || bottom) && !(left || right)) ch = 0xCD;
      if ((left || right) && !(top || bottom)) ch = 0xBA;
      if (top && left) ch = 0xC9;
      if (top && right) ch = 0xBB;
      if (bottom && left) ch = 0xC8;
      if (bottom && right) ch = 0xBC;
      put(s, c, r, ch, 0x1F);
    }
    put(s, 75, r, 0xB0, 0x08);  // shadow
  }
  text(s, 30, 2, " KELDAR 4.0 ", 0x1E);
  text(s, 7, 4, "Path 1 ", 0x1F);
  text(s, 15, 4, "C:\\WORK\\PROJECT\\*.*                          ", 0x70);
  text(s, 7, 6, "Path 2 ", 0x1F);
  text(s, 15, 6, "A:\\BACKUP\\PROJECT                            ", 0x70);
  const char* options[] = {"[ ] Both directions", "[X] Subdirectories", "[ ] Only list",
                           "[ ] Automatic",       "[X] Compare text",   "[ ] Erase orphans"};
  // Even entries go in the left column and odd ones in the right, two to a row: entry 3 lands at
  // column 41, row 10. Entry 0 puts its box at columns 7 to 9 of row 9, and the one-cell case in
  // main relies on this.
  for (int i = 0; i < 6; ++i) text(s, 7 + (i % 2) * 34, 9 + i / 2, options[i], 0x1B);
  text(s, 10, 17, "  Run  ", 0x2F);
  text(s, 25, 17, " Help  ", 0x70);
  text(s, 40, 17, " Docs  ", 0x70);
  text(s, 55, 17, " Quit  ", 0x70);
  for (int c = 0; c < COLUMNS; ++c) put(s, c, 24, ' ', 0x70);
  text(s, 1, 24, "F1 Help  Esc Quit  Tab Next field", 0x70);
  return s;
}

std::string naive_repaint(const Screen& s, bool sgr_every_cell) {
  std::string out;
  // No attribute equals -1, so the first cell always gets an SGR. The value carries over from row
  // to row, as moving the cursor leaves the colours alone.
  int last_attr = -1;
  for (int r = 0; r < ROWS; ++r) {
    // Terminal rows and columns count from 1, hence r + 1.
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    for (int c = 0; c < COLUMNS; ++c) {
      std::uint16_t cell = s[static_cast<std::size_t>(r * COLUMNS + c)];
      int attr = cell >> 8;
      if (sgr_every_cell || attr != last_attr)
        out += term_attribute_sgr(static_cast<std::uint8_t>(attr), {});
      last_attr = attr;
      out += term_cp437_utf8(static_cast<std::uint8_t>(cell & 0xFF));
    }
  }
  return out;
}

// The two figures differ in scope: bytes is the sum over all steps of one run, microseconds the
// mean for a single step.
struct Figures {
  std::size_t bytes = 0;
  double microseconds = 0;
};

// Runs `steps` updates from `start`: each step changes the screen and the
// writer (or a naive repaint) brings the terminal up to date.
Figures measure(const Screen& start, int steps, const std::function<void(Screen&, int)>& change,
                int method) {
  Figures f;
  const int repeats = 200;
  std::chrono::steady_clock::duration spent{};
  for (int rep = 0; rep < repeats; ++rep) {
    Screen s = start;
    TermScreenWriter writer;
    std::string out;
    writer.set_screen(s.data());
    writer.set_cursor(15, 4, true, 6, 7);
    // This flush sends the starting screen before the clock starts, so the timed flushes are
    // measured against a screen already shown.
    writer.flush(out);
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
      change(s, i);
      out.clear();
      if (method == 0) {
        writer.set_screen(s.data());
        // With several steps the cursor follows the typing, from column 16 after the first key to
        // 23 after the eighth. The repaint branch sends the same position counted from 1.
        writer.set_cursor(15 + (steps > 1 ? i + 1 : 0), 4, true, 6, 7);
        writer.flush(out);
      } else {
        out = naive_repaint(s, method == 1);
        out += "\x1b[5;" + std::to_string(16 + (steps > 1 ? i + 1 : 0)) + "H";
      }
      // Each repetition starts from the same screen and makes the same changes, so the bytes of
      // the first one are enough.
      if (rep == 0) f.bytes += out.size();
    }
    // The time includes the change itself, equally for all three methods.
    spent += std::chrono::steady_clock::now() - begin;
  }
  f.microseconds = std::chrono::duration<double, std::micro>(spent).count() / (repeats * steps);
  return f;
}

}  // namespace

int main() {
  Screen form = form_screen();
  struct Case {
    const char* name;
    int steps;
    std::function<void(Screen&, int)> change;
  } cases[] = {
      {"one cell changes (a check box)", 1, [](Screen& s, int) { put(s, 8, 9, 'X', 0x1B); }},
      {"a word typed (8 keys, 1 cell each)", 8,
       [](Screen& s, int i) {
         // The literal has eight characters, matching the step count of 8; more steps would index
         // past its end.
         put(s, 15 + i, 4, static_cast<std::uint8_t>("D:\\DATA\\"[i]), 0x70);
       }},
      {"every cell changes (scroll by one row)", 1,
       [](Screen& s, int) {
         // Rows are copied from the top down, so each source row is read before it is overwritten.
         // The bottom row has none below it and stays.
         for (int r = 0; r < ROWS - 1; ++r)
           for (int c = 0; c < COLUMNS; ++c)
             s[static_cast<std::size_t>(r * COLUMNS + c)] =
                 s[static_cast<std::size_t>((r + 1) * COLUMNS + c)];
       }},
      {"every cell changes (new colours)", 1,
       [](Screen& s, int) {
         // Flips one attribute bit and leaves the character alone: 0x1F becomes 0x5F.
         for (auto& cell : s) cell = static_cast<std::uint16_t>(cell ^ 0x4000);
       }},
  };
  // The order must match the method numbers that measure tests.
  const char* methods[] = {"diffing writer", "full repaint, SGR per cell",
                           "full repaint, SGR on change"};
  std::printf("%-40s %-28s %10s %12s\n", "update", "method", "bytes", "us/update");
  for (const Case& c : cases) {
    for (int m = 0; m < 3; ++m) {
      Figures f = measure(form, c.steps, c.change, m);
      std::printf("%-40s %-28s %10zu %12.2f\n", m == 0 ? c.name : "", methods[m], f.bytes,
                  f.microseconds);
    }
  }
  // The first paint of the form, for scale.
  TermScreenWriter writer;
  std::string out;
  writer.set_screen(form.data());
  writer.flush(out);
  std::printf("%-40s %-28s %10zu\n", "first paint of the form", methods[0], out.size());
  std::printf("%-40s %-28s %10zu\n", "", methods[1], naive_repaint(form, true).size());
  return 0;
}
