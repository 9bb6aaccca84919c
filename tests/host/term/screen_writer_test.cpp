/*
 * Checks TermScreenWriter, which turns an 80 by 25 array of character and attribute cells into the
 * terminal output needed to update the display. Some tests compare the exact bytes of a flush, to
 * hold the writer to short output; others feed the bytes to FakeTerminal and compare what it shows
 * with the cells. The writer remembers what it last sent, so each expected output depends on the
 * flushes before it, and most tests begin with one full paint.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/term/term.h"

namespace {

// A small terminal: cursor positioning, SGR (kept as the whole sequence, since
// the writer always sends complete ones), UTF-8 text without automatic margins.
struct FakeTerminal {
  int columns = 80, rows = 25;
  std::vector<std::string> glyph = std::vector<std::string>(80 * 25, "?");
  // No real SGR equals this placeholder, so a cell that was never painted fails the comparison
  // even if its character is a question mark.
  std::vector<std::string> sgr = std::vector<std::string>(80 * 25, "?");
  int column = 0, row = 0;
  std::string current_sgr = "?";
  bool cursor_visible = true;
  std::string cursor_shape;

  void feed(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '\x1b') {
        ASSERT_LT(i + 1, s.size());
        ASSERT_EQ(s[i + 1], '[');
        // Parameters hold no letters, so the first letter ends the sequence; in ESC[?25l that is
        // the l.
        std::size_t j = i + 2;
        while (j < s.size() && !((s[j] >= 'A' && s[j] <= 'Z') || (s[j] >= 'a' && s[j] <= 'z'))) ++j;
        ASSERT_LT(j, s.size());
        std::string body = s.substr(i + 2, j - i - 2);
        char final_byte = s[j];
        if (final_byte == 'H') {
          std::size_t semi = body.find(';');
          // Positions count from 1: 6;11 becomes row 5, column 10.
          row = std::stoi(body.substr(0, semi)) - 1;
          column = std::stoi(body.substr(semi + 1)) - 1;
        } else if (final_byte == 'm') {
          current_sgr = s.substr(i, j - i + 1);
        } else if (body == "?25" && final_byte == 'l') {
          cursor_visible = false;
        } else if (body == "?25" && final_byte == 'h') {
          cursor_visible = true;
        } else if (final_byte == 'q') {
          cursor_shape = body;
        } else {
          ADD_FAILURE() << "unexpected sequence " << s.substr(i, j - i + 1);
        }
        i = j + 1;
        continue;
      }
      std::size_t length = 1;
      unsigned char c = static_cast<unsigned char>(s[i]);
      // The lead byte gives the length; three bytes are enough for the glyphs of code page 437.
      if (c >= 0xE0) {
        length = 3;
      } else if (c >= 0xC0) {
        length = 2;
      }
      ASSERT_LT(column, columns);
      glyph[row * columns + column] = s.substr(i, length);
      sgr[row * columns + column] = current_sgr;
      // At the last column the cursor stays put, so the writer must send a position before it goes
      // on in the next row.
      if (column < columns - 1) ++column;
      i += length;
    }
  }
};

void expect_shows(const FakeTerminal& t, const std::vector<std::uint16_t>& cells,
                  const TermColourMode& mode, const char* when) {
  // The low byte of a cell is the character, the high byte its attribute. Asserting stops at the
  // first wrong cell instead of reporting up to 2000.
  for (int k = 0; k < 80 * 25; ++k) {
    ASSERT_EQ(t.glyph[k], term_cp437_utf8(static_cast<std::uint8_t>(cells[k] & 0xFF)))
        << when << ": cell " << k % 80 << "," << k / 80;
    ASSERT_EQ(t.sgr[k], term_attribute_sgr(static_cast<std::uint8_t>(cells[k] >> 8), mode))
        << when << ": attribute of cell " << k % 80 << "," << k / 80;
  }
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The bytes that bring the terminal to `cells`.
std::string flushed(TermScreenWriter& writer, const std::vector<std::uint16_t>& cells) {
  writer.set_screen(cells.data());
  std::string out;
  writer.flush(out);
  return out;
}

}  // namespace

TEST(ScreenWriter, FirstFlushPaintsEverythingThenNothingIsWritten) {
  TermScreenWriter writer;
  std::vector<std::uint16_t> cells(80 * 25, 0x0720);
  writer.set_screen(cells.data());
  writer.set_cursor(0, 0, true, 6, 7);
  std::string out;
  ASSERT_TRUE(writer.flush(out));
  FakeTerminal t;
  t.feed(out);
  expect_shows(t, cells, TermColourMode{}, "first flush");
  // Each SGR ends in m and the screen holds only blanks, so counting that letter counts the SGRs.
  EXPECT_EQ(count(out, "m"), 1) << "one attribute, one SGR";
  std::string again;
  writer.set_screen(cells.data());
  writer.set_cursor(0, 0, true, 6, 7);
  EXPECT_FALSE(writer.flush(again)) << again;
}

TEST(ScreenWriter, OneCellChangeIsOnePositionAndOneGlyph) {
  TermScreenWriter writer;
  std::vector<std::uint16_t> cells(80 * 25, 0x0720);
  writer.set_screen(cells.data());
  // The cursor is hidden so that later flushes hold cell output alone, with no move back to a
  // cursor position.
  writer.set_cursor(0, 24, false, 0x20, 0);
  std::string out;
  writer.flush(out);
  cells[5 * 80 + 10] = 0x07C4;  // same attribute: no SGR
  out = flushed(writer, cells);
  EXPECT_EQ(out, "\x1b[6;11H─");
  cells[5 * 80 + 11] = 0x1F41;  // next cell, new attribute
  out = flushed(writer, cells);
  // Writing the box line at column 10 left the terminal's cursor at column 11, where this cell is,
  // so no position is sent.
  EXPECT_EQ(out, "\x1b[0;97;44mA") << "the cursor is already there";
}

TEST(ScreenWriter, RunsAreWrittenAtExplicitPositionsAndSgrOnlyOnChange) {
  TermScreenWriter writer;
  std::vector<std::uint16_t> cells(80 * 25, 0x0720);
  writer.set_screen(cells.data());
  writer.set_cursor(0, 0, false, 0x20, 0);
  std::string out;
  writer.flush(out);
  for (int c = 2; c < 6; ++c) cells[3 * 80 + c] = 0x0741;    // run 1
  for (int c = 40; c < 43; ++c) cells[3 * 80 + c] = 0x0742;  // run 2, same row
  // Attribute 4Eh is yellow on red, hence 93;41; the cell after it returns to 07h and needs an SGR
  // again.
  cells[3 * 80 + 41] = 0x4E42;                               // attribute changes mid-run
  out = flushed(writer, cells);
  EXPECT_EQ(out, "\x1b[4;3HAAAA\x1b[4;41HB\x1b[0;93;41mB\x1b[0;37;40mB");
}

TEST(ScreenWriter, CursorPlaceShapeAndVisibilityFollow) {
  TermScreenWriter writer;
  std::vector<std::uint16_t> cells(80 * 25, 0x0720);
  writer.set_screen(cells.data());
  writer.set_cursor(7, 3, true, 6, 7);
  std::string out;
  writer.flush(out);
  FakeTerminal t;
  t.feed(out);
  EXPECT_EQ(t.column, 7);
  EXPECT_EQ(t.row, 3);
  EXPECT_TRUE(t.cursor_visible);
  EXPECT_EQ(t.cursor_shape, "4 ") << "two scan lines: underline";
  writer.set_cursor(9, 3, true, 0, 7);
  out.clear();
  writer.flush(out);
  EXPECT_EQ(out, "\x1b[4;10H\x1b[2 q") << "block";
  writer.set_cursor(9, 3, true, 0x26, 7);
  out.clear();
  writer.flush(out);
  EXPECT_EQ(out, "\x1b[?25l") << "bit 5 hides";
  writer.set_cursor(9, 3, true, 6, 7);
  out.clear();
  writer.flush(out);
  // The last shape sent was the block, so the underline goes out before the cursor is shown; the
  // position has not changed and is left out.
  EXPECT_EQ(out, "\x1b[4 q\x1b[?25h");
  writer.set_cursor_shapes(false);
  writer.set_cursor(9, 3, true, 0, 7);
  out.clear();
  writer.flush(out);
  EXPECT_EQ(out, "") << "no shapes on this terminal";
}

TEST(ScreenWriter, RandomChangesAlwaysLeaveTheTerminalShowingTheScreen) {
  TermScreenWriter writer;
  std::vector<std::uint16_t> cells(80 * 25, 0x0720);
  // A fixed seed makes each run repeat the same changes, so a failing round can be reproduced.
  std::mt19937 random(4);
  FakeTerminal t;
  TermColourMode mode;
  for (int round = 0; round < 60; ++round) {
    // Rounds 0, 7, 14 and so on make 2000 changes, the others 0 to 39, covering both heavy and
    // sparse updates.
    int changes = round % 7 == 0 ? 2000 : static_cast<int>(random() % 40);
    for (int i = 0; i < changes; ++i) {
      int k = static_cast<int>(random() % 2000);
      cells[k] = static_cast<std::uint16_t>(random() & 0xFFFF);
      // One change in three also goes through set_cell before set_screen passes the whole array,
      // so both ways in must agree.
      if (i % 3 == 0) writer.set_cell(k % 80, k / 80, cells[k]);
    }
    if (round == 30) {
      mode.blink_enabled = false;
      // The same attribute now yields another SGR where bit 7 is set, so cells whose contents did
      // not change have to be rewritten too.
      writer.set_colour_mode(mode);
    }
    if (round == 45) writer.invalidate();
    writer.set_screen(cells.data());
    writer.set_cursor(static_cast<int>(random() % 80), static_cast<int>(random() % 25), true, 6, 7);
    std::string out;
    writer.flush(out);
    t.feed(out);
    expect_shows(t, cells, mode, ("round " + std::to_string(round)).c_str());
  }
}

TEST(ScreenWriter, InvalidateRepaintsAll) {
  TermScreenWriter writer;
  std::vector<std::uint16_t> cells(80 * 25, 0x0720);
  writer.set_screen(cells.data());
  writer.set_cursor(0, 0, false, 0x20, 0);
  std::string out;
  writer.flush(out);
  writer.invalidate();
  out.clear();
  writer.flush(out);
  // The screen is all blanks and a hidden cursor adds no shape sequence with its space, so each
  // space counted is one cell.
  EXPECT_EQ(count(out, " "), 2000 - 0) << "every cell written again";
}

TEST(ScreenWriter, ShortGapsInTheSameColoursAreWrittenThroughLongOnesSkipped) {
  TermScreenWriter writer;
  std::vector<std::uint16_t> cells(80 * 25, 0x0720);
  writer.set_screen(cells.data());
  writer.set_cursor(0, 0, false, 0x20, 0);
  std::string out;
  writer.flush(out);
  struct Row {
    const char* name;
    std::vector<int> columns;  // cells of row 7 that change to 'X'
    std::uint16_t gap_cell;    // what stands between them
    const char* expected;
  } rows[] = {
      {"one blank between", {10, 12}, 0x0720, "\x1b[8;11HX X"},
      {"three blanks between", {10, 14}, 0x0720, "\x1b[8;11HX   X"},
      {"gap of other colours", {10, 12}, 0x1F20, "\x1b[8;11H\x1b[0;37;40mX\x1b[8;13HX"},
      {"gap of wide glyphs costs more", {10, 14}, 0x07C4, "\x1b[8;11HX\x1b[8;15HX"},
      {"long gap", {10, 30}, 0x0720, "\x1b[8;11HX\x1b[8;31HX"},
  };
  for (const Row& row : rows) {
    for (int c = 0; c < 80; ++c) cells[7 * 80 + c] = 0x0720;
    // The gap is put on screen by a flush of its own, whose output is thrown away; the next flush
    // then has only the X cells to update.
    for (int c = 11; c < 30; ++c) cells[7 * 80 + c] = row.gap_cell;
    out = flushed(writer, cells);
    for (int c : row.columns) cells[7 * 80 + c] = 0x0758;
    out = flushed(writer, cells);
    // A move such as ESC[8;15H takes 7 bytes. Three blanks take 3 and are written through; three
    // box lines take 9 and are skipped. A gap in other colours is skipped even at one cell, as
    // writing it would need two more SGRs.
    EXPECT_EQ(out, row.expected) << row.name;
    for (int c : row.columns) cells[7 * 80 + c] = row.gap_cell;
  }
}
