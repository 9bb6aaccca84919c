// What the host layer cannot vouch for is never handed out as ordinary: a
// directory that could not be read, a link, a name or path DOS cannot hold;
// and no operation below the run's tree roots follows a link.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>

#include "dos_fixture.h"
#include "host/dos/dir_index.h"
#include "host/dos/leftovers.h"
#include "host/dos/tree_guard.h"

namespace {

using Names = std::vector<std::string>;

// Gives the reason a search recorded for leaving `name` out, or null when it is not among the
// names left out. The pointer leads into `rec`, so it holds only until the record is changed.
const char* reason_of(const FindRecord& rec, const std::string& name) {
  for (const LeftOutName& l : rec.left_out)
    if (l.name == name) return l.reason.c_str();
  return nullptr;
}

// A file that cannot be opened reads as an empty string, so callers compare with text that is not
// empty.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DosSafety : public DosFixture {
 protected:
  // The tree roots outlast a test because they belong to the process and its environment. Two
  // empty strings clear them, so the next test starts without any.
  void TearDown() override {
    dos_set_tree_roots("", "");
    DosFixture::TearDown();
  }
};

// Runs `body` as an unprivileged user (when this process is root) in a child
// process and gives back what it wrote.
std::string as_unprivileged(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(3);
    std::string out = body();
    if (write(fds[1], out.data(), out.size()) < 0) _exit(4);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return out;
}

TEST_F(DosSafety, ADirectoryThatCannotBeReadIsNeitherEmptyNorMissing) {
  chmod(root.c_str(), 0755);
  make_dir("a");
  make_file("a/file");
  for (const char* d : {"a/closed", "a/unsearchable", "a/way", "a/way/deep"}) make_dir(d);
  make_file("a/closed/keep.txt", "k");
  make_file("a/unsearchable/keep.txt", "k");
  chmod(host("a/closed").c_str(), 0000);
  chmod(host("a/unsearchable").c_str(), 0444);  // names readable, entries not
  chmod(host("a/way").c_str(), 0000);

  using Search = int (*)(std::string_view, FindRecord&);
  struct Case {
    const char* what;
    Search search;
    const char* pattern;
    int error;  // 0: not there
  };
  Search all = [](std::string_view p, FindRecord& r) {
    return dos_find_first(p, ATTR_ALL_KINDS, r);
  };
  Search dirs = [](std::string_view p, FindRecord& r) {
    return dos_find_first_dir(p, ATTR_ALL_KINDS, r);
  };
  Search name = [](std::string_view p, FindRecord& r) { return dos_find_name(p, r); };
  const Case cases[] = {
      {"closed, every name", all, "C:\\A\\CLOSED\\*.*", EACCES},
      {"closed, directories", dirs, "C:\\A\\CLOSED\\*.*", EACCES},
      {"closed, names only", name, "C:\\A\\CLOSED\\*.*", EACCES},
      {"closed, one name", all, "C:\\A\\CLOSED\\KEEP.TXT", EACCES},
      {"closed, one name only", name, "C:\\A\\CLOSED\\KEEP.TXT", EACCES},
      {"unsearchable, entries", all, "C:\\A\\UNSEARCHABLE\\*.*", EACCES},
      {"closed on the way", all, "C:\\A\\WAY\\DEEP\\*.*", EACCES},
      {"missing", all, "C:\\A\\NONE\\*.*", 0},
      {"missing, names only", name, "C:\\A\\NONE\\X", 0},
      {"a file, not a directory", all, "C:\\A\\FILE\\*.*", 0},
      {"nothing matches", all, "C:\\A\\*.XYZ", 0},
  };
  std::string got = as_unprivileged([&] {
    std::string out;
    for (const Case& c : cases) {
      // To the end of the search: a read may fail part way.
      FindRecord rec;
      int r = c.search(c.pattern, rec);
      while (r == 0) r = dos_find_next(rec);
      out += std::string(c.what) + "|" + std::to_string(r != 0) + "|" + std::to_string(rec.error) +
             "|" + rec.error_text + "\n";
    }
    return out;
  });
  std::string expected;
  for (const Case& c : cases)
    expected += std::string(c.what) + "|1|" + std::to_string(c.error) + "|" +
                (c.error ? std::strerror(c.error) : "") + "\n";
  EXPECT_EQ(got, expected);
}

