// Temporary files that a copy killed outright (SIGKILL) left behind are
// removed by a later copy into their directory once their process is gone,
// and never while it lives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "host/dos/dos.h"
#include "host/dos/file_copy_signals.h"
#include "host/dos/leftovers.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh directory under /tmp and two helper processes, one already ended and
// reaped, the other paused until teardown. Names built from their pids stand for temporaries of a
// dead and a living copier. The copies run in forked children, and the test then compares the
// directory's listing with the names that must remain.
class Leftovers : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/leftovers_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // A process that is gone, and one that lives while the test runs.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    // Reaping matters: an unreaped child stays a zombie that still holds its pid, so kill(pid, 0)
    // would still find it.
    waitpid(gone, nullptr, 0);
    gone_ = gone;
    live_ = fork();
    if (live_ == 0) {
      pause();
      _exit(0);
    }
  }
  void TearDown() override {
    kill(live_, SIGKILL);
    waitpid(live_, nullptr, 0);
    // The variable and the forced mode belong to the whole process, so they would carry over into
    // later tests.
    unsetenv("KELDAR_NO_TMPFILE");
    copy_force_named_temporary(false);
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& data) {
    std::ofstream(path(name), std::ios::binary) << data;
  }
  std::set<std::string> listing() {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  std::string temp(pid_t pid, const std::string& rest) { return temporary_prefix(pid) + rest; }
  // Leftovers of both processes, and names that only look alike.
  std::set<std::string> plant() {
    write(temp(gone_, "0.a.txt.tmp"), std::string(4096, 'a'));
    write(temp(gone_, "3.b.tmp"), "b");
    write(temp(live_, "0.c.txt.tmp"), "c");
    // A directory stays even though its name fits the pattern and its process is gone.
    fs::create_directory(path(temp(gone_, "0.dir.tmp")));
    write(temp(gone_, "x.d.tmp"), "d");
    write("user" + temp(gone_, "0.e.tmp"), "e");
    write(temp(gone_, "0.f.txt"), "f");
    write("src.txt", "source");
    // Only the gone process's 0.a.txt.tmp and 3.b.tmp are missing here; dst.txt is listed ahead of
    // time because the copy creates it.
    return {temp(live_, "0.c.txt.tmp"), temp(gone_, "0.dir.tmp"), temp(gone_, "x.d.tmp"),
            "user" + temp(gone_, "0.e.tmp"), temp(gone_, "0.f.txt"), "src.txt", "dst.txt"};
  }
  std::string dir_;
  pid_t gone_ = 0;
  pid_t live_ = 0;
};

TEST_F(Leftovers, ACopyRemovesTheTemporariesOfGoneProcessesOnly) {
  struct Way {
    const char* what;
    bool forced;
    const char* variable;
  };
  const Way ways[] = {{"named temporaries forced", true, nullptr},
                      {"KELDAR_NO_TMPFILE=1", false, "1"}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    // Empties the directory so that the second way cannot pass on what the first one left.
    for (auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    copy_force_named_temporary(way.forced);
    if (way.variable) setenv("KELDAR_NO_TMPFILE", way.variable, 1);
    std::set<std::string> kept = plant();
    // The sweep is once per directory and process: a child stands for a new run.
    pid_t pid = fork();
    // _exit keeps the child out of the fixture's teardown, which would kill the live process and
    // delete the directory.
    if (pid == 0) _exit(dos_copy_file(path("src.txt"), path("dst.txt")) == CopyStatus::ok ? 0 : 1);
    int ws = 0;
    waitpid(pid, &ws, 0);
    ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
    EXPECT_EQ(listing(), kept);
  }
}

TEST_F(Leftovers, ACopyKilledOutrightIsCleanedUpByTheNextCopy) {
  copy_force_named_temporary(true);
  {
    std::ofstream big(path("big.dat"), std::ios::binary);
    // Writing one byte at offset 536870911 gives a 512 MiB file that is nearly all hole: quick to
    // make, yet slow enough to copy that the kill can land midway.
    big.seekp((512LL << 20) - 1);
    big.put('x');
  }
  write("src.txt", "source");
  pid_t pid = fork();
  if (pid == 0) _exit(dos_copy_file(path("big.dat"), path("target.dat")) == CopyStatus::ok ? 0 : 1);
  // Killed while its temporary file exists.
  const std::string mine = temporary_prefix(pid);
  bool seen = false;
  for (int i = 0; i < 200000 && !seen; ++i)
    for (auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(mine, 0) == 0) seen = true;
  kill(pid, SIGKILL);
  // The pid must be reaped before the next copy runs, or its owner would not be gone yet.
  waitpid(pid, nullptr, 0);
  if (!seen) GTEST_SKIP() << "the copy ended before it could be killed";
  // Looks again because the copy may have finished between the sighting and the kill; with no
  // leftover, the rest would prove nothing.
  bool left = false;
  for (auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind(mine, 0) == 0) left = true;
  if (!left) GTEST_SKIP() << "the copy ended before it could be killed";
  pid_t next = fork();
  if (next == 0) _exit(dos_copy_file(path("src.txt"), path("dst.txt")) == CopyStatus::ok ? 0 : 1);
  int ws = 0;
  waitpid(next, &ws, 0);
  ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  // target.dat is absent too, since the killed copy never completed it.
  EXPECT_EQ(listing(), (std::set<std::string>{"big.dat", "src.txt", "dst.txt"}));
}

}  // namespace
