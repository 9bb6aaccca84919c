// A signal sent to the interpreter alone while it waits for its pipe reaches
// the pipe's processes: none goes on by itself, and the interpreter then
// ends as the signal or the command says.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "host/dos/dos.h"

namespace {

int ready_pipe[2] = {-1, -1};

void tell_ready() {
  char byte = 1;
  ssize_t ignored = write(ready_pipe[1], &byte, 1);
  (void)ignored;
}

volatile sig_atomic_t interrupted = 0;
void note_interrupt(int) {
  interrupted = 1;
}

// The pipe's one process: how it meets the signals.
enum class Stage { waits, ignores_term, stops_at_interrupt };

int run_stage(Stage stage) {
  if (stage == Stage::ignores_term) signal(SIGTERM, SIG_IGN);
  if (stage == Stage::stops_at_interrupt) {
    struct sigaction sa {};
    sa.sa_handler = note_interrupt;
    sigaction(SIGINT, &sa, nullptr);
  }
  tell_ready();
  // As XCOPY does: a Ctrl+C stops it with its own status.
  while (!interrupted) pause();
  return 2;
}

pid_t child_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  in >> child;
  return child;
}

bool gone(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) return true;
  std::size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() &&
         (text[paren + 2] == 'Z' || text[paren + 2] == 'X');
}

constexpr int BREAK_TOLD = 100;

struct Case {
  const char* what;
  Stage stage;
  int sig;
  int ended_by;     // the signal that ends the interpreter, or 0
  int exit_status;  // else its exit status (BREAK_TOLD added when the break is told)
};

const Case CASES[] = {
    {"SIGTERM ends the pipe and then the interpreter", Stage::waits, SIGTERM, SIGTERM, 0},
    {"SIGHUP likewise", Stage::waits, SIGHUP, SIGHUP, 0},
    {"a process that ignores SIGTERM is ended after a moment", Stage::ignores_term, SIGTERM,
     SIGTERM, 0},
    {"SIGINT ends the pipe, and the interpreter the same way", Stage::waits, SIGINT, SIGINT, 0},
    {"a process that handles SIGINT gives its own status, and the break is told",
     Stage::stops_at_interrupt, SIGINT, 0, BREAK_TOLD + 2},
};

}  // namespace

TEST(PipelineSignals, ASignalToTheInterpreterReachesThePipe) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(pipe(ready_pipe), 0);
    pid_t interpreter = fork();
    ASSERT_GE(interpreter, 0);
    if (interpreter == 0) {
      close(ready_pipe[0]);
      DosProcessStage stage;
      Stage kind = c.stage;
      stage.internal = [kind]() { return run_stage(kind); };
      int status = dos_run_pipeline({stage}, nullptr, nullptr);
      // Whether the caller is told that the break, not the command, failed.
      _exit(status + (dos_take_command_break() ? BREAK_TOLD : 0));
    }
    close(ready_pipe[1]);
    pollfd ready{ready_pipe[0], POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 10000), 1) << "the pipe never started";
    close(ready_pipe[0]);
    pid_t stage = child_of(interpreter);
    ASSERT_GT(stage, 0);
    kill(interpreter, c.sig);

    int status = 0;
    pid_t ended = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while ((ended = waitpid(interpreter, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended != interpreter) {
      kill(stage, SIGKILL);
      kill(interpreter, SIGKILL);
      waitpid(interpreter, &status, 0);
      ADD_FAILURE() << "the interpreter went on waiting";
      continue;
    }
    if (c.ended_by != 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), c.ended_by);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), c.exit_status);
    }
    EXPECT_TRUE(gone(stage)) << "the pipe's process goes on alone";
    if (!gone(stage)) kill(stage, SIGKILL);
  }
}