TEST_F(DosSafety, NoDescriptorsLeftIsAnError) {
  make_dir("fresh");
  make_file("fresh/x");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // open gives the lowest free number, and a limit of that number forbids it. If it is 5,
  // descriptors 0 to 4 stay usable and the next open fails with EMFILE.
  int lowest = open("/dev/null", O_RDONLY);
  ASSERT_GE(lowest, 0);
  close(lowest);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  FindRecord rec;
  int r = dos_find_first("C:\\FRESH\\*.*", ATTR_ALL_KINDS, rec);
  // The results are copied and the old limit is put back before they are checked, so a failing
  // check does not leave the process short of descriptors.
  int error = rec.error;
  std::string text = rec.error_text;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_NE(r, 0);
  EXPECT_EQ(error, EMFILE);
  EXPECT_EQ(text, std::strerror(EMFILE));
  // With handles again, the same directory reads as it is.
  EXPECT_EQ(names("C:\\FRESH\\*.*"), (Names{".", "..", "x"}));
}

TEST_F(DosSafety, TheHostTimeComesInNanoseconds) {
  make_file("t.txt", "x");
  make_dir("d");
  const std::int64_t ns = 1709630430123456789LL;
  for (const char* n : {"t.txt", "d"}) {
    // The value splits into 1709630430 seconds and 123456789 nanoseconds. The second element is
    // the modification time, the one that rec.mtime_ns must give back whole.
    timespec t[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, host(n).c_str(), t, 0), 0);
  }
  FindRecord rec;
  ASSERT_TRUE(find_one("C:\\T.TXT", rec));
  EXPECT_EQ(rec.mtime_ns, ns);
  ASSERT_EQ(dos_find_first_dir("C:\\D", ATTR_ALL_KINDS, rec), 0);
  EXPECT_EQ(rec.mtime_ns, ns);
}

TEST_F(DosSafety, NamesEndingInADotOrABlankAreLeftOut) {
  make_dir("t");
  for (const char* n : {"foo.", "bar ", "two..", "ok", "noext", "a.b"})
    make_file(std::string("t/") + n);
  make_dir("t/dir.");
  FindRecord rec;
  EXPECT_EQ(names("C:\\T\\*.*"), (Names{".", "..", "a.b", "noext", "ok"}));
  ASSERT_EQ(dos_find_first("C:\\T\\*.*", ATTR_ALL_KINDS, rec), 0);
  for (const char* n : {"bar ", "dir.", "foo.", "two.."}) {
    ASSERT_NE(reason_of(rec, n), nullptr) << n;
    EXPECT_STREQ(reason_of(rec, n), "name cannot stand in a DOS path") << n;
  }
  dos_find_close(rec);
}

