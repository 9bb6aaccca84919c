// Waiting for a command's processes, with the signals that end the program
// passed on to them.
#include "host/dos/child_wait.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/dos/dos.h"

namespace {

constexpr int PASSED_ON[] = {SIGTERM, SIGHUP, SIGINT};
constexpr std::size_t PASSED_COUNT = sizeof PASSED_ON / sizeof PASSED_ON[0];
constexpr std::size_t MAX_WATCHED = 64;

// Only one wait is active at a time (the interpreter runs one line at a time).
volatile pid_t watched[MAX_WATCHED];
volatile sig_atomic_t watched_count = 0;
volatile sig_atomic_t ending_signal = 0;  // SIGTERM or SIGHUP that came
volatile sig_atomic_t interrupt_came = 0;
struct sigaction previous[PASSED_COUNT];
bool command_break = false;

void pass_on(int sig) {
  for (sig_atomic_t i = 0; i < watched_count; ++i) kill(watched[i], sig);
  if (sig == SIGINT)
    interrupt_came = 1;
  else
    ending_signal = sig;
}

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

sigset_t passed_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : PASSED_ON) sigaddset(&set, sig);
  return set;
}

bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

CommandWait::CommandWait(int grace_ms) : grace_ms_(grace_ms) {
  for (int fd = 0; fd <= 2 && tty_fd_ < 0; ++fd)
    if (tcgetattr(fd, &tty_mode_) == 0) tty_fd_ = fd;
  watched_count = 0;
  ending_signal = 0;
  interrupt_came = 0;
  struct sigaction ours {};
  ours.sa_handler = pass_on;
  ours.sa_mask = passed_set();
  ours.sa_flags = 0;  // no restart: the wait sees the signal
  for (std::size_t k = 0; k < PASSED_COUNT; ++k) {
    sigaction(PASSED_ON[k], &ours, &previous[k]);
    // Ignored before: still ignored, and not passed on.
    if (previous[k].sa_handler == SIG_IGN) sigaction(PASSED_ON[k], &previous[k], nullptr);
  }
}

CommandWait::~CommandWait() {
  if (!waited_) wait();
}

void CommandWait::block() {
  sigset_t set = passed_set();
  sigprocmask(SIG_BLOCK, &set, &blocked_before_);
}

void CommandWait::unblock() {
  sigprocmask(SIG_SETMASK, &blocked_before_, nullptr);
}

void CommandWait::add(pid_t pid) {
  pids_.push_back(pid);
  if (static_cast<std::size_t>(watched_count) < MAX_WATCHED) {
    watched[watched_count] = pid;
    watched_count = static_cast<sig_atomic_t>(watched_count + 1);
  }
}

int CommandWait::wait_one(pid_t pid) {
  int status = 0;
  for (;;) {
    if (ending_signal != 0 && deadline_ms_ < 0) deadline_ms_ = now_ms() + grace_ms_;
    if (deadline_ms_ < 0) {
      pid_t r = waitpid(pid, &status, 0);
      if (r == pid) return status;
      if (r < 0 && errno != EINTR) return 1 << 8;
      continue;
    }
    // The program is to end: the process gets its moment, then no more.
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return 1 << 8;
    if (now_ms() >= deadline_ms_) {
      kill(pid, SIGKILL);
      while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
      }
      return r == pid ? status : 1 << 8;
    }
    poll(nullptr, 0, 10);
  }
}

void CommandWait::put_back_terminal_mode() {
  if (tty_fd_ < 0) return;
  termios now{};
  if (tcgetattr(tty_fd_, &now) != 0 || same_mode(now, tty_mode_)) return;
  // Only a process of this command changed it, so this process's group has
  // the terminal; a stop for writing from the background must not come.
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before);
  tcsetattr(tty_fd_, TCSANOW, &tty_mode_);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

std::vector<int> CommandWait::wait() {
  waited_ = true;
  // A signal that came before the last process was added reaches them all.
  if (int sig = ending_signal) {
    for (pid_t pid : pids_) kill(pid, sig);
  } else if (interrupt_came) {
    for (pid_t pid : pids_) kill(pid, SIGINT);
  }
  std::vector<int> statuses;
  bool signalled = false;
  bool interrupted = false;  // a process ended by the interrupt
  bool failed = false;
  for (pid_t pid : pids_) {
    int status = wait_one(pid);
    if (WIFSIGNALED(status)) {
      signalled = true;
      if (WTERMSIG(status) == SIGINT) interrupted = true;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    statuses.push_back(status);
  }
  watched_count = 0;
  if (signalled || ending_signal != 0 || interrupt_came) put_back_terminal_mode();
  for (std::size_t k = 0; k < PASSED_COUNT; ++k) {
    struct sigaction now {};
    sigaction(PASSED_ON[k], nullptr, &now);
    if (now.sa_handler == pass_on) sigaction(PASSED_ON[k], &previous[k], nullptr);
  }
  if (int sig = ending_signal) {
    ending_signal = 0;
    raise(sig);
  }
  // The command failed after an interrupt (XCOPY stops with its own status),
  // or was ended by it: the break is the user's, not the command's failure.
  if (interrupted || (interrupt_came && failed)) command_break = true;
  interrupt_came = 0;
  // A command ended by Ctrl+C ends its caller the same way.
  if (interrupted) raise(SIGINT);
  return statuses;
}

void command_wait_child_defaults() {
  for (int sig : PASSED_ON) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    if (now.sa_handler != SIG_IGN) signal(sig, SIG_DFL);
  }
}

bool dos_take_command_break() {
  bool seen = command_break;
  command_break = false;
  return seen;
}
