// The checking pass after an action pass: whatever another process changes
// between the two passes, its verdict is the one a full compare of the trees
// gives: on file systems that report their changes (the temporary directory's
// and tmpfs, where pairs nothing touched are not walked again), on one taken
// for one that does not, and on a FUSE mount (bindfs).
#include <fcntl.h>
#include <sys/xattr.h>

#include <cstdlib>

#include "app/engine/engine.h"
#include "host/dos/dir_index.h"
#include "tests/host/dos/dos_fixture.h"

namespace {

// Whole seconds since 1970, and the point every file time here is offset from. File f03 gets BASE
// + 180, so a change that writes BASE + 180 to an f03 leaves its time equal to its partner's.
constexpr std::time_t BASE = 1'600'000'000;

void set_time(const std::string& path, std::time_t t) {
  timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The temporary stream is closed at the end of its own statement, before the time is set. Were it
// still open, its later flush would stamp the file with the current time.
void write_file(const std::string& path, const std::string& data, std::time_t t) {
  std::ofstream(path, std::ios::binary) << data;
  set_time(path, t);
}

// Used by the changes, which run inside in_other_process. _exit ends that process at once, without
// exit handlers or a flush of stdio buffers.
void must(bool done, const std::string& what) {
  if (!done) {
    std::perror(what.c_str());
    _exit(1);
  }
}

struct Change {
  const char* name;
  // A plain function pointer, so the lambdas in the table capture nothing and get the tree's root
  // as their argument.
  void (*apply)(const std::string& root);
  // The verdict expected from both the checking pass and the full compare that follows it.
  bool still_different;
  // Pairs the checking pass passes over where the store reports its changes
  // (of the top pair, x, y and y/deep).
  std::uint64_t known;
};

// The action pass copies A/x/f01 over B/x/f01; nothing else differs.
const Change CHANGES[] = {
    {"nothing", [](const std::string&) {}, false, 4},
    {"the copied file's time set back",
     [](const std::string& r) { set_time(r + "/B/x/f01", BASE); }, true, 4},
    {"an outside write to a file of the copied pair",
     [](const std::string& r) { std::ofstream(r + "/B/x/f05", std::ios::app) << "more"; }, true, 4},
    {"an outside write keeping the time",
     [](const std::string& r) { write_file(r + "/A/y/f03", "other data", BASE + 180); }, false, 4},
    {"a new file", [](const std::string& r) { write_file(r + "/B/y/new", "n", BASE); }, true, 4},
    {"a file erased",
     [](const std::string& r) { must(unlink((r + "/B/y/f02").c_str()) == 0, "unlink"); }, true, 4},
    {"a file renamed",
     [](const std::string& r) {
       must(rename((r + "/B/y/f02").c_str(), (r + "/B/y/f02.old").c_str()) == 0, "rename");
     },
     true, 4},
    {"a time changed as touch -d does",
     [](const std::string& r) { set_time(r + "/A/y/f04", BASE - 86400); }, true, 4},
    {"a file changed in a subdirectory",
     [](const std::string& r) { set_time(r + "/B/y/deep/f01", BASE + 3600); }, true, 4},
    {"a file made hidden (only traced then)",
     [](const std::string& r) {
       // The length 3 stores the text 0x2 without its terminating null; flags 0 creates the
       // attribute or replaces it.
       must(setxattr((r + "/A/y/f06").c_str(), "user.DOSATTRIB", "0x2", 3, 0) == 0, "setxattr");
     },
     false, 4},
    {"a file made a directory",
     [](const std::string& r) {
       // The order matters: mkdir fails while the file still holds the name.
       must(unlink((r + "/B/y/f03").c_str()) == 0 && mkdir((r + "/B/y/f03").c_str(), 0755) == 0,
            "mkdir");
     },
     true, 3},
    {"a name that differs only in case added",
     [](const std::string& r) { write_file(r + "/B/y/F03", "data", BASE + 180); }, true, 3},
    {"a new subdirectory in a directory that had none",
     [](const std::string& r) { must(mkdir((r + "/B/y/deep/sub").c_str(), 0755) == 0, "mkdir"); },
     true, 4},
    {"a file changed through its second name, in another directory",
     [](const std::string& r) { set_time(r + "/elsewhere/f07", BASE - 3600); }, true, 4},
    {"two directories swapped",
     [](const std::string& r) {
       // The swap goes through the spare name t, because rename cannot replace a directory that
       // has entries. Afterwards A/x/f01 (BASE + 7200) faces the old B/y/f01 (BASE + 60), and deep
       // sits under B/x while A has it under y.
       must(rename((r + "/B/x").c_str(), (r + "/B/t").c_str()) == 0 &&
                rename((r + "/B/y").c_str(), (r + "/B/x").c_str()) == 0 &&
                rename((r + "/B/t").c_str(), (r + "/B/y").c_str()) == 0,
            "rename");
     },
     true, 1},
};

// The between-passes hook takes no arguments, so the change and the root reach it through these
// two globals. Both must be set before a run that uses change_between_passes, which dereferences
// the pointer.
const Change* current_change = nullptr;
std::string current_root;

void change_between_passes() {
  in_other_process([] { current_change->apply(current_root); });
}

enum class Store { notified, tmpfs, unreported, fuse };

// True for the stores where pairs are expected to be passed over; for the other two the tests
// expect a count of 0.
bool notified(Store store) {
  return store == Store::notified || store == Store::tmpfs;
}

class CheckPass : public DosFixture, public ::testing::WithParamInterface<Store> {
 protected:
  // Empty also means that nothing is mounted, and TearDown then skips the unmount.
  std::string backing;  // what the FUSE mount at B shows
  std::string saved_tmpdir_;

  void SetUp() override {
    if (GetParam() == Store::tmpfs) {
      struct stat st {};
      if (stat("/dev/shm", &st) != 0 || !S_ISDIR(st.st_mode)) GTEST_SKIP() << "no /dev/shm";
      const char* tmpdir = getenv("TMPDIR");
      saved_tmpdir_ = tmpdir ? tmpdir : "";
      // Set before DosFixture::SetUp, so that the fixture can pick it up when it makes its tree;
      // TearDown puts the old value back.
      setenv("TMPDIR", "/dev/shm", 1);
    }
    DosFixture::SetUp();
    // A process-wide switch, set for each store and turned off again in TearDown so that it does
    // not leak into later tests.
    dir_index_treat_all_as_unreported(GetParam() == Store::unreported);
    if (GetParam() == Store::fuse) {
      backing = host("B.store");
      make_dir("B.store");
      make_dir("B");
      std::string mount = "bindfs --no-allow-other " + backing + " " + host("B") + " 2>/dev/null";
      if (std::system(mount.c_str()) != 0) {
        // Cleared so that TearDown does not try to unmount what was never mounted.
        backing.clear();
        GTEST_SKIP() << "bindfs cannot mount here";
      }
    }
    for (const char* side : {"A", "B"}) {
      for (const char* dir : {"", "/x", "/y", "/y/deep"}) {
        std::string d = std::string(side) + dir;
        // For the FUSE store B already exists as the mount point, so only missing directories are
        // made.
        if (!std::filesystem::exists(host(d))) make_dir(d);
        for (int i = 1; i <= 8; ++i) {
          char name[8];
          std::snprintf(name, sizeof name, "/f%02d", i);
          // Both sides get the same names, data and times, from BASE + 60 for f01 to BASE + 480
          // for f08, so the trees start out equal.
          write_file(host(d + name), "data", BASE + 60 * i);
        }
      }
    }
    // The one difference to act on: A/x/f01 becomes 7140 seconds newer than B/x/f01.
    set_time(host("A/x/f01"), BASE + 7200);
    make_dir("elsewhere");
    // A hard link: both names share one inode, so a time set through elsewhere/f07 also changes
    // A/y/f07 without touching any name in A/y.
    ASSERT_EQ(link(host("A/y/f07").c_str(), host("elsewhere/f07").c_str()), 0);
    run_seams.between_passes = change_between_passes;
  }

  void TearDown() override {
    run_seams.between_passes = nullptr;
    dir_index_treat_all_as_unreported(false);
    dir_index_clear();
    if (!backing.empty()) {
      // Lazily: descriptors this process keeps may still lead into it.
      std::string unmount = "fusermount -u -z " + host("B");
      ASSERT_EQ(std::system(unmount.c_str()), 0);
    }
    DosFixture::TearDown();
    if (GetParam() == Store::tmpfs) {
      if (saved_tmpdir_.empty())
        unsetenv("TMPDIR");
      else
        setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    }
  }

  // The last line a run writes to standard output.
  static std::string run(std::vector<const char*> args) {
    // The options and counters are globals, so a second run in the same test would otherwise start
    // with what the first one left.
    run_options = RunOptions{};
    check_pass = 0;
    differs = 0;
    args.insert(args.begin(), "KELDAR");
    parse_arguments(static_cast<int>(args.size()), args.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run_driver();
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // Trailing newlines are dropped, then the line is cut out after the newline before it. For
    // "a\nbc\n" end is 3 and start 1, giving two characters from index 2. With no earlier newline
    // start is npos, and the unsigned end - npos wraps to end + 1, the full length.
    std::size_t end = out.find_last_not_of('\n');
    std::size_t start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - start);
  }
};

TEST_P(CheckPass, GivesTheVerdictOfAFullCompare) {
  for (const Change& change : CHANGES) {
    SCOPED_TRACE(change.name);
    // Each change needs a fresh tree, so the fixture is rebuilt inside the loop; the first round
    // replaces the tree made before the test body.
    TearDown();
    SetUp();
    if (IsSkipped()) return;
    current_change = &change;
    current_root = root;
    // The counter runs on across runs, so only the difference around this run counts. It is read
    // again before the compare below.
    std::uint64_t known = check_pass_known_pairs();
    std::string verdict = run({"C:\\A", "C:\\B", "/s", "/y"});
    std::uint64_t known_now = check_pass_known_pairs() - known;
    // Without this the hook could apply the change a second time during the compare.
    run_seams.between_passes = nullptr;
    std::string compare = run({"C:\\A", "C:\\B", "/s", "/i"});
    // The full compare is held to the table as well, so a wrong expectation in a row shows up here
    // and not only in the verdict.
    EXPECT_EQ(compare, change.still_different ? "Some file(s) specified are different"
                                              : "File(s) specified are the same");
    EXPECT_EQ(verdict, change.still_different ? "Some file(s) specified are still different"
                                              : "File(s) specified are now the same");
    EXPECT_EQ(known_now, notified(GetParam()) ? change.known : 0u);
  }
}

// More directories than the indexes keep: a change in one read long before
// the checking pass is still seen, and the others are passed over.
TEST_P(CheckPass, SeesChangesInDirectoriesNoLongerKept) {
  if (IsSkipped()) return;
  constexpr int MANY = 150;
  for (const char* side : {"A", "B"})
    for (int i = 0; i < MANY; ++i) {
      char dir[8];
      std::snprintf(dir, sizeof dir, "/p%03d", i);
      make_dir(side + std::string(dir));
      write_file(host(side + std::string(dir) + "/f"), "data", BASE);
    }
  current_root = root;
  run_seams.between_passes = [] {
    // Only p000 changes, the first of the 150 made; its file ends an hour later than the one in A.
    in_other_process([] { set_time(current_root + "/B/p000/f", BASE + 3600); });
  };
  std::uint64_t known = check_pass_known_pairs();
  EXPECT_EQ(run({"C:\\A", "C:\\B", "/s", "/y"}), "Some file(s) specified are still different");
  // The 4 pairs of the basic tree plus 150 make 154: the changed pair counts as passed over too,
  // yet its difference must reach the verdict.
  EXPECT_EQ(check_pass_known_pairs() - known, notified(GetParam()) ? 4u + MANY : 0u);
}

// A difference the action pass did not act on (under /c a file on one side
// only is left as it is) stays one, though nothing changed it since.
TEST_P(CheckPass, KeepsWhatTheRunLeftDifferent) {
  if (IsSkipped()) return;
  write_file(host("B/y/only"), "o", BASE);
  // SetUp installed change_between_passes, but this test sets no current_change, which is null
  // when the test runs alone.
  run_seams.between_passes = nullptr;
  std::uint64_t known = check_pass_known_pairs();
  EXPECT_EQ(run({"C:\\A", "C:\\B", "/s", "/y", "/c"}),
            "Some file(s) specified are still different");
  // All four pairs are passed over, so the difference in y has to be carried over from the action
  // pass.
  EXPECT_EQ(check_pass_known_pairs() - known, notified(GetParam()) ? 4u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Stores, CheckPass,
                         ::testing::Values(Store::notified, Store::tmpfs, Store::unreported,
                                           Store::fuse),
                         [](const auto& info) {
                           switch (info.param) {
                             case Store::notified:
                               return "Notified";
                             case Store::tmpfs:
                               return "Tmpfs";
                             case Store::unreported:
                               return "Unreported";
                             default:
                               return "Fuse";
                           }
                         });

}  // namespace
