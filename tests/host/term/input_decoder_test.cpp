/*
 * Feeds terminal byte strings to term_decode_input and compares the key codes or mouse fields that
 * come out. A return of 0 asks for more bytes, and the final flag tells the decoder that none will
 * come. Complete key strings go through decoded_keys, which consumes the input piece by piece and
 * retries with final set when a piece is incomplete. The tests of partial sequences and mouse
 * reports call the decoder directly, because they also check how many bytes it used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/term/term.h"
#include "tests/host/term/decoded_keys.h"

namespace {

// Gives no key table, so only the sequences the decoder knows by itself count.
std::vector<std::uint16_t> keys_of(const std::string& bytes) {
  return decoded_keys(bytes);
}

}  // namespace

// Character keys carry their code in the low byte; function and cursor keys have a low byte of 0
// and a scan code in the high byte. A modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4, so
// the 5 in "1;5D" is Ctrl and gives 0x7300. Some literals are split because \x takes every hex
// digit after it: "\x1b" joined to "a" would be one escape. Ctrl+Space needs the counted
// constructor, since a NUL ends a plain literal.
TEST(InputDecoder, KeySequencesOfXtermTmuxAndTheLinuxConsole) {
  struct Row {
    const char* name;
    std::string bytes;
    // A list, because one string can hold several keys or none: Esc Esc gives two, a focus report
    // gives an empty list.
    std::vector<std::uint16_t> keys;
  } rows[] = {
      {"letter", "a", {0x0061}},
      {"Enter", "\r", {0x000D}},
      {"Tab", "\t", {0x0009}},
      {"Backspace (DEL)", "\x7f", {0x0008}},
      {"Backspace (^H)", "\x08", {0x0008}},
      {"Ctrl+A", "\x01", {0x0001}},
      {"Ctrl+C", "\x03", {0x0003}},
      {"Ctrl+Z", "\x1a", {0x001A}},
      {"Ctrl+Space", std::string(1, '\0'), {0x0300}},
      {"F1 xterm", "\x1bOP", {0x3B00}},
      {"F4 xterm", "\x1bOS", {0x3E00}},
      {"F1 rxvt", "\x1b[11~", {0x3B00}},
      {"F1 Linux console", "\x1b[[A", {0x3B00}},
      {"F5 Linux console", "\x1b[[E", {0x3F00}},
      {"F5", "\x1b[15~", {0x3F00}},
      {"F6", "\x1b[17~", {0x4000}},
      {"F10", "\x1b[21~", {0x4400}},
      {"F11", "\x1b[23~", {0x8500}},
      {"F12", "\x1b[24~", {0x8600}},
      {"Shift+F1 xterm", "\x1b[1;2P", {0x5400}},
      {"Ctrl+F5", "\x1b[15;5~", {0x6200}},
      {"Alt+F10", "\x1b[21;3~", {0x7100}},
      {"Up", "\x1b[A", {0x4800}},
      {"Up (application mode)", "\x1bOA", {0x4800}},
      {"Down", "\x1b[B", {0x5000}},
      {"Right", "\x1b[C", {0x4D00}},
      {"Left", "\x1b[D", {0x4B00}},
      {"Ctrl+Left", "\x1b[1;5D", {0x7300}},
      {"Ctrl+Right", "\x1b[1;5C", {0x7400}},
      {"Alt+Up", "\x1b[1;3A", {0x9800}},
      {"Shift+Up", "\x1b[1;2A", {0x4800}},
      {"Home xterm", "\x1b[H", {0x4700}},
      {"Home SS3", "\x1bOH", {0x4700}},
      {"Home tmux", "\x1b[1~", {0x4700}},
      {"Home rxvt", "\x1b[7~", {0x4700}},
      {"End xterm", "\x1b[F", {0x4F00}},
      {"End tmux", "\x1b[4~", {0x4F00}},
      {"Ctrl+Home", "\x1b[1;5H", {0x7700}},
      {"Ctrl+End", "\x1b[1;5F", {0x7500}},
      {"Ins", "\x1b[2~", {0x5200}},
      {"Del", "\x1b[3~", {0x5300}},
      {"PgUp", "\x1b[5~", {0x4900}},
      {"PgDn", "\x1b[6~", {0x5100}},
      {"Ctrl+PgUp", "\x1b[5;5~", {0x8400}},
      {"Ctrl+PgDn", "\x1b[6;5~", {0x7600}},
      {"Shift+Tab", "\x1b[Z", {0x0F00}},
      {"Alt+x", "\x1bx", {0x2D00}},
      {"Alt+X", "\x1bX", {0x2D00}},
      {"Alt+q", "\x1bq", {0x1000}},
      {"Alt+a",
       "\x1b"
       "a",
       {0x1E00}},
      {"Alt+m", "\x1bm", {0x3200}},
      {"Alt+1",
       "\x1b"
       "1",
       {0x7800}},
      {"Alt+0",
       "\x1b"
       "0",
       {0x8100}},
      {"Alt+Backspace", "\x1b\x7f", {0x0E00}},
      {"Esc Esc", "\x1b\x1b", {0x001B, 0x001B}},
      {"Esc then F1", "\x1b\x1bOP", {0x001B, 0x3B00}},
      {"UTF-8 e acute", "\xc3\xa9", {0x0082}},
      {"UTF-8 box line", "\xe2\x94\x80", {0x00C4}},
      {"UTF-8 without a PC glyph", "\xe4\xb8\xad", {0xB300}},
      {"bad UTF-8 lead",
       "\xff"
       "a",
       {0x0061}},
      {"bracketed paste marks", "\x1b[200~x\x1b[201~", {0x0078}},
      {"focus report", "\x1b[I", {}},
      {"unknown private sequence", "\x1b[?1;2c", {}},
      {"several keys at once", "ab\x1b[A\x1bOPc", {0x61, 0x62, 0x4800, 0x3B00, 0x63}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(keys_of(row.bytes), row.keys) << row.name;
  }
}

// Each row is a proper prefix of a longer sequence, so it is decoded twice: first with more input
// possible, then as after a timeout. Esc followed by [ or O is also what Alt with that key sends,
// so the timeout turns those two into the Alt codes 0x1A00 and 0x1800.
TEST(InputDecoder, AsksForMoreUntilTheSequenceIsWholeOrTheTimeoutEnds) {
  struct Row {
    const char* name;
    std::string bytes;
    std::uint16_t final_key;  // what a timeout makes of it; 0 = ignored
  } rows[] = {
      {"lone Esc", "\x1b", 0x001B},    {"CSI start", "\x1b[", 0x1A00},
      {"SS3 start", "\x1bO", 0x1800},  {"CSI with parameters", "\x1b[1;5", 0},
      {"tilde key", "\x1b[15", 0},     {"Linux F key", "\x1b[[", 0},
      {"SGR mouse", "\x1b[<0;10;", 0}, {"X10 mouse", "\x1b[M ", 0},
      {"UTF-8", "\xe2\x94", 0},
  };
  for (const Row& row : rows) {
    TermInput in;
    EXPECT_EQ(term_decode_input(row.bytes, false, in), 0u) << row.name;
    std::size_t used = term_decode_input(row.bytes, true, in);
    // The final call must make progress even on a broken sequence, or a loop that removes the used
    // bytes would never end.
    EXPECT_GT(used, 0u) << row.name;
    if (row.final_key != 0) {
      EXPECT_EQ(in.kind, TermInput::KEY) << row.name;
      EXPECT_EQ(in.key, row.final_key) << row.name;
    } else {
      EXPECT_EQ(in.kind, TermInput::IGNORED) << row.name;
      EXPECT_EQ(used, row.bytes.size()) << row.name << ": the broken sequence is dropped whole";
    }
  }
}

// SGR reports give button, column and row in decimal, counted from 1, and end in M for a press or
// m for a release: "0;10;5M" is column 9, row 4. In the button number 16 is Ctrl, 32 motion and 64
// the wheel, so 35 is motion with button 3, none held. X10 sends each value as one byte plus 32:
// '*' is 42, so 10, so column 9. Its release is '#', value 3, which does not tell which button
// went up.
TEST(InputDecoder, MouseReports) {
  struct Row {
    const char* name;
    std::string bytes;
    int column, row, button;
    bool press, release, motion, wheel;
  } rows[] = {
      {"SGR left press", "\x1b[<0;10;5M", 9, 4, 0, true, false, false, false},
      {"SGR left release", "\x1b[<0;10;5m", 9, 4, 0, false, true, false, false},
      {"SGR right press", "\x1b[<2;1;1M", 0, 0, 2, true, false, false, false},
      {"SGR middle press", "\x1b[<1;80;25M", 79, 24, 1, true, false, false, false},
      {"SGR move, no button", "\x1b[<35;33;12M", 32, 11, 3, false, false, true, false},
      {"SGR drag with left", "\x1b[<32;34;12M", 33, 11, 0, false, false, true, false},
      {"SGR with Ctrl", "\x1b[<16;2;3M", 1, 2, 0, true, false, false, false},
      {"SGR wheel", "\x1b[<64;5;5M", 4, 4, 0, false, false, false, true},
      {"SGR beyond 223 columns", "\x1b[<0;300;40M", 299, 39, 0, true, false, false, false},
      {"X10 press", "\x1b[M *%", 9, 4, 0, true, false, false, false},
      {"X10 release", "\x1b[M#*%", 9, 4, 3, false, true, false, false},
  };
  for (const Row& row : rows) {
    TermInput in;
    EXPECT_EQ(term_decode_input(row.bytes, false, in), row.bytes.size()) << row.name;
    // The mouse fields mean something only for this kind, so the test stops here on any other.
    ASSERT_EQ(in.kind, TermInput::MOUSE) << row.name;
    EXPECT_EQ(in.mouse.column, row.column) << row.name;
    EXPECT_EQ(in.mouse.row, row.row) << row.name;
    EXPECT_EQ(in.mouse.button, row.button) << row.name;
    EXPECT_EQ(in.mouse.press, row.press) << row.name;
    EXPECT_EQ(in.mouse.release, row.release) << row.name;
    EXPECT_EQ(in.mouse.motion, row.motion) << row.name;
    EXPECT_EQ(in.mouse.wheel, row.wheel) << row.name;
  }
  EXPECT_EQ(keys_of("\x1b[<0;0;0M"), std::vector<std::uint16_t>{}) << "column 0 is invalid";
  // decoded_keys shows a mouse report as 0xFFFF; the x after it must still arrive as a key, so the
  // report ends exactly at its M. The extra parentheses keep the comma in the braces from
  // splitting the macro's arguments.
  EXPECT_EQ(keys_of("\x1b[<0;1;1Mx"), (std::vector<std::uint16_t>{0xFFFF, 0x78}));
}
