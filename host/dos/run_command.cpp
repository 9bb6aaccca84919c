// Running a DOS command line through the command interpreter.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/dos/child_wait.h"
#include "host/dos/dir_index.h"
#include "host/dos/file_copy_signals.h"
#include "host/dos/host_fs.h"

extern char** environ;

namespace {

// How long the interpreter has to end once the program is told to.
constexpr int INTERPRETER_GRACE_MS = 2000;

}  // namespace

std::string dos_comspec_host_path() {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec) {
    std::string host;
    return dos_host_path(comspec, host) ? host : std::string();
  }
  return dos_bundled_interpreter_host_path();
}

int dos_run_command(std::string_view line) {
  DirIndexChange change(ChangeBy::another_process);
  std::string comspec = dos_comspec_host_path();
  std::string text(line);
  // The line is one argument: no host shell ever sees it.
  char slash_c[] = "/c";
  char* argv[] = {comspec.data(), slash_c, text.data(), nullptr};
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = 0;
  // The copy's ignoring of the file size signal is not the interpreter's.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  short flags = 0;
  if (copy_signals_xfsz_replaced()) {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    flags |= POSIX_SPAWN_SETSIGDEF;
  }
  // The interpreter starts with the signal mask the program had, not the one
  // held around its start below.
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  posix_spawnattr_setsigmask(&attr, &mask);
  flags |= POSIX_SPAWN_SETSIGMASK;
  posix_spawnattr_setflags(&attr, flags);
  // SIGTERM, SIGHUP and SIGINT sent to the program reach the interpreter too,
  // which passes them on to its own processes: none is left reading the
  // terminal. The interpreter has the longer moment to end, so that its
  // processes end first.
  CommandWait waiting(INTERPRETER_GRACE_MS);
  waiting.block();
  int err =
      comspec.empty() ? ENOENT : posix_spawn(&pid, comspec.c_str(), nullptr, &attr, argv, environ);
  if (err == 0) waiting.add(pid);
  waiting.unblock();
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    waiting.wait();
    std::fputs("Bad or missing Command Interpreter\n", stderr);
    std::fflush(stderr);
    return 1;
  }
  int status = waiting.wait().front();
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

std::string dos_quote_path(std::string_view path) {
  // A double quote cannot be written inside quotes: such a path is refused
  // (empty text) rather than let it end the quoted stretch early.
  if (path.find('"') != std::string_view::npos) return {};
  if (path.find_first_of(" \t|<>&^%") == std::string_view::npos) return std::string(path);
  std::string out = "\"";
  out += path;
  out += '"';
  return out;
}
