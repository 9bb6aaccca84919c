// Console keys for the command mode: one keystroke without echo.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/dos/dir_index.h"
#include "host/dos/dos.h"
#include "host/dos/raw_key_guard.h"

namespace {

int pending_scan = -1;  // the scan code still owed after a 0

// Scan codes of the terminal's escape sequences (xterm, the Linux console).
struct KeySequence {
  const char* text;
  int scan;
};
constexpr KeySequence SEQUENCES[] = {
    {"[A", 0x48},   {"[B", 0x50},   {"[C", 0x4D},   {"[D", 0x4B},   {"[H", 0x47},   {"[F", 0x4F},
    {"OA", 0x48},   {"OB", 0x50},   {"OC", 0x4D},   {"OD", 0x4B},   {"OH", 0x47},   {"OF", 0x4F},
    {"[1~", 0x47},  {"[7~", 0x47},  {"[4~", 0x4F},  {"[8~", 0x4F},  {"[2~", 0x52},  {"[3~", 0x53},
    {"[5~", 0x49},  {"[6~", 0x51},  {"OP", 0x3B},   {"OQ", 0x3C},   {"OR", 0x3D},   {"OS", 0x3E},
    {"[11~", 0x3B}, {"[12~", 0x3C}, {"[13~", 0x3D}, {"[14~", 0x3E}, {"[15~", 0x3F}, {"[17~", 0x40},
    {"[18~", 0x41}, {"[19~", 0x42}, {"[20~", 0x43}, {"[21~", 0x44}, {"[23~", 0x85}, {"[24~", 0x86},
    {"[[A", 0x3B},  {"[[B", 0x3C},  {"[[C", 0x3D},  {"[[D", 0x3E},  {"[[E", 0x3F},
};

constexpr int CTRL_C = 3;
constexpr int INTERRUPTED = -2;

// One byte; -1 at the end of input or on an error, INTERRUPTED when an
// interrupt the program goes on through came while it was awaited.
int read_byte(int timeout_ms, const RawKeyGuard* guard = nullptr) {
  if (timeout_ms >= 0) {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return -1;
  }
  unsigned char c = 0;
  for (;;) {
    if (guard != nullptr && guard->interrupted()) return INTERRUPTED;
    ssize_t n = read(0, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

// The signal a terminal's special character would raise, or 0.
int signal_of(const termios& mode, int c) {
  if (c < 0 || c == _POSIX_VDISABLE) return 0;
  if (c == mode.c_cc[VINTR]) return SIGINT;
  if (c == mode.c_cc[VQUIT]) return SIGQUIT;
  if (c == mode.c_cc[VSUSP]) return SIGTSTP;
  return 0;
}

int read_terminal_key() {
  termios saved{};
  if (tcgetattr(0, &saved) != 0) return read_byte(-1);
  // A signal that ends the program first puts the terminal's mode back.
  RawKeyGuard guard(0, saved);
  for (;;) {
    termios raw = saved;
    // The terminal's own signals are off while the key is read, so that the
    // mode is put back before Ctrl+C ends the program the default way.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);  // Enter gives 13, as DOS
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
    int c = read_byte(-1, &guard);
    if (c == INTERRUPTED) {
      // The interrupt signal the program handles reads as Ctrl+C typed.
      tcsetattr(0, TCSANOW, &saved);
      return CTRL_C;
    }
    if (c == 27) {
      // A lone Esc is told from a sequence by a short wait for more bytes.
      std::string seq;
      int b;
      while (seq.size() < 8 && (b = read_byte(30)) >= 0) {
        seq += static_cast<char>(b);
        if (seq.size() >= 2 && ((b >= 'A' && b <= 'Z') || b == '~')) break;
      }
      if (!seq.empty()) {
        c = 27;  // an unknown sequence reads as Esc
        for (const KeySequence& k : SEQUENCES)
          if (seq == k.text) {
            c = 0;
            pending_scan = k.scan;
          }
      }
    }
    tcsetattr(0, TCSANOW, &saved);
    int sig = (saved.c_lflag & ISIG) ? signal_of(saved, c) : 0;
    if (!sig) return c;
    raise(sig);
    // Caught or ignored: Ctrl+C and Ctrl+\ are then keys; after a stop the
    // key is read again.
    if (sig != SIGTSTP) return c;
  }
}

}  // namespace

int dos_read_key() {
  if (pending_scan >= 0) {
    int scan = pending_scan;
    pending_scan = -1;
    return scan;
  }
  int c = dos_stdin_is_terminal() ? read_terminal_key() : read_byte(-1);
  dos_user_answered();
  return c < 0 ? 'n' : c;
}

void dos_user_answered() {
  // What the user did while the answer was awaited is seen by the next lookup.
  dir_index_new_step();
  dir_index_entries_may_change();
}

bool dos_stdin_is_terminal() {
  return isatty(0) == 1;
}
bool dos_stdout_is_terminal() {
  return isatty(1) == 1;
}
