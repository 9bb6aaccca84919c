// Only temporaries the program can tell are its own (made on this machine, in
// this PID namespace, by a process that is gone) are removed as the trees are
// read, and nothing is while removal is off (a run that only compares).
#include "host/dos/leftovers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos_fixture.h"

namespace {

using Names = std::vector<std::string>;

class DosLeftovers : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    gone_ = fork();
    if (gone_ == 0) _exit(0);
    waitpid(gone_, nullptr, 0);
    live_ = fork();
    if (live_ == 0) {
      pause();
      _exit(0);
    }
    make_dir("A");
    make_dir("B");
    dos_set_tree_roots("C:\\A\\", "C:\\B\\");
  }
  void TearDown() override {
    kill(live_, SIGKILL);
    waitpid(live_, nullptr, 0);
    dos_set_leftover_removal(true);
    dos_set_tree_roots("", "");
    DosFixture::TearDown();
  }
  // The temporary prefix another machine (or PID namespace) would write.
  std::string elsewhere(pid_t pid) {
    std::string own = temporary_prefix(pid);
    std::string other = ".~keldar.0123456789abcdef." + std::to_string(pid) + ".";
    if (other == own) other[9] = '1';
    return other;
  }
  pid_t gone_ = 0;
  pid_t live_ = 0;
};

TEST_F(DosLeftovers, OnlyOwnTemporariesOfGoneProcessesAreRemovedAndNoneWhenRemovalIsOff) {
  struct Case {
    const char* what;
    std::string name;
    bool removed;  // while removal is on
  };
  const Case cases[] = {
      {"a user's look-alike", ".~keldar.99999.0.notes.tmp", false},
      {"a look-alike with a gone process's number",
       ".~keldar." + std::to_string(gone_) + ".0.notes.tmp", false},
      {"a live process's temporary", temporary_prefix(live_) + "0.live.tmp", false},
      {"another machine's temporary", elsewhere(gone_) + "0.other.tmp", false},
      {"this process's own temporary", temporary_prefix(getpid()) + "0.mine.tmp", false},
      {"a gone process's temporary", temporary_prefix(gone_) + "0.dead.tmp", true},
      {"a gone process's second attempt", temporary_prefix(gone_) + "12.dead.txt.tmp", true},
  };
  for (bool removal : {false, true}) {
    SCOPED_TRACE(removal ? "removal on" : "removal off");
    dos_set_leftover_removal(removal);
    Names kept{".", ".."};
    for (const Case& c : cases) {
      make_file("A/" + c.name, c.what);
      if (!removal || !c.removed) kept.push_back(c.name);
    }
    std::sort(kept.begin() + 2, kept.end());
    dos_reload_environment();
    EXPECT_EQ(names("C:\\A\\*.*"), kept);
    // Asked by name, too.
    for (const Case& c : cases) {
      int fd = open(host("A").c_str(), O_RDONLY | O_DIRECTORY);
      ASSERT_GE(fd, 0);
      make_file("A/" + c.name, c.what);
      EXPECT_EQ(remove_if_leftover(fd, c.name.c_str()), removal && c.removed) << c.what;
      close(fd);
    }
  }
}

}  // namespace
