// The controlling terminal over POSIX. Everything a signal handler calls here
// is async-signal-safe: the restore sequence is built before the handlers go
// in, and is written with write() and tcsetattr().
#include "host/term/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

// terminfo, for the capabilities only. Its macros (lines, columns ...) clash
// with ordinary names, so it comes last and its uses are kept to this file.
#include <term.h>

namespace {

// Takes over the controlling terminal, puts it back on each way out, and turns signals into flags
// that the caller collects. tty_open has to succeed first: it saves the modes, builds the escape
// texts and only then installs on_signal. The entered and plain_entered flags record which modes
// are on, and leave_now, shared by normal calls and handlers, undoes what they show. A handler
// sets a flag and pokes the pipe, tty_wait wakes, and the tty_take functions read and clear the
// flag.
int tty_fd = -1;
bool opened = false;
volatile sig_atomic_t entered = 0;
termios saved_modes;
TtyCapabilities capabilities;
// on_signal writes to end 1 and tty_wait polls end 0, so a signal that lands just before the poll
// still ends the wait.
int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t resize_seen = 0;
volatile sig_atomic_t interrupt_seen = 0;
volatile sig_atomic_t continued_seen = 0;
std::uint64_t bytes_written = 0;

// Built once in tty_open; the handlers only write them.
char enter_text[160];
std::size_t enter_length = 0;
char leave_text[200];
std::size_t leave_length = 0;
// The plain console: raw keys and mouse reporting on the normal screen.
const char PLAIN_ENTER_TEXT[] = "\x1b[?1003h\x1b[?1006h";
const char PLAIN_LEAVE_TEXT[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
volatile sig_atomic_t plain_entered = 0;

constexpr int CAUGHT_SIGNALS[] = {SIGINT,   SIGTERM, SIGHUP,  SIGQUIT, SIGABRT,
                                  SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE};
// Entry i belongs to CAUGHT_SIGNALS[i]; installing and removing walk both arrays with the same
// index.
struct sigaction previous_actions[sizeof CAUGHT_SIGNALS / sizeof CAUGHT_SIGNALS[0]];

// write() may take only part of the text, hence the loop. EINTR is retried; another error drops
// the rest, since a handler has nobody to report to.
void write_raw(const char* text, std::size_t length) {
  while (length > 0 && tty_fd >= 0) {
    ssize_t n = ::write(tty_fd, text, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

// The restoring core: safe inside a signal handler.
void leave_now() {
  if (plain_entered) {
    // Cleared before the write, so a handler that interrupts this call does not send the same text
    // again.
    plain_entered = 0;
    write_raw(PLAIN_LEAVE_TEXT, sizeof PLAIN_LEAVE_TEXT - 1);
    ::tcsetattr(tty_fd, TCSADRAIN, &saved_modes);
  }
  if (!entered) return;
  entered = 0;
  write_raw(leave_text, leave_length);
  ::tcsetattr(tty_fd, TCSADRAIN, &saved_modes);
}

// Starts from saved_modes on each call, so repeated calls give the same result and saved_modes
// stays fit for restoring.
void set_raw_modes() {
  termios raw = saved_modes;
  // With ICRNL off Enter arrives as 13, not 10; with IXON off Ctrl+S and Ctrl+Q arrive as bytes.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // With ISIG off Ctrl+C arrives as byte 3 instead of raising SIGINT; a SIGINT sent by another
  // process still reaches on_signal.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read blocks until at least one byte is there, so tty_read belongs after a tty_wait that
  // returned input.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(tty_fd, TCSADRAIN, &raw);
}

void enter_now() {
  if (entered || tty_fd < 0) return;
  set_raw_modes();
  write_raw(enter_text, enter_length);
  entered = 1;
}

void poke_pipe() {
  if (signal_pipe[1] < 0) return;
  // A handler can run between a failed call and the interrupted code's look at errno, so errno
  // must come out unchanged.
  int saved_errno = errno;
  char byte = 1;
  // The pipe does not block. If it is full the byte is dropped, which costs nothing: the bytes
  // already in it wake tty_wait.
  ssize_t ignored = ::write(signal_pipe[1], &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

void on_signal(int sig) {
  switch (sig) {
    case SIGWINCH:
      resize_seen = 1;
      poke_pipe();
      return;
    case SIGINT:
      interrupt_seen = 1;
      poke_pipe();
      return;
    case SIGPIPE:
      return;  // a failed write reports the loss
    case SIGCONT:
      continued_seen = 1;
      poke_pipe();
      return;
    case SIGTSTP: {
      // Stop with the terminal put back; take it again when continued.
      int saved_errno = errno;
      // Read before leave_now, which clears entered.
      bool was_entered = entered;
      leave_now();
      // SIGTSTP is blocked while its handler runs and still leads here, so raise() stops the
      // process only after the default action is set and the signal unblocked. Execution goes on
      // below once SIGCONT arrives.
      struct sigaction dfl;
      std::memset(&dfl, 0, sizeof dfl);
      dfl.sa_handler = SIG_DFL;
      struct sigaction mine;
      ::sigaction(SIGTSTP, &dfl, &mine);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGTSTP);
      ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
      ::raise(SIGTSTP);
      ::sigaction(SIGTSTP, &mine, nullptr);
      // The modes are not entered again here; the flag leaves that to whoever calls
      // tty_take_continued.
      if (was_entered) continued_seen = 1;
      poke_pipe();
      errno = saved_errno;
      return;
    }
    // The raised signal stays blocked until this handler returns; it then ends the process, and
    // the parent sees the real signal as the cause.
    default:
      // SIGTERM, SIGHUP, SIGQUIT, SIGABRT: restore, then the default action
      // (the handler was installed with SA_RESETHAND).
      leave_now();
      ::raise(sig);
      return;
  }
}

void install_handlers() {
  for (std::size_t i = 0; i < sizeof CAUGHT_SIGNALS / sizeof CAUGHT_SIGNALS[0]; ++i) {
    int sig = CAUGHT_SIGNALS[i];
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes interrupted reads and writes, but poll() still fails with EINTR, which
    // tty_wait reports as a signal.
    action.sa_flags = SA_RESTART;
    if (sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT || sig == SIGABRT) {
      action.sa_flags |= SA_RESETHAND;
    }
    ::sigaction(sig, &action, &previous_actions[i]);
    // A stop or end signal that the program was started to ignore (nohup, a
    // background job) stays ignored.
    bool ignorable = sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT;
    if (ignorable && previous_actions[i].sa_handler == SIG_IGN) {
      ::sigaction(sig, &previous_actions[i], nullptr);
    }
  }
}

void remove_handlers() {
  for (std::size_t i = 0; i < sizeof CAUGHT_SIGNALS / sizeof CAUGHT_SIGNALS[0]; ++i) {
    ::sigaction(CAUGHT_SIGNALS[i], &previous_actions[i], nullptr);
  }
}

void at_exit() {
  tty_close();
}

void read_capabilities() {
  capabilities = TtyCapabilities{};
  const char* term = std::getenv("TERM");
  // Compares a prefix, so "linux-16color" counts as the console too.
  if (term != nullptr && std::strncmp(term, "linux", 5) == 0) capabilities.cursor_shapes = false;
  int status = 0;
  // If setupterm fails the defaults stand: cursor_addressing stays true and tty_open goes on.
  if (::setupterm(nullptr, tty_fd, &status) == 0) {
    int colours = ::tigetnum(const_cast<char*>("colors"));
    if (colours > 0) capabilities.colours = colours;
    auto has = [](const char* name) {
      char* value = ::tigetstr(const_cast<char*>(name));
      // tigetstr gives null for an absent capability and -1 for a name that is no string
      // capability.
      return value != nullptr && value != reinterpret_cast<char*>(-1);
    };
    capabilities.alternate_screen = has("smcup");
    capabilities.cursor_addressing = has("cup");
    ::del_curterm(cur_term);
  }
}

// A text that does not fit is left out whole, so no escape sequence is cut in the middle. The
// buffer gets no NUL; length alone marks its end.
void append(char* buffer, std::size_t size, std::size_t& length, const char* text) {
  std::size_t n = std::strlen(text);
  if (length + n < size) {
    std::memcpy(buffer + length, text, n);
    length += n;
  }
}

// Needs the result of read_capabilities, and must run before install_handlers because a handler
// may write leave_text at once.
void build_mode_texts() {
  enter_length = leave_length = 0;
  // Alternate screen (cursor saved), margins off, cursor hidden until the first
  // update places it, mouse: any motion (1003) in SGR encoding (1006).
  append(enter_text, sizeof enter_text, enter_length,
         "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J\x1b[?1003h\x1b[?1006h");
  append(leave_text, sizeof leave_text, leave_length,
         "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m");
  if (capabilities.cursor_shapes) append(leave_text, sizeof leave_text, leave_length, "\x1b[0 q");
  // Without an alternate screen (the Linux console) the program's screen is
  // wiped instead of left behind.
  if (!capabilities.alternate_screen) {
    append(leave_text, sizeof leave_text, leave_length, "\x1b[2J\x1b[H");
  }
  // Leaving the alternate screen comes last, so the steps before it still act on the program's
  // screen.
  append(leave_text, sizeof leave_text, leave_length, "\x1b[?7h\x1b[?25h\x1b[?1049l");
}

}  // namespace

bool tty_open(std::string& error) {
  if (opened) return true;
  // /dev/tty reaches the terminal even when standard input and output are redirected.
  tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_fd < 0) {
    error = "no terminal to show the screen on";
    return false;
  }
  if (::tcgetattr(tty_fd, &saved_modes) != 0) {
    ::close(tty_fd);
    tty_fd = -1;
    error = "the terminal's settings cannot be read";
    return false;
  }
  // Non-blocking at both ends: a handler cannot hang on a full pipe, and the drain loop in
  // tty_wait ends when the pipe is empty.
  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(tty_fd);
    tty_fd = -1;
    error = "no pipe for signals";
    return false;
  }
  read_capabilities();
  // No handler is installed yet, so closing the descriptors and resetting them to -1 is enough to
  // allow another tty_open.
  if (!capabilities.cursor_addressing) {
    ::close(signal_pipe[0]);
    ::close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
    ::close(tty_fd);
    tty_fd = -1;
    error = "the terminal cannot place the cursor (TERM=" +
            std::string(std::getenv("TERM") != nullptr ? std::getenv("TERM") : "") + ")";
    return false;
  }
  build_mode_texts();
  resize_seen = 0;
  interrupt_seen = 0;
  continued_seen = 0;
  install_handlers();
  // Static, so closing and reopening does not register at_exit twice.
  static bool exit_handler = false;
  if (!exit_handler) {
    std::atexit(at_exit);
    exit_handler = true;
  }
  opened = true;
  return true;
}

void tty_close() {
  if (!opened) return;
  // The order matters: leave_now needs tty_fd open, and the handlers must be gone before the
  // descriptors close, or one could write to a reused number.
  leave_now();
  remove_handlers();
  opened = false;
  ::close(signal_pipe[0]);
  ::close(signal_pipe[1]);
  signal_pipe[0] = signal_pipe[1] = -1;
  ::close(tty_fd);
  tty_fd = -1;
}

bool tty_is_open() {
  return opened;
}
const TtyCapabilities& tty_capabilities() {
  return capabilities;
}

void tty_enter() {
  if (!opened) return;
  enter_now();
  bytes_written += enter_length;
}

void tty_leave() {
  if (!opened) return;
  // Counted before leave_now, which clears entered.
  if (entered) bytes_written += leave_length;
  leave_now();
}

void tty_enter_plain() {
  if (!opened || entered || plain_entered) return;
  set_raw_modes();
  write_raw(PLAIN_ENTER_TEXT, sizeof PLAIN_ENTER_TEXT - 1);
  bytes_written += sizeof PLAIN_ENTER_TEXT - 1;
  plain_entered = 1;
}

void tty_leave_plain() {
  if (!opened || !plain_entered) return;
  bytes_written += sizeof PLAIN_LEAVE_TEXT - 1;
  leave_now();
}

bool tty_entered() {
  return entered != 0;
}

bool tty_write(const std::string& text) {
  const char* p = text.data();
  std::size_t length = text.size();
  while (length > 0) {
    ssize_t n = ::write(tty_fd, p, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Waits up to 100 ms for room, then tries again; the number of tries has no limit.
      if (errno == EAGAIN) {
        pollfd out{tty_fd, POLLOUT, 0};
        ::poll(&out, 1, 100);
        continue;
      }
      return false;
    }
    p += n;
    length -= static_cast<std::size_t>(n);
    bytes_written += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool tty_size(int& width, int& height) {
  winsize size{};
  // A size of zero counts as unknown; width and height are then left untouched.
  if (::ioctl(tty_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return false;
  }
  width = size.ws_col;
  height = size.ws_row;
  return true;
}

// Input outranks the other results, so pending bytes are read before a hang-up is reported. If a
// key and a resize come together the result is input and the pipe is already drained, so the flags
// need checking after each return, not only after signal.
TtyWait tty_wait(int timeout_ms) {
  pollfd fds[2] = {{tty_fd, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
  // A negative timeout becomes 0, an immediate check, not poll's endless wait.
  int n = ::poll(fds, 2, timeout_ms < 0 ? 0 : timeout_ms);
  if (n < 0) return errno == EINTR ? TtyWait::signal : TtyWait::lost;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(signal_pipe[0], drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents & POLLIN) return TtyWait::input;
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return TtyWait::lost;
  if (fds[1].revents & POLLIN) return TtyWait::signal;
  return TtyWait::timeout;
}

// 0 means nothing was read this time and the call can be repeated; only -1 means the terminal is
// gone.
long tty_read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(tty_fd, buffer, size);
    if (n > 0) return static_cast<long>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return -1;  // end of file or an error: the terminal is gone
  }
}

bool tty_take_resize() {
  bool seen = resize_seen != 0;
  resize_seen = 0;
  return seen;
}

bool tty_take_interrupt() {
  bool seen = interrupt_seen != 0;
  interrupt_seen = 0;
  return seen;
}

bool tty_take_continued() {
  bool seen = continued_seen != 0;
  continued_seen = 0;
  return seen;
}

// Monotonic, so setting the clock does not disturb intervals. 2 s and 345000000 ns give 2345.
std::uint64_t tty_now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::uint64_t tty_bytes_written() {
  return bytes_written;
}