TEST_F(DosSafety, AComponentEndingInADotMeansTheNameWithoutIt) {
  make_dir("t");
  make_file("t/noext", "n");
  struct Case {
    const char* given;
    const char* full;
  };
  // All trailing dots go, so "NOEXT.." becomes NOEXT, but "." and ".." as whole components are
  // resolved as steps in the path.
  const Case cases[] = {
      {"C:\\T\\NOEXT.", "C:\\T\\NOEXT"},
      {"C:\\T.\\NOEXT..", "C:\\T\\NOEXT"},
      {"C:\\T\\SUB.\\", "C:\\T\\SUB\\"},
      {"C:\\T\\*.", "C:\\T\\*."},  // a pattern keeps its dot
      {"C:\\T\\..", "C:\\"},
      {"C:\\T\\.", "C:\\T"},
  };
  for (const Case& c : cases) {
    std::string full;
    ASSERT_TRUE(dos_full_path(c.given, full)) << c.given;
    EXPECT_EQ(full, c.full) << c.given;
  }
  std::string h;
  ASSERT_TRUE(dos_host_path("C:\\T\\NOEXT.", h));
  EXPECT_EQ(h, host("t/noext"));
  FindRecord rec;
  ASSERT_TRUE(find_one("C:\\T\\NOEXT.", rec));
  EXPECT_STREQ(rec.name, "noext");
  // Creation follows the same rule as lookup: the directory on the host is MADE, without the dot.
  EXPECT_EQ(dos_make_dir("C:\\T\\MADE."), 0);
  struct stat st {};
  EXPECT_EQ(stat(host("t/MADE").c_str(), &st), 0);
  EXPECT_NE(stat(host("t/MADE.").c_str(), &st), 0);
}

TEST_F(DosSafety, ANameWhosePathWouldPassTheDosLimitIsLeftOut) {
  // "C:\" + 200 characters + "\" leaves 55 characters for a name.
  std::string dir(200, 'd');
  make_dir(dir);
  // The directory with its backslashes takes 3 + 200 + 1 = 204 characters. 55 more give 259,
  // exactly the limit, and 56 give 260.
  std::string fits(55, 'f'), too_long(56, 'g');
  make_file(dir + "/" + fits);
  make_file(dir + "/" + too_long);
  make_dir(dir + "/" + std::string(60, 's'));
  FindRecord rec;
  std::string pattern = "C:\\" + dir + "\\*.*";
  ASSERT_EQ(dos_find_first(pattern, ATTR_ALL_KINDS, rec), 0);
  EXPECT_EQ(names(pattern), (Names{".", "..", fits}));
  ASSERT_NE(reason_of(rec, too_long), nullptr);
  EXPECT_STREQ(reason_of(rec, too_long), "path too long for DOS");
  EXPECT_STREQ(reason_of(rec, std::string(60, 's')), "path too long for DOS");
  dos_find_close(rec);
  // Looked up by its name, the same answer.
  ASSERT_NE(dos_find_name("C:\\" + dir + "\\" + too_long, rec), 0);
  EXPECT_STREQ(reason_of(rec, too_long), "path too long for DOS");
}

TEST_F(DosSafety, AnEmptyDriveMapIsTheDefaultMap) {
  map_drives("");
  EXPECT_TRUE(dos_drive_mapped(3));
  // By default C: is the host's root directory, and TMP finds /tmp through the matching without
  // case.
  std::string h;
  ASSERT_TRUE(dos_host_path("C:\\", h));
  EXPECT_EQ(h, "/");
  ASSERT_TRUE(dos_host_path("C:\\TMP", h));
  EXPECT_EQ(h, "/tmp");
}

TEST_F(DosSafety, FifosAndDevicesAreNeverOpenedForReading) {
  ASSERT_EQ(mkfifo(host("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("fifo", host("fifolink").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", host("device").c_str()), 0);
  // A link is judged by what it leads to, so the links to a FIFO and to a device are refused like
  // the FIFO itself.
  for (const char* n : {"C:\\FIFO", "C:\\FIFOLINK", "C:\\DEVICE"}) {
    std::FILE* f = dos_open_file(n, "rb");  // would block on a FIFO without a writer
    EXPECT_EQ(f, nullptr) << n;
    if (f) std::fclose(f);
  }
  make_file("real", "data");
  // No tree roots are set in this test, and a link to a regular file opens as usual.
  ASSERT_EQ(symlink("real", host("reallink").c_str()), 0);
  std::FILE* f = dos_open_file("C:\\REALLINK", "rb");
  ASSERT_NE(f, nullptr) << "a link to a file reads as the file";
  char buffer[8] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 4u);
  std::fclose(f);
}

