// Waiting for the processes of a command line. Private to host/dos.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <vector>

// From its making until wait() a command's processes are watched: SIGTERM,
// SIGHUP and SIGINT sent to this process alone are passed on to them (those
// the program does not ignore), so that none goes on by itself still reading
// the terminal. Make it before the processes are started; block() and
// unblock() around each start keep a signal from coming between the start
// and add().
class CommandWait {
 public:
  // `grace_ms`: how long the processes have to end after SIGTERM or SIGHUP
  // before they are killed outright.
  explicit CommandWait(int grace_ms);
  ~CommandWait();
  CommandWait(const CommandWait&) = delete;
  CommandWait& operator=(const CommandWait&) = delete;

  void block();
  void unblock();
  void add(pid_t pid);
  // Waits for every process added and gives their wait statuses in order.
  // When one ended by a signal, the terminal's mode is put back as it was
  // at the making (MORE may have been ended in raw mode). The handlers the
  // program had come back, and SIGTERM or SIGHUP that came meanwhile, or
  // SIGINT where it ended a process, is raised again for them: the default
  // ends this process the same way; a handler of the program's own sees it.
  // A process that handles SIGINT itself (XCOPY) gives its own status.
  std::vector<int> wait();

 private:
  int wait_one(pid_t pid);
  void put_back_terminal_mode();

  int grace_ms_;
  int tty_fd_ = -1;
  termios tty_mode_{};
  sigset_t blocked_before_{};
  long long deadline_ms_ = -1;
  std::vector<pid_t> pids_;
  bool waited_ = false;
};

// In a child just started (before exec or an internal command): the
// signals the wait passes on get their default action again.
void command_wait_child_defaults();
