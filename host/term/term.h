// The terminal presenter: shows the emulated PC screen on a real terminal and
// turns the terminal's input into PC key codes and mouse driver state.
//
// The pure pieces (code page table, attribute mapping, the diffing writer and
// the input decoder) are usable on their own and are tested by feeding them
// strings; the presenter ties them to the controlling terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Code page 437 to UTF-8: one constant table of 256 entries, the control range
// included (01h is U+263A, 18h-1Bh are the arrows, 7Fh is U+2302). Character 0
// is shown as a blank.
const char* term_cp437_utf8(std::uint8_t ch);
// The code page 437 character for a Unicode code point, or -1 when it has none.
int term_cp437_from_unicode(std::uint32_t code_point);

// ---------------------------------------------------------------------------
// PC text attributes as terminal SGR sequences.
struct TermColourMode {
  bool blink_enabled = true;   // BIOS blink control: bit 7 blinks, else bright background
  bool monochrome = false;     // MDA attributes: underline, bold, reverse, blink
  bool bright_colours = true;  // terminal has colours 8-15 (SGR 90-97/100-107)
};
// The full SGR sequence ("\x1b[0;...m") that sets a cell's attribute from any
// previous state.
std::string term_attribute_sgr(std::uint8_t attr, const TermColourMode& mode);
// BIOS colour order (black, blue, green, cyan, red, ...) to ANSI order (black,
// red, green, yellow, blue, ...): the red and blue bits swap.
int term_ansi_colour(int pc_colour);