// Trees A and B, a directory outside both, and links from B's tree to it.
class DosTreeRoots : public DosSafety {
 protected:
  void SetUp() override {
    DosSafety::SetUp();
    for (const char* d : {"A", "B", "B/sub", "outside"}) make_dir(d);
    make_file("A/new.txt", "new data");
    make_file("outside/victim", "outside data");
    make_file("outside/ro", "read-only outside");
    // The read-only mode is a probe: if dos_make_writable followed a link to this file,
    // expect_outside_untouched would find the mode changed.
    chmod(host("outside/ro").c_str(), 0444);
    ASSERT_EQ(symlink("../outside", host("B/d").c_str()), 0);
    ASSERT_EQ(symlink("../../outside", host("B/sub/deeper").c_str()), 0);
    ASSERT_EQ(symlink("../outside/victim", host("B/flink").c_str()), 0);
    ASSERT_EQ(symlink("../outside/ro", host("B/rolink").c_str()), 0);
    dos_set_tree_roots("C:\\A\\", "C:\\B\\");
  }
  // Compares contents, mode and the list of names, so a write, a chmod, a deletion or a new file
  // that got through a link each shows.
  void expect_outside_untouched() {
    EXPECT_EQ(slurp(host("outside/victim")), "outside data");
    EXPECT_EQ(slurp(host("outside/ro")), "read-only outside");
    struct stat st {};
    ASSERT_EQ(stat(host("outside/ro").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    Names inside;
    for (auto& e : std::filesystem::directory_iterator(host("outside")))
      inside.push_back(e.path().filename().string());
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (Names{"ro", "victim"}));
  }
  // Translation must succeed even for a path that leads through a link. The refusal is expected
  // from the operation that uses the path, not from here.
  std::string host_of(const std::string& dos) {
    std::string h;
    EXPECT_TRUE(dos_host_path(dos, h)) << dos;
    return h;
  }
  void check_no_link_followed();
};

TEST_F(DosTreeRoots, NoOperationFollowsALinkInADirectoryComponent) {
  check_no_link_followed();
}

TEST_F(DosTreeRoots, NoOperationFollowsALinkAlsoOneComponentAtATime) {
  // The switch holds for the whole process, so it is turned back at the end.
  // check_no_link_followed has only EXPECT checks of its own, and an ASSERT inside its helper
  // leaves just the helper, so the last line is reached.
  tree_guard_use_openat2(false);
  check_no_link_followed();
  tree_guard_use_openat2(true);
}

void DosTreeRoots::check_no_link_followed() {
  const std::string source = host("A/new.txt");
  // One link lies directly in the root of B and the other below a real directory, so both the
  // first and a later step of the way are tried.
  for (const char* way : {"C:\\B\\D\\", "C:\\B\\SUB\\DEEPER\\"}) {
    SCOPED_TRACE(way);
    std::string w = way;
    EXPECT_NE(dos_copy_file(source, host_of(w + "VICTIM")), CopyStatus::ok);
    EXPECT_NE(dos_copy_file(source, host_of(w + "NEWFILE")), CopyStatus::ok);
    EXPECT_NE(dos_erase_file(w + "VICTIM"), 0);
    EXPECT_NE(dos_make_dir(w + "MADE"), 0);
    // The call's result is not looked at; the mode of outside/ro, compared below, tells whether it
    // went through the link.
    dos_make_writable(w + "RO");
    // Opening for writing would already empty the file behind the link, even with nothing written.
    std::FILE* f = dos_open_file(w + "VICTIM", "wb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
    f = dos_open_file(w + "VICTIM", "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
    FindRecord rec;
    EXPECT_NE(dos_find_first(w + "*.*", ATTR_ALL_KINDS, rec), 0);
    // The search must report an error as well as fail: with rec.error at 0 the directory would
    // pass for one that does not exist.
    EXPECT_NE(rec.error, 0) << "a link on the way is no missing directory";
    expect_outside_untouched();
  }
}

TEST_F(DosTreeRoots, ALinkToAFileIsReadAsTheFileAndReplacedItselfOnTheTargetSide) {
  // Making a link writable changes nothing behind it.
  dos_make_writable("C:\\B\\ROLINK");
  expect_outside_untouched();
  // Read as the file on the source side.
  ASSERT_EQ(dos_copy_file(host_of("C:\\B\\FLINK"), host("A/copied")), CopyStatus::ok);
  EXPECT_EQ(slurp(host("A/copied")), "outside data");
  // A copy onto a link replaces the link itself.
  ASSERT_EQ(dos_copy_file(host("A/new.txt"), host_of("C:\\B\\FLINK")), CopyStatus::ok);
  struct stat st {};
  // lstat looks at the entry itself; stat would report a regular file even if the link were still
  // there.
  ASSERT_EQ(lstat(host("B/flink").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(slurp(host("B/flink")), "new data");
  // Erasing a link erases the link itself.
  EXPECT_EQ(dos_erase_file("C:\\B\\ROLINK"), 0);
  EXPECT_NE(lstat(host("B/rolink").c_str(), &st), 0);
  expect_outside_untouched();
  // Below the roots, real directories work as ever, and their indexes are
  // kept up to date by notifications.
  EXPECT_EQ(names("C:\\B\\SUB\\*.*"), (Names{".", ".."}));  // "deeper" is a link
  EXPECT_TRUE(dir_index_followed(host("B/sub")));
  EXPECT_EQ(dos_make_dir("C:\\B\\SUB\\NEW"), 0);
  EXPECT_EQ(dos_copy_file(host("A/new.txt"), host_of("C:\\B\\SUB\\NEW\\X")), CopyStatus::ok);
  EXPECT_EQ(slurp(host("B/sub/NEW/X")), "new data");
}

TEST_F(DosTreeRoots, TheWayToTheRootsMayHoldLinks) {
  ASSERT_EQ(symlink("B", host("viaB").c_str()), 0);
  // The link is the root directory's own name here. Links are followed up to and including the
  // root, and only what lies below it is guarded.
  dos_set_tree_roots("C:\\A\\", "C:\\VIAB\\");
  EXPECT_EQ(dos_make_dir("C:\\VIAB\\SUB\\MADE"), 0);
  EXPECT_EQ(dos_copy_file(host("A/new.txt"), host_of("C:\\VIAB\\SUB\\MADE\\X")), CopyStatus::ok);
  EXPECT_EQ(slurp(host("B/sub/MADE/X")), "new data");
  EXPECT_EQ(names("C:\\VIAB\\SUB\\MADE\\*.*"), (Names{".", "..", "X"}));
  // The links below it still lead nowhere.
  EXPECT_NE(dos_copy_file(host("A/new.txt"), host_of("C:\\VIAB\\D\\VICTIM")), CopyStatus::ok);
  expect_outside_untouched();
}

TEST_F(DosTreeRoots, ADirectorySwappedForALinkAfterItWasReadLeadsNowhere) {
  make_dir("B/swap");
  make_file("B/swap/victim", "inside");
  // Listing first means that the directory has been read as a real one, and `target` is translated
  // while that still holds.
  EXPECT_EQ(names("C:\\B\\SWAP\\*.*"), (Names{".", "..", "victim"}));
  std::string target = host_of("C:\\B\\SWAP\\VICTIM");
  ASSERT_EQ(rename(host("B/swap").c_str(), host("B/swapped").c_str()), 0);
  ASSERT_EQ(symlink("../outside", host("B/swap").c_str()), 0);
  // The first copy uses the host path from before the swap, the second one translated after it.
  // Both must fail, so the check cannot rest on what was true at translation.
  EXPECT_NE(dos_copy_file(host("A/new.txt"), target), CopyStatus::ok);
  EXPECT_NE(dos_copy_file(host("A/new.txt"), host_of("C:\\B\\SWAP\\VICTIM")), CopyStatus::ok);
  EXPECT_NE(dos_erase_file("C:\\B\\SWAP\\VICTIM"), 0);
  expect_outside_untouched();
}

// A copy handed to the pool opens its directories on the worker: what it
// reports, and what it leaves, is what the copy made here and now gives.
TEST_F(DosTreeRoots, APooledCopyEndsAsTheCopyMadeHereAndNow) {
  make_dir("B/swap");
  make_file("B/swap/victim", "inside");
  const std::string swapped_target = host_of("C:\\B\\SWAP\\VICTIM");
  ASSERT_EQ(rename(host("B/swap").c_str(), host("B/swapped").c_str()), 0);
  ASSERT_EQ(symlink("../outside", host("B/swap").c_str()), 0);
  struct Case {
    const char* what;
    std::string source, target;
  };
  const Case cases[] = {
      {"into a directory", host("A/new.txt"), host("B/sub/copied")},
      {"onto the tree's root", host("A/new.txt"), host("B/rooted")},
      {"through a linked directory", host("A/new.txt"), host_of("C:\\B\\D\\NEWFILE")},
      {"through a deeper link", host("A/new.txt"), host_of("C:\\B\\SUB\\DEEPER\\VICTIM")},
      {"into a directory swapped for a link", host("A/new.txt"), swapped_target},
      {"into a missing directory", host("A/new.txt"), host("B/gone/x")},
      {"from a linked directory", host_of("C:\\B\\D\\VICTIM"), host("A/taken")},
      {"from a missing file", host("A/none.txt"), host("B/sub/none")},
  };
  dos_copy_signals_hold();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int here_err = 0;
    CopyStatus here = dos_copy_file(c.source, c.target, &here_err);
    // A target that could be made is made again by the pool; the others
    // may lead outside the trees, and are only looked at from there.
    if (here == CopyStatus::ok) {
      ASSERT_EQ(unlink(c.target.c_str()), 0);
    }
    std::shared_ptr<DosPooledCopy> job = dos_copy_start(c.source, c.target, 3);
    ASSERT_NE(job, nullptr);
    int pooled_err = 0;
    EXPECT_EQ(dos_copy_wait(*job, &pooled_err), here);
    EXPECT_EQ(pooled_err, here_err);
    if (here == CopyStatus::ok) {
      EXPECT_EQ(slurp(c.target), "new data");
    }
    expect_outside_untouched();
  }
  dos_copy_signals_release();
  EXPECT_EQ(slurp(host("B/sub/copied")), "new data");
  EXPECT_EQ(slurp(host("B/swapped/victim")), "inside");
}

// A pooled copy given the directories its check looked in writes into the
// directory the check found, not into what its path leads to later (here a
// link to outside), and takes a directory only where it is its path's own.
TEST_F(DosTreeRoots, APooledCopyWritesWhereItsCheckLooked) {
  make_dir("B/other");
  struct Case {
    const char* what;
    const char* checked;  // the DOS path the check looked up
    std::string target;   // the copy's target, its host path
    bool swap;            // B/sub swapped for a link to outside after the check
    const char* landed;   // where the copy's data are found
    const char* not_landed;
  };
  const Case cases[] = {
      {"the directory checked, swapped for a link since", "C:\\B\\SUB\\HELD", host("B/sub/held"),
       true, "B/moved/held", "outside/held"},
      {"another directory than the target's", "C:\\B\\OTHER\\ELSE", host("B/sub/else"), false,
       "B/sub/else", "B/other/else"},
  };
  dos_copy_signals_hold();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FindRecord source_rec, target_rec;
    DosLookedIn source_in, target_in;
    ASSERT_EQ(dos_find_now("C:\\A\\NEW.TXT", ATTR_ALL_KINDS, source_rec, false, &source_in), 0);
    ASSERT_NE(dos_find_now(c.checked, ATTR_ALL_KINDS, target_rec, false, &target_in), 0);
    ASSERT_NE(target_in.dir, nullptr);
    if (c.swap) {
      ASSERT_EQ(rename(host("B/sub").c_str(), host("B/moved").c_str()), 0);
      ASSERT_EQ(symlink("../outside", host("B/sub").c_str()), 0);
    }
    std::shared_ptr<DosPooledCopy> job =
        dos_copy_start(host("A/new.txt"), c.target, 3, &source_in, &target_in);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(dos_copy_wait(*job), CopyStatus::ok);
    EXPECT_EQ(slurp(host(c.landed)), "new data");
    EXPECT_FALSE(std::filesystem::exists(host(c.not_landed)));
    expect_outside_untouched();
    if (c.swap) {
      ASSERT_EQ(unlink(host("B/sub").c_str()), 0);
      ASSERT_EQ(rename(host("B/moved").c_str(), host("B/sub").c_str()), 0);
    }
  }
  dos_copy_signals_release();
}

// The roots' descriptors are what the workers open from: they are not closed
// under a copy still under way.
TEST_F(DosTreeRoots, NewRootsWaitForTheCopiesUnderWay) {
  make_file("A/big", std::string(4 << 20, 'b'));
  dos_copy_signals_hold();
  std::vector<std::shared_ptr<DosPooledCopy>> jobs;
  for (int i = 0; i < 24; ++i) {
    jobs.push_back(dos_copy_start(host("A/big"), host("B/sub/c" + std::to_string(i)), 3));
    ASSERT_NE(jobs.back(), nullptr);
  }
  dos_set_tree_roots("C:\\A\\", "C:\\B\\");
  for (const auto& job : jobs) EXPECT_TRUE(dos_copy_ended(*job));
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(dos_copy_wait(*jobs[static_cast<std::size_t>(i)]), CopyStatus::ok);
    EXPECT_EQ(slurp(host("B/sub/c" + std::to_string(i))).size(), std::size_t{4} << 20);
  }
  dos_copy_signals_release();
}

// Pooled copies take their places in the order they were started, and none
// after one that failed until the caller goes on with a wait for the next; a
// copy let go without a wait never lands.
TEST_F(DosTreeRoots, NoPooledCopyLandsAfterOneThatFailed) {
  for (const char* name : {"third", "fourth", "fifth"}) make_file(std::string("A/") + name, name);
  auto target = [&](const char* name) { return host(std::string("B/sub/") + name); };
  auto landed = [&](const char* name) { return std::filesystem::exists(target(name)); };
  // Setting the roots again waits until the workers are done.
  auto workers_done = [] { dos_set_tree_roots("C:\\A\\", "C:\\B\\"); };
  dos_copy_signals_hold();
  std::shared_ptr<DosPooledCopy> first = dos_copy_start(host("A/new.txt"), target("first"), 3);
  std::shared_ptr<DosPooledCopy> second = dos_copy_start(host("A/none"), target("second"), 3);
  std::shared_ptr<DosPooledCopy> third = dos_copy_start(host("A/third"), target("third"), 3);
  std::shared_ptr<DosPooledCopy> fourth = dos_copy_start(host("A/fourth"), target("fourth"), 3);
  for (const auto& job : {first, second, third, fourth}) ASSERT_NE(job, nullptr);
  workers_done();
  EXPECT_FALSE(landed("third"));
  EXPECT_FALSE(landed("fourth"));
  EXPECT_EQ(dos_copy_wait(*first), CopyStatus::ok);
  EXPECT_TRUE(landed("first"));
  EXPECT_EQ(dos_copy_wait(*second), CopyStatus::source_error);
  workers_done();
  EXPECT_FALSE(landed("third"));
  EXPECT_FALSE(landed("fourth"));
  // The caller lets the fourth go, and goes on past the failure with the
  // third.
  fourth.reset();
  EXPECT_EQ(dos_copy_wait(*third), CopyStatus::ok);
  EXPECT_EQ(slurp(target("third")), "third");
  std::shared_ptr<DosPooledCopy> fifth = dos_copy_start(host("A/fifth"), target("fifth"), 3);
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(dos_copy_wait(*fifth), CopyStatus::ok);
  workers_done();
  dos_copy_signals_release();
  Names left;
  for (auto& e : std::filesystem::directory_iterator(host("B/sub")))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Names{"deeper", "fifth", "first", "third"}));
}

