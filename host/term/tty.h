// The controlling terminal as a device: raw mode and the modes the presenter
// switches on, their restoration from every way out, signals through a
// self-pipe, waiting without spinning. Private to host/term.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TtyCapabilities {
  int colours = 16;               // from terminfo; 16 when it does not say
  bool cursor_shapes = true;      // DECSCUSR (not on the Linux console)
  bool cursor_addressing = true;  // terminfo cup; a terminal without it cannot show the screen
  bool alternate_screen = true;   // terminfo smcup; without it the screen is cleared at the end
};

// Opens the controlling terminal, reads its capabilities, saves its settings
// and installs the signal handlers and the exit handler.
bool tty_open(std::string& error);
// Restores everything and closes the terminal.
void tty_close();
bool tty_is_open();
const TtyCapabilities& tty_capabilities();

// Raw mode, alternate screen, mouse reporting, margins off (tty_enter); all of
// it put back (tty_leave). Both may be called repeatedly.
void tty_enter();
void tty_leave();
bool tty_entered();
// The plain console: raw keys and mouse reporting on the normal screen, no
// alternate screen (only while the presenter's modes are off). Put back by
// tty_leave_plain and by every way out as above.
void tty_enter_plain();
void tty_leave_plain();

// Writes all of `text`; false when the terminal is gone.
bool tty_write(const std::string& text);
// The terminal's size; false when it cannot be read.
bool tty_size(int& columns, int& rows);

enum class TtyWait { timeout, input, signal, lost };
// Sleeps until input, a signal, or timeout_ms.
TtyWait tty_wait(int timeout_ms);
// Reads what is there: the byte count, or -1 when the terminal is gone.
long tty_read(char* buffer, std::size_t size);

// Signals seen since the last call (each flag cleared by reading it).
bool tty_take_resize();
bool tty_take_interrupt();
bool tty_take_continued();

std::uint64_t tty_now_ms();
std::uint64_t tty_bytes_written();
