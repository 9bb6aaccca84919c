// MORE's terminal: keys come from the controlling terminal, since standard
// input is the text being paged.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos/dos.h"
#include "host/dos/raw_key_guard.h"

namespace {

int tty_fd = -1;

constexpr int CTRL_C = 3;

// Installed for SIGINT while a key is awaited, so that the signal ends the
// wait (the raw-mode guard tells the reader) instead of MORE.
void interrupt_as_key(int) {}

// Reads one byte, waiting at most `timeout_ms` (-1: for ever); -1 when none.
// An interrupt that MORE goes on through reads as Ctrl+C.
int read_byte(int timeout_ms, const RawKeyGuard* guard = nullptr) {
  struct pollfd p = {tty_fd, POLLIN, 0};
  for (;;) {
    if (guard != nullptr && guard->interrupted()) return CTRL_C;
    int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    unsigned char c;
    ssize_t n = read(tty_fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? c : -1;
  }
}

}  // namespace

bool dos_tty_open() {
  if (tty_fd >= 0) return true;
  tty_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_fd >= 0 && !isatty(tty_fd)) {
    close(tty_fd);
    tty_fd = -1;
  }
  return tty_fd >= 0;
}

int dos_tty_read_key() {
  if (tty_fd < 0) return -1;
  struct termios saved, raw;
  if (tcgetattr(tty_fd, &saved) != 0) return -1;
  raw = saved;
  // No echo, no line editing, and Ctrl+C arrives as a key.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // While the key is awaited, the interrupt signal is Ctrl+C typed: it
  // ends the wait as the key does.
  struct sigaction as_key {};
  struct sigaction before {};
  as_key.sa_handler = interrupt_as_key;
  sigemptyset(&as_key.sa_mask);
  sigaction(SIGINT, &as_key, &before);
  if (before.sa_handler == SIG_IGN) sigaction(SIGINT, &before, nullptr);
  int key;
  {
    // A signal that ends MORE first puts the terminal's mode back.
    RawKeyGuard guard(tty_fd, saved);
    tcsetattr(tty_fd, TCSANOW, &raw);
    key = read_byte(-1, &guard);
    if (key == 0x1b) {
      // An extended key is a sequence: read it whole so that its rest is not
      // taken for further keys.
      while (read_byte(30) >= 0) {
      }
    }
    tcsetattr(tty_fd, TCSANOW, &saved);
  }
  sigaction(SIGINT, &before, nullptr);
  return key;
}

void dos_tty_close() {
  if (tty_fd >= 0) close(tty_fd);
  tty_fd = -1;
}

void dos_tty_size(int& rows, int& cols) {
  rows = 25;
  cols = 80;
  struct winsize ws;
  int fd = isatty(1) ? 1 : tty_fd;
  if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 1 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
}