// Fewer copies than wake a worker by themselves are still made once they are
// waited for: by a wait for one made after a copy that failed, by a wait for
// the pool as a whole, and by the wait for each.
TEST_F(DosTreeRoots, FewCopiesHandedOverAreMadeWhenWaitedFor) {
  make_file("A/later", "later");
  auto target = [&](const char* name) { return host(std::string("B/sub/") + name); };
  dos_copy_signals_hold();
  std::shared_ptr<DosPooledCopy> failing = dos_copy_start(host("A/none"), target("none"), 3);
  std::shared_ptr<DosPooledCopy> made = dos_copy_start(host("A/later"), target("later"), 3);
  ASSERT_NE(failing, nullptr);
  ASSERT_NE(made, nullptr);
  dos_copy_await(*made);
  EXPECT_TRUE(dos_copy_ended(*failing));
  EXPECT_EQ(dos_copy_wait(*failing), CopyStatus::source_error);
  EXPECT_EQ(dos_copy_wait(*made), CopyStatus::ok);
  EXPECT_EQ(slurp(target("later")), "later");
  std::shared_ptr<DosPooledCopy> alone = dos_copy_start(host("A/new.txt"), target("alone"), 3);
  ASSERT_NE(alone, nullptr);
  dos_set_tree_roots("C:\\A\\", "C:\\B\\");
  EXPECT_TRUE(dos_copy_ended(*alone));
  EXPECT_EQ(dos_copy_wait(*alone), CopyStatus::ok);
  dos_copy_signals_release();
  EXPECT_EQ(slurp(target("alone")), "new data");
}

