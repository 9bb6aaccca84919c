// A key read with the terminal in raw mode: a signal that comes meanwhile
// finds the terminal's mode put back first. Private to host/dos.
#pragma once

#include <termios.h>

// Installs, for its lifetime, handlers for SIGTERM, SIGHUP, SIGQUIT and
// SIGINT (those not ignored) that put `saved` back on `fd` and then hand the
// signal to the handler it had before: the default ends the process with the
// terminal as it was, a handler of the program's own sees it as usual. The
// handlers do not restart the read, so that an interrupt the program goes on
// through ends the wait (interrupted()). One guard at a time.
class RawKeyGuard {
 public:
  RawKeyGuard(int fd, const termios& saved);
  ~RawKeyGuard();
  RawKeyGuard(const RawKeyGuard&) = delete;
  RawKeyGuard& operator=(const RawKeyGuard&) = delete;
  // True once SIGINT came and the program went on.
  bool interrupted() const;
};
