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

#include "host/dos/child_wait.h"
#include "host/dos/dos.h"
#include "host/dos/file_copy_signals.h"

namespace {

unsigned long processes_started = 0;

// How long the pipe's programs have to end once the interpreter is told to.
constexpr int PIPE_GRACE_MS = 1000;

int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

// In the child: the pipe ends become standard input and output, then the
// stage runs; it never returns.
[[noreturn]] void run_child(const DosProcessStage& stage, int in_fd, int out_fd,
                            const std::vector<int>& close_fds) {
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
  // SIGTERM, SIGHUP and SIGINT sent to the interpreter reach the pipe's
  // processes too; SIGQUIT is theirs alone.
  CommandWait waiting(PIPE_GRACE_MS);
  struct sigaction ignore {};
  struct sigaction old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGQUIT, &ignore, &old_quit);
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
    waiting.block();
    pid_t pid = fork();
    if (pid == 0) {
      // The signals the interpreter passes on while it waits are the child's own.
      command_wait_child_defaults();
      waiting.unblock();
      run_child(stages[i], next_in, out_fd, to_close);
    }
    if (pid > 0) waiting.add(pid);
    waiting.unblock();
    if (pid < 0) {
      failed_status = 127;
      break;
    }
    ++processes_started;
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
  // Like a DOS interpreter, wait for the commands through a Ctrl+C: they see
  // it themselves, and a command ended by it ends its caller the same way.
  std::vector<int> statuses = waiting.wait();
  int last_status = statuses.empty() ? 0 : status_of(statuses.back());
  sigaction(SIGQUIT, &old_quit, nullptr);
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

void dos_raise_interrupt() {
  std::fflush(nullptr);
  raise(SIGINT);
}

void dos_end_by_interrupt() {
  std::fflush(nullptr);
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  _exit(130);
}