TEST_F(DosTreeRoots, TheRootsReachTheRunsCommands) {
  const char* value = getenv("KELDAR_TREE_ROOTS");
  ASSERT_NE(value, nullptr);
  // The value joins both roots with a bar and drops their trailing backslashes. Clearing the roots
  // removes the variable altogether instead of leaving it empty.
  EXPECT_STREQ(value, "C:\\A|C:\\B");
  dos_set_tree_roots("", "");
  EXPECT_EQ(getenv("KELDAR_TREE_ROOTS"), nullptr);
}

}  // namespace

namespace {

TEST_F(DosTreeRoots, ReadingTheTreesRemovesTemporariesOfGoneCopies) {
  // An ended process not yet reaped is gone too; a stopped one lives.
  pid_t zombie = fork();
  if (zombie == 0) _exit(0);
  pid_t live = fork();
  if (live == 0) {
    pause();
    _exit(0);
  }
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);
  auto temp = [](pid_t pid, const char* rest) { return temporary_prefix(pid) + rest; };
  for (const char* dir : {"B/sub", "B", "outside"}) {
    make_file(std::string(dir) + "/" + temp(zombie, "0.a.txt.tmp"), "a");
    make_file(std::string(dir) + "/" + temp(live, "0.b.txt.tmp"), "b");
  }
  EXPECT_EQ(names("C:\\B\\SUB\\*.*"), (Names{".", "..", temp(live, "0.b.txt.tmp")}));
  EXPECT_EQ(names("C:\\B\\*.*"),  // the tree's root as well ("d" links to a directory)
            (Names{".", "..", temp(live, "0.b.txt.tmp"), "flink", "rolink", "sub"}));
  // Outside the run's trees nothing is removed.
  EXPECT_EQ(names("C:\\OUTSIDE\\*.*"), (Names{".", "..", temp(zombie, "0.a.txt.tmp"),
                                              temp(live, "0.b.txt.tmp"), "ro", "victim"}));
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
  waitpid(zombie, nullptr, 0);
}

}  // namespace
