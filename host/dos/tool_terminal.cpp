// MORE's terminal: keys come from the controlling terminal, since standard
// input is the text being paged.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos/dos.h"

namespace {

int tty_fd = -1;

// Reads one byte, waiting at most `timeout_ms` (-1: for ever); -1 when none.
int read_byte(int timeout_ms) {
  struct pollfd p = {tty_fd, POLLIN, 0};
  for (;;) {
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
  tcsetattr(tty_fd, TCSANOW, &raw);
  int key = read_byte(-1);
  if (key == 0x1b) {
    // An extended key is a sequence: read it whole so that its rest is not
    // taken for further keys.
    while (read_byte(30) >= 0) {
    }
  }
  tcsetattr(tty_fd, TCSANOW, &saved);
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
