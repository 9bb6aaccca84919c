// The safe file copy under COPY and XCOPY: what it keeps, and that no failure
// (a full disk, a signal) damages the old target or leaves a temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/file_copy_signals.h"

namespace fs = std::filesystem;

namespace {

constexpr long long STAMP_NS = 1709630430123456789LL;

class FileCopy : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/file_copy_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    copy_force_named_temporary(GetParam());
  }
  void TearDown() override {
    copy_force_named_temporary(false);
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& data, mode_t mode = 0644) {
    std::ofstream(path(name), std::ios::binary) << data;
    chmod(path(name).c_str(), mode);
    struct timespec t[2] = {{STAMP_NS / 1000000000, STAMP_NS % 1000000000},
                            {STAMP_NS / 1000000000, STAMP_NS % 1000000000}};
    utimensat(AT_FDCWD, path(name).c_str(), t, 0);
  }
  std::string read(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::set<std::string> listing() {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  void make_sparse(const std::string& name, off_t size) {
    int fd = open(path(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
  }
  // Starts a child that copies big.dat over target.dat and waits until its
  // temporary file is being written; returns the child's pid.
  pid_t start_slow_copy(bool catch_interrupt) {
    make_sparse("big.dat", 256LL * 1024 * 1024);
    write("target.dat", "the old target\n");
    pid_t pid = fork();
    if (pid == 0) {
      if (catch_interrupt) dos_catch_interrupt();
      CopyStatus s = dos_copy_file(path("big.dat"), path("target.dat"));
      _exit(s == CopyStatus::interrupted ? 42 : static_cast<int>(s));
    }
    return pid;
  }
  // True once the child holds a file of the directory open for writing.
  bool wait_for_temporary(pid_t pid) {
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (int i = 0; i < 200000; ++i) {
      std::error_code ec;
      for (auto& e : fs::directory_iterator(fds, ec)) {
        std::string target = fs::read_symlink(e.path(), ec).string();
        if (target.rfind(dir_, 0) == 0 && target != path("big.dat") && target != path("target.dat"))
          return true;
      }
      if (ec) return false;
    }
    return false;
  }
  std::string dir_;
};

TEST_P(FileCopy, KeepsDataTimeAndModeWithOwnerWrite) {
  write("src.txt", std::string("data\0with nul\n", 14), 0454);
  write("dst.txt", "old");
  ASSERT_EQ(dos_copy_file(path("src.txt"), path("dst.txt")), CopyStatus::ok);
  EXPECT_EQ(read("dst.txt"), std::string("data\0with nul\n", 14));
  struct stat st;
  ASSERT_EQ(stat(path("dst.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, STAMP_NS);
  EXPECT_EQ(st.st_mode & 07777, 0654u);
  // A new target too, and an empty source.
  write("empty.txt", "");
  ASSERT_EQ(dos_copy_file(path("empty.txt"), path("new.txt")), CopyStatus::ok);
  EXPECT_EQ(read("new.txt"), "");
  EXPECT_EQ(listing(), (std::set<std::string>{"src.txt", "dst.txt", "empty.txt", "new.txt"}));
}

// The mode is the source's less the creation mask, with the owner write bit,
// as cp gives a new file: for a new target and over an old one alike (a
// stick's 0777 files come out 0755 under 022); each case in its own process,
// whose mask it sets before the first copy.
TEST_P(FileCopy, ModeIsTheSourcesLessTheCreationMask) {
  struct Case {
    mode_t mask;
    mode_t source;
    mode_t expected;
  };
  const Case cases[] = {
      {022, 0777, 0755},  {022, 0644, 0644},  {022, 0444, 0644}, {077, 0777, 0700},
      {077, 0644, 0600},  {077, 0444, 0600},  {0, 0600, 0600},   {027, 0755, 0750},
      {0777, 0444, 0200}, {022, 06755, 0755}, {0, 01777, 0777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "mask " << c.mask << " source " << c.source);
    write("src.txt", "data", c.source);
    write("old.txt", "old");
    fs::remove(path("new.txt"));
    pid_t pid = fork();
    if (pid == 0) {
      umask(c.mask);
      bool ok = dos_copy_file(path("src.txt"), path("new.txt")) == CopyStatus::ok &&
                dos_copy_file(path("src.txt"), path("old.txt")) == CopyStatus::ok;
      _exit(ok ? 0 : 1);
    }
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, 0), pid);
    ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
    for (const char* name : {"new.txt", "old.txt"}) {
      struct stat st;
      ASSERT_EQ(stat(path(name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.expected) << name;
      EXPECT_EQ(read(name), "data") << name;
    }
    chmod(path("src.txt").c_str(), 0644);
  }
}

TEST_P(FileCopy, ReportsSourceAndTargetErrors) {
  write("src.txt", "x");
  int err = 0;
  EXPECT_EQ(dos_copy_file(path("nosuch"), path("dst"), &err), CopyStatus::source_error);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(dos_copy_file(dir_, path("dst")), CopyStatus::source_error);
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
  EXPECT_EQ(dos_copy_file(path("fifo"), path("dst")), CopyStatus::source_error) << "no hang";
  unlink(path("fifo").c_str());
  EXPECT_EQ(dos_copy_file(path("src.txt"), path("missing/dst"), &err), CopyStatus::target_error);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(listing(), std::set<std::string>{"src.txt"});
}

TEST_P(FileCopy, FullDiskKeepsTheOldTarget) {
  write("big.dat", std::string(256 * 1024, 'x'));
  write("target.dat", "the old target\n");
  pid_t pid = fork();
  if (pid == 0) {
    struct rlimit limit = {64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(dos_copy_file(path("big.dat"), path("target.dat")) == CopyStatus::disk_full ? 0 : 1);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  ASSERT_TRUE(WIFEXITED(ws)) << "killed by signal " << WTERMSIG(ws);
  EXPECT_EQ(WEXITSTATUS(ws), 0);
  EXPECT_EQ(read("target.dat"), "the old target\n");
  EXPECT_EQ(listing(), (std::set<std::string>{"big.dat", "target.dat"}));
}

TEST_P(FileCopy, FatalSignalsLeaveNoTemporaryFile) {
  // Only an unnamed temporary file survives nothing at all, SIGKILL included.
  std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP};
  if (!GetParam()) signals.push_back(SIGKILL);
  for (int sig : signals) {
    pid_t pid = start_slow_copy(false);
    bool seen = wait_for_temporary(pid);
    kill(pid, sig);
    int ws = 0;
    waitpid(pid, &ws, 0);
    if (!seen || !WIFSIGNALED(ws)) {
      GTEST_SKIP() << "the copy ended before the signal";
    }
    EXPECT_EQ(WTERMSIG(ws), sig);
    EXPECT_EQ(read("target.dat"), "the old target\n") << "signal " << sig;
    EXPECT_EQ(listing(), (std::set<std::string>{"big.dat", "target.dat"})) << "signal " << sig;
  }
}

TEST_P(FileCopy, CaughtInterruptStopsTheCopy) {
  pid_t pid = start_slow_copy(true);
  bool seen = wait_for_temporary(pid);
  kill(pid, SIGINT);
  int ws = 0;
  waitpid(pid, &ws, 0);
  ASSERT_TRUE(WIFEXITED(ws));
  if (!seen || WEXITSTATUS(ws) == 0) GTEST_SKIP() << "the copy ended before the signal";
  EXPECT_EQ(WEXITSTATUS(ws), 42);
  EXPECT_EQ(read("target.dat"), "the old target\n");
  EXPECT_EQ(listing(), (std::set<std::string>{"big.dat", "target.dat"}));
}

volatile sig_atomic_t own_handler_runs = 0;
void own_handler(int) {
  own_handler_runs = own_handler_runs + 1;
}

// Held for a run, the copy's handlers are invisible between copies: the
// program's own handler runs at once, a default action still ends the
// process, and the release puts the program's handler back.
TEST(CopySignalsHeld, SignalsBetweenCopiesGoWhereTheyWouldHaveGone) {
  char tmpl[] = "/tmp/file_copy_held_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::ofstream(dir + "/src") << "data";
  pid_t pid = fork();
  if (pid == 0) {
    struct sigaction own {};
    own.sa_handler = own_handler;
    sigaction(SIGHUP, &own, nullptr);
    dos_copy_signals_hold();
    int step = 1;
    raise(SIGHUP);
    if (own_handler_runs != 1) _exit(step);
    ++step;
    if (dos_copy_file(dir + "/src", dir + "/one") != CopyStatus::ok) _exit(step);
    ++step;
    raise(SIGHUP);
    if (own_handler_runs != 2) _exit(step);
    ++step;
    dos_copy_signals_release();
    struct sigaction now {};
    sigaction(SIGHUP, nullptr, &now);
    if (now.sa_handler != own_handler) _exit(step);
    dos_copy_signals_hold();
    raise(SIGTERM);  // default action: the process ends
    _exit(100);
  }
  int ws = 0;
  ASSERT_EQ(waitpid(pid, &ws, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(ws) && WTERMSIG(ws) == SIGTERM)
      << "exit " << (WIFEXITED(ws) ? WEXITSTATUS(ws) : -1);
  EXPECT_TRUE(fs::exists(dir + "/one"));
  fs::remove_all(dir);
}

void restore_and_raise(int sig) {
  raise(sig);  // reset to the default by SA_RESETHAND: the process ends
}

// A handler that ends the process by raising its signal again, as a terminal
// that is put back first does: the held handlers hand it on with its own
// flags, so the process ends instead of handling the signal without end.
TEST(CopySignalsHeld, AHandlerThatRaisesAgainEndsTheProcess) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(10);  // a signal handled without end would never finish
    struct sigaction once {};
    once.sa_handler = restore_and_raise;
    once.sa_flags = SA_RESETHAND;
    sigaction(SIGHUP, &once, nullptr);
    dos_copy_signals_hold();
    raise(SIGHUP);
    _exit(100);
  }
  int ws = 0;
  ASSERT_EQ(waitpid(pid, &ws, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(ws) && WTERMSIG(ws) == SIGHUP)
      << (WIFSIGNALED(ws) ? WTERMSIG(ws) : -WEXITSTATUS(ws));
}

INSTANTIATE_TEST_SUITE_P(Temporary, FileCopy, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Named") : std::string("Unnamed");
                         });

}  // namespace
