// The bundled interpreter's processes: a pipe of programs and internal
// commands, each in its own process, with real pipes between them.
#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/file_copy_signals.h"

namespace {

unsigned long processes_started = 0;

// The pipe's processes while the interpreter waits for them: a signal that
// ends the interpreter (SIGTERM, SIGHUP) ends them too, so that none goes on
// alone.
constexpr std::size_t MAX_FORWARDED = 64;
volatile pid_t forward_to[MAX_FORWARDED];
volatile sig_atomic_t forward_count = 0;
volatile sig_atomic_t forwarded_signal = 0;

void forward_signal(int sig) {
  for (sig_atomic_t i = 0; i < forward_count; ++i) kill(forward_to[i], sig);
  forwarded_signal = sig;
}

constexpr int FORWARDED_SIGNALS[] = {SIGTERM, SIGHUP};

int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

// In the child: the pipe ends become standard input and output, then the
// stage runs; it never returns.
[[noreturn]] void run_child(const DosProcessStage& stage, int in_fd, int out_fd,
                            const std::vector<int>& close_fds) {
  // The child must not inherit the parent's choice to ignore Ctrl+C while it waits.
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  if (in_fd >= 0 && in_fd != 0) dup2(in_fd, 0);
  if (out_fd >= 0 && out_fd != 1) dup2(out_fd, 1);
  for (int fd : close_fds)
    if (fd > 2) close(fd);
  if (stage.program.empty()) {
    // An internal command: the C streams of this process now are the pipe.
    // Input the parent had read ahead belongs to the parent, not to the pipe.
    if (in_fd >= 0 && in_fd != 0) __fpurge(stdin);
    std::clearerr(stdin);
    int status = stage.internal ? stage.internal() : 0;
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status & 0xff);
  }
  std::vector<char*> argv;
  for (const std::string& a : stage.argv) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(stage.program.c_str()));
  argv.push_back(nullptr);
  // The copy's ignoring of the file size signal is not the program's.
  if (copy_signals_xfsz_replaced()) signal(SIGXFSZ, SIG_DFL);
  execv(stage.program.c_str(), argv.data());
  std::fprintf(stderr, "Bad command or file name\n");
  _exit(127);
}

}  // namespace

int dos_run_pipeline(const std::vector<DosProcessStage>& stages, std::FILE* input,
                     std::FILE* output) {
  if (stages.empty()) return 0;
  // What the parent has buffered must not be written twice by the children.
  std::fflush(nullptr);
  int first_in = input ? fileno(input) : 0;
  int last_out = output ? fileno(output) : 1;
  std::vector<pid_t> pids;
  std::vector<int> open_fds;  // pipe ends still held by the parent
  int next_in = first_in;
  int failed_status = -1;
  for (std::size_t i = 0; i < stages.size(); ++i) {
    int out_fd = last_out;
    int pipe_fds[2] = {-1, -1};
    if (i + 1 < stages.size()) {
      if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        failed_status = 127;
        break;
      }
      out_fd = pipe_fds[1];
      open_fds.push_back(pipe_fds[0]);
      open_fds.push_back(pipe_fds[1]);
    }
    std::vector<int> to_close = open_fds;
    pid_t pid = fork();
    if (pid == 0) run_child(stages[i], next_in, out_fd, to_close);
    if (pid < 0) {
      failed_status = 127;
      break;
    }
    ++processes_started;
    pids.push_back(pid);
    // The parent keeps only the read end of the new pipe, for the next stage.
    if (next_in != first_in) {
      close(next_in);
      std::erase(open_fds, next_in);
    }
    if (pipe_fds[1] >= 0) {
      close(pipe_fds[1]);
      std::erase(open_fds, pipe_fds[1]);
    }
    next_in = pipe_fds[0];
  }
  for (int fd : open_fds) close(fd);
  // Like a DOS interpreter, wait for the commands through a Ctrl+C: they see it
  // themselves and end with their own status.
  struct sigaction ignore, old_int, old_quit;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ignore.sa_flags = 0;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  forward_count = 0;
  forwarded_signal = 0;
  std::size_t held = 0;
  for (pid_t pid : pids)
    if (held < MAX_FORWARDED) forward_to[held++] = pid;
  forward_count = static_cast<sig_atomic_t>(held);
  struct sigaction forward {};
  forward.sa_handler = forward_signal;
  sigemptyset(&forward.sa_mask);
  for (int sig : FORWARDED_SIGNALS) sigaddset(&forward.sa_mask, sig);
  struct sigaction old_forwarded[2];
  for (std::size_t k = 0; k < 2; ++k) {
    sigaction(FORWARDED_SIGNALS[k], &forward, &old_forwarded[k]);
    // Ignored before: still ignored, and not passed on.
    if (old_forwarded[k].sa_handler == SIG_IGN) sigaction(FORWARDED_SIGNALS[k], &old_forwarded[k], nullptr);
  }
  int last_status = 0;
  bool interrupted = false;
  for (std::size_t i = 0; i < pids.size(); ++i) {
    int ws = 0;
    while (waitpid(pids[i], &ws, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(ws) && WTERMSIG(ws) == SIGINT) interrupted = true;
    if (i + 1 == pids.size()) last_status = status_of(ws);
  }
  forward_count = 0;
  for (std::size_t k = 0; k < 2; ++k) sigaction(FORWARDED_SIGNALS[k], &old_forwarded[k], nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  // The signal that ended the pipe's processes now ends the interpreter, as
  // it would have at once.
  if (int sig = forwarded_signal) {
    forwarded_signal = 0;
    raise(sig);
  }
  // A command ended by Ctrl+C ends its caller the same way, as the user meant.
  if (interrupted && old_int.sa_handler == SIG_DFL) raise(SIGINT);
  if (failed_status >= 0) return failed_status;
  return last_status;
}

unsigned long dos_process_count() {
  return processes_started;
}

std::FILE* dos_open_null(const char* mode) {
  return std::fopen("/dev/null", mode);
}

std::FILE* dos_open_discard() {
  cookie_io_functions_t discard{};
  discard.write = [](void*, const char*, size_t size) -> ssize_t {
    return static_cast<ssize_t>(size);
  };
  return fopencookie(nullptr, "w", discard);
}

std::string dos_self_host_path() {
  std::vector<char> buffer(4096);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

bool dos_stream_is_terminal(std::FILE* stream) {
  return stream && isatty(fileno(stream));
}

void dos_end_by_interrupt() {
  std::fflush(nullptr);
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  _exit(130);
}