// ---------------------------------------------------------------------------
// The diffing writer. It keeps what the terminal shows and, per row, the range
// of columns that changed since the last flush. A flush compares only inside
// those ranges and writes each changed run of cells at an explicit cursor
// position, with SGR only where the attribute changes. Two runs a few
// unchanged cells apart, in the same colours, become one when writing the
// cells between costs fewer bytes than moving the cursor over them.
class TermScreenWriter {
 public:
  TermScreenWriter(int columns = 80, int rows = 25);

  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Sets the wanted content of a whole screen (character in the low byte,
  // attribute in the high byte); cells that differ widen their row's range.
  void set_screen(const std::uint16_t* cells);
  // Sets one cell of the wanted content.
  void set_cell(int column, int row, std::uint16_t cell);
  // Forgets what the terminal shows: the next flush writes every cell (after a
  // resize or when the terminal was handed to another program).
  void invalidate();
  void set_colour_mode(const TermColourMode& mode);
  // Cursor: place (column, row) and visibility; shape as BIOS scan lines.
  void set_cursor(int column, int row, bool visible, int start_line, int end_line);
  // Whether the terminal takes DECSCUSR cursor shapes (the Linux console does not).
  void set_cursor_shapes(bool supported);

  // Appends what brings the terminal up to date to `out`. Returns true when
  // anything was appended.
  bool flush(std::string& out);

 private:
  void mark(int column, int row);

  int columns_;
  int rows_;
  std::vector<std::uint16_t> wanted_;
  std::vector<std::uint16_t> shown_;
  std::vector<int> dirty_from_;  // per row; columns_ when clean
  std::vector<int> dirty_to_;    // per row, exclusive
  bool all_unknown_ = true;      // the terminal's content is unknown
  TermColourMode colour_mode_;
  int cursor_column_ = 0, cursor_row_ = 0;
  bool cursor_visible_ = true;
  int cursor_shape_ = -1;  // DECSCUSR value wanted
  bool cursor_shapes_ = true;
  // What the terminal has now; -1 where unknown.
  int shown_cursor_column_ = -1, shown_cursor_row_ = -1;
  int shown_cursor_visible_ = -1;
  int shown_cursor_shape_ = -1;
  int shown_attr_ = -1;
};

// The DECSCUSR shape for a BIOS cursor shape: a block when it covers most of
// the cell, an underline otherwise. Both steady (the PC cursor blinks, but a
// blinking terminal cursor is distracting and many terminals do it anyway).
int term_cursor_style(int start_line, int end_line);

// ---------------------------------------------------------------------------
// The input decoder. Small parsers look at the bytes read from the terminal:
// each either accepts a sequence, rejects it, or asks for more bytes.

// PC key codes that the decoder produces (character, or scan code * 256).
constexpr std::uint16_t TERM_KEY_ESC = 0x001B;
constexpr std::uint16_t TERM_KEY_F1 = 0x3B00;
constexpr std::uint16_t TERM_KEY_F10 = 0x4400;
constexpr std::uint16_t TERM_KEY_F11 = 0x8500;
constexpr std::uint16_t TERM_KEY_F12 = 0x8600;
constexpr std::uint16_t TERM_KEY_HOME = 0x4700;
constexpr std::uint16_t TERM_KEY_UP = 0x4800;
constexpr std::uint16_t TERM_KEY_PGUP = 0x4900;
constexpr std::uint16_t TERM_KEY_LEFT = 0x4B00;
constexpr std::uint16_t TERM_KEY_RIGHT = 0x4D00;
constexpr std::uint16_t TERM_KEY_END = 0x4F00;
constexpr std::uint16_t TERM_KEY_DOWN = 0x5000;
constexpr std::uint16_t TERM_KEY_PGDN = 0x5100;
constexpr std::uint16_t TERM_KEY_INS = 0x5200;
constexpr std::uint16_t TERM_KEY_DEL = 0x5300;
constexpr std::uint16_t TERM_KEY_BACKTAB = 0x0F00;
// A character typed that code page 437 has no glyph for (the emulated PC's
// PC_KEY_NO_GLYPH).
constexpr std::uint16_t TERM_KEY_NO_GLYPH = 0xB300;

// One mouse report of the terminal (SGR encoding, or the older X10 one).
struct TermMouseReport {
  int column = 0;  // cell, from 0
  int row = 0;
  int button = 0;      // 0 left, 1 middle, 2 right, 3 none (a plain move)
  bool press = false;  // a button went down
  bool release = false;
  bool motion = false;  // the pointer moved (with or without a button held)
  bool wheel = false;   // wheel turn: no PC counterpart, ignored
};

struct TermInput {
  enum Kind { NONE, KEY, MOUSE, IGNORED };
  Kind kind = NONE;
  std::uint16_t key = 0;
  TermMouseReport mouse;
};

// The key sequences that the terminal's terminfo entry names (kcbt, kf1 to
// kf12, khome, kend, kich1, kdch1, kpp, knp, the arrows, and their shifted and
// modified variants). They are decoded as terminfo says, before the built-in
// table: the Linux console's Shift+Tab is ESC TAB, not Alt+Tab.
struct TermKeySequence {
  std::string bytes;
  std::uint16_t key = 0;
};
using TermKeyTable = std::vector<TermKeySequence>;
// A terminal's string capability by its terminfo name, or nullptr where it has
// none.
using TermCapabilityLookup = const char* (*)(const char* name);
// The table from a terminal's capabilities. Only sequences that start with
// Esc and cannot be taken for a mouse report are kept; where two keys send the
// same sequence, the first named wins.
TermKeyTable term_key_table(TermCapabilityLookup capability);
// The table of the terminal in use ($TERM), read through terminfo; empty when
// terminfo does not know the terminal.
TermKeyTable term_terminfo_key_table();
// The table that term_decode_input uses without one given (the presenter
// installs the terminal's at start); empty at first.
void term_set_key_table(TermKeyTable table);

// Decodes one item from the start of `bytes`. Returns the number of bytes the
// item used, or 0 when the bytes are the beginning of a longer sequence and
// more may come. With `final` set (no more bytes arrived within the Esc
// timeout) it never asks for more: a lone Esc is the Esc key, and the start of
// an unfinished sequence is taken as Esc followed by ordinary keys.
std::size_t term_decode_input(std::string_view bytes, bool final, TermInput& out);
// The same with the terminal's own sequences in `keys`.
std::size_t term_decode_input(std::string_view bytes, bool final, TermInput& out,
                              const TermKeyTable& keys);

// How long the decoder waits for the rest of a sequence before taking an Esc as
// the Esc key, in milliseconds.
constexpr int TERM_ESC_TIMEOUT_MS = 30;

// ---------------------------------------------------------------------------
// The presenter: the emulated PC's front end on the controlling terminal.
//
// While it runs it owns the terminal: raw mode, the alternate screen, mouse
// reporting (SGR, with motion), the cursor, automatic margins off. Every one of
// them is put back by term_stop, at exit (fatal errors included), on SIGTERM,
// SIGHUP, SIGQUIT and SIGABRT (restored, then the signal's default action),
// on SIGTSTP (restored while stopped, taken again on resume) and by
// term_suspend. SIGINT arrives as key code 3, as Ctrl+C does; a window size
// change repaints. Waiting for input sleeps in poll() on the terminal and a
// self-pipe for signals; after a second without input or screen changes an
// empty poll sleeps up to 25 ms instead of the machine's 5 (input still ends
// it at once). When the terminal goes away (end of file or an error on
// read or write) the program ends with exit status 1 after restoring what it
// can.

// Starts the presenter on the controlling terminal and attaches it to the
// emulated PC as its front end. False, with the reason in `error`, when there
// is no terminal.
bool term_start(std::string& error);
// Restores the terminal and detaches from the emulated PC. Safe to call twice.
void term_stop();
bool term_active();
// Hands the terminal back for a command that uses it (such as `fc | more`):
// the screen as it is now is written, then every mode is put back.
// term_resume takes the terminal again and repaints the whole screen.
void term_suspend();
void term_resume();
// Brings the terminal up to date with the emulated screen now.
void term_refresh();

// On the plain console (the presenter suspended): waits for a key or a
// left-button press in raw mode with mouse reporting, on the normal screen,
// sleeping meanwhile. False when the terminal went away.
bool term_plain_wait_key_or_click();
// Whether the interrupt signal came since the last call (the flag is cleared
// by reading it). While the presenter is up and waiting it turns the signal
// into key code 3 itself.
bool term_take_interrupt();

// One bell on the terminal.
void term_bell();

// While a command runs under the windows, what it writes to standard error
// (when that is the terminal) goes into a file instead; the end gives the
// text back and puts standard error back. Begin is false when nothing is
// caught.
bool term_capture_stderr_begin();
std::string term_capture_stderr_end();

struct TermStats {
  std::uint64_t bytes_written = 0;  // to the terminal since the start
  std::uint64_t flushes = 0;        // screen updates that wrote something
  std::uint64_t waits = 0;          // waits for input
};
TermStats term_stats();

// The message a terminal smaller than the emulated screen shows instead.
std::string term_size_message(int columns, int rows, int need_columns, int need_rows);
