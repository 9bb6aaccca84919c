// Kept path translations never answer stale: between two lookups another
// process changes the tree, and the next lookup sees the tree as it is now.
#include <sys/wait.h>

#include <functional>

#include "dos_fixture.h"
#include "host/dos/dir_index.h"
#include "host/dos/host_fs.h"

namespace {

// Ends the process at once with status 1. _exit runs no exit handlers and flushes no stdio
// buffers, so a child does not repeat work that belongs to the test process.
void must(bool ok) {
  if (!ok) _exit(1);
}
void make(const std::string& path) {
  must(mkdir(path.c_str(), 0755) == 0);
}
void touch(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  must(f != nullptr);
  std::fclose(f);
}
// rename replaces an existing file, link or empty directory in one step. Two cases below rely on
// this to swap what a name stands for without the name ever being absent.
void move(const std::string& from, const std::string& to) {
  must(std::rename(from.c_str(), to.c_str()) == 0);
}

// One change to a tree, with the lookups expected on either side of it. NeverStale runs before,
// checks before_found, runs change in another process, then checks found, missing and finally the
// host path.
struct TranslationCase {
  const char* name;
  const char* drive;  // where drive C: lies below the fixture's directory ("" for itself)
  std::function<void(const std::string& top)> before;  // the tree, in `top`
  std::vector<std::string> before_found;               // DOS paths found before the change
  std::function<void(const std::string& top)> change;  // made by another process
  std::vector<std::string> found;                      // DOS paths found afterwards
  std::vector<std::string> missing;                    // DOS paths not found afterwards
  std::string path;  // a DOS path whose host path is checked afterwards ...
  std::string host;  // ... against this, below `top`
  bool kept = true;  // the translations are kept (no link on the way)
};

const TranslationCase CASES[] = {
    {"FileCreatedRenamedRemovedDeep",
     "",
     [](const std::string& t) {
       // The comma operator works from left to right, so each parent exists before its child is
       // made.
       make(t + "/t"), make(t + "/t/a"), make(t + "/t/a/b");
       touch(t + "/t/a/b/old"), touch(t + "/t/a/b/gone");
     },
     {"C:\\T\\A\\B\\OLD", "C:\\T\\A\\B\\GONE"},
     [](const std::string& t) {
       // All three changes touch entries of /t/a/b only. The times of /t and /t/a stay as they
       // were, so looking at the upper directories alone would not show that anything happened.
       touch(t + "/t/a/b/new");
       move(t + "/t/a/b/old", t + "/t/a/b/renamed");
       must(std::remove((t + "/t/a/b/gone").c_str()) == 0);
     },
     {"C:\\T\\A\\B\\NEW", "C:\\T\\A\\B\\RENAMED"},
     {"C:\\T\\A\\B\\OLD", "C:\\T\\A\\B\\GONE"},
     "C:\\T\\A\\B\\Renamed",
     "/t/a/b/renamed"},
    {"DirectoryReplacedByANewOneOfTheSameName",
     "",
     [](const std::string& t) {
       make(t + "/t"), make(t + "/t/a"), make(t + "/t/a/b");
       touch(t + "/t/a/b/f");
     },
     {"C:\\T\\A\\B\\F"},
     [](const std::string& t) {
       // The old b still holds f, now below /t/gone. A translation tied to that directory instead
       // of to its path would go on finding F.
       move(t + "/t/a", t + "/t/gone");
       make(t + "/t/a"), make(t + "/t/a/b");
       touch(t + "/t/a/b/g");
     },
     {"C:\\T\\A\\B\\G"},
     {"C:\\T\\A\\B\\F"},
     "C:\\T\\A\\B\\G",
     "/t/a/b/g"},
    {"DirectoryRenamedOverAnEmptyOneOfTheSameName",
     "",
     [](const std::string& t) {
       // b stays empty because rename refuses to replace a directory that has entries. After the
       // change the name b stands for the former c, with g inside.
       make(t + "/t"), make(t + "/t/a"), make(t + "/t/a/b"), make(t + "/t/a/c");
       touch(t + "/t/a/c/g");
     },
     {"C:\\T\\A\\C\\G"},
     [](const std::string& t) { move(t + "/t/a/c", t + "/t/a/b"); },
     {"C:\\T\\A\\B\\G"},
     {"C:\\T\\A\\C\\G"},
     "C:\\T\\A\\B\\G",
     "/t/a/b/g"},
    {"AnExactSpellingAppears",
     "",
     [](const std::string& t) {
       make(t + "/t"), make(t + "/t/Name");
       touch(t + "/t/Name/f");
     },
     {"C:\\T\\name\\F"},
     [](const std::string& t) {
       // Until now C:\T\name led to Name by ignoring case. Afterwards it leads to the new
       // directory, where F does not exist, so the host path expected below ends in F just as it
       // was asked for, not in the f of the other directory.
       make(t + "/t/name");  // exact case now wins over "Name"
       touch(t + "/t/name/g");
     },
     {"C:\\T\\name\\G", "C:\\T\\Name\\F"},
     {"C:\\T\\name\\F"},
     "C:\\T\\name\\F",
     "/t/name/F"},
    {"DirectoryReplacedByALink",
     "",
     [](const std::string& t) {
       make(t + "/t"), make(t + "/t/a"), make(t + "/t/a/b"), make(t + "/t/x");
       touch(t + "/t/a/b/f"), touch(t + "/t/x/g");
     },
     {"C:\\T\\A\\B\\F"},
     [](const std::string& t) {
       move(t + "/t/a/b", t + "/t/oldb");
       // The link's target is relative to /t/a, so it leads to /t/x and its file g. The expected
       // host path still goes through /t/a/b: the link is followed but not written out.
       must(symlink("../x", (t + "/t/a/b").c_str()) == 0);
     },
     {"C:\\T\\A\\B\\G"},
     {"C:\\T\\A\\B\\F"},
     "C:\\T\\A\\B\\G",
     "/t/a/b/g"},
    {"LinkOnTheWayLeadsElsewhere",
     "",
     [](const std::string& t) {
       make(t + "/x"), make(t + "/x/d"), make(t + "/y"), make(t + "/y/d");
       touch(t + "/x/d/f"), touch(t + "/y/d/g");
       must(symlink("x", (t + "/link").c_str()) == 0);
     },
     {"C:\\LINK\\D\\F"},
     [](const std::string& t) {
       // The new link is made under a spare name and renamed over the old one. rename acts on the
       // link itself, so x and y and their contents stay untouched.
       must(symlink("y", (t + "/link2").c_str()) == 0);
       move(t + "/link2", t + "/link");
     },
     {"C:\\LINK\\D\\G"},
     {"C:\\LINK\\D\\F"},
     "C:\\LINK\\D\\G",
     "/link/d/g",
     false},
    {"DriveRootReplaced",
     "drive",
     [](const std::string& t) {
       make(t + "/drive"), make(t + "/drive/d");
       touch(t + "/drive/d/f");
     },
     {"C:\\D\\F"},
     [](const std::string& t) {
       // The change lies in the directory above the drive's root. Nothing inside the old root
       // changes, and it still holds d/f under its new name.
       move(t + "/drive", t + "/old");
       make(t + "/drive"), make(t + "/drive/d");
       touch(t + "/drive/d/g");
     },
     {"C:\\D\\G"},
     {"C:\\D\\F"},
     "C:\\D\\G",
     "/drive/d/g"},
    {"DirectoryAboveTheDriveRootReplaced",
     "up/drive",
     [](const std::string& t) {
       make(t + "/up"), make(t + "/up/drive"), make(t + "/up/drive/d");
       touch(t + "/up/drive/d/f");
     },
     {"C:\\D\\F"},
     [](const std::string& t) {
       // One level further up: neither the old drive directory nor its parent gains or loses an
       // entry, only `top` does.
       move(t + "/up", t + "/up2");
       make(t + "/up"), make(t + "/up/drive"), make(t + "/up/drive/d");
       touch(t + "/up/drive/d/g");
     },
     {"C:\\D\\G"},
     {"C:\\D\\F"},
     "C:\\D\\G",
     "/up/drive/d/g"},
};

// Notifications on or off; lookups outside any walk, or while a walk is open
// (a new step then begins after the change, as the program's steps do).
class DosTranslation
    : public DosFixture,
      public ::testing::WithParamInterface<std::tuple<bool, bool, TranslationCase>> {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    dir_index_use_notifications(std::get<0>(GetParam()));
  }
  void TearDown() override {
    // The switch is not part of the fixture, so it is turned back on for the tests that follow.
    dir_index_use_notifications(true);
    DosFixture::TearDown();
  }
  bool found(const std::string& pattern) {
    FindRecord rec;
    return find_one(pattern, rec);
  }
};

TEST_P(DosTranslation, NeverStale) {
  const TranslationCase& c = std::get<2>(GetParam());
  const bool in_walk = std::get<1>(GetParam());
  c.before(root);
  // The mapping comes after c.before, which makes the directory it names. With "up/drive" C:
  // becomes root/up/drive; an empty string keeps the fixture's own mapping.
  if (*c.drive) map_drives("C=" + root + "/" + c.drive);
  FindRecord walk;
  if (in_walk) {
    ASSERT_EQ(dos_find_first("C:\\*.*", ATTR_ALL_KINDS, walk), 0);
  }
  for (const std::string& p : c.before_found) ASSERT_TRUE(found(p)) << c.name << ": " << p;
  // Looked up again: where notifications follow the tree, the kept
  // translations answer.
  std::uint64_t made = dos_translations_made();
  for (const std::string& p : c.before_found) ASSERT_TRUE(found(p)) << c.name << ": " << p;
  // An unchanged count proves that the second round was answered from kept translations. That is
  // only required with notifications on, a tree that is really followed and no link on the way;
  // otherwise a lookup may translate again.
  if (c.kept && std::get<0>(GetParam()) && dir_index_followed(root)) {
    EXPECT_EQ(dos_translations_made(), made) << c.name << ": translations kept";
  }

  in_other_process([&] { c.change(root); });
  if (in_walk) dir_index_new_step();
  for (const std::string& p : c.found) EXPECT_TRUE(found(p)) << c.name << ": " << p;
  for (const std::string& p : c.missing) EXPECT_FALSE(found(p)) << c.name << ": " << p;
  std::string out;
  ASSERT_TRUE(dos_host_path(c.path, out)) << c.name;
  EXPECT_EQ(out, root + c.host) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DosTranslation,
    ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::ValuesIn(CASES)),
    [](const ::testing::TestParamInfo<std::tuple<bool, bool, TranslationCase>>& p) {
      // Each case runs in four variants, for example DriveRootReplaced_TimesOnly_InAWalk.
      return std::string(std::get<2>(p.param).name) +
             (std::get<0>(p.param) ? "_Notifications" : "_TimesOnly") +
             (std::get<1>(p.param) ? "_InAWalk" : "");
    });

}  // namespace

namespace {

class DosWalkReplaced : public DosFixture {};

TEST_F(DosWalkReplaced, AWalkWhoseDirectoryIsReplacedReadsWhatIsThereNow) {
  const std::string dir = host("w");
  make_dir("w");
  // The three files differ in length, so a size also tells which directory an entry came from.
  make_file("w/a", "1");
  make_file("w/b", "22");
  make_file("w/c", "333");
  FindRecord rec;
  // Mask 0: no "." and "..".
  ASSERT_EQ(dos_find_first("C:\\W\\*.*", 0, rec), 0);
  EXPECT_STREQ(rec.name, "a");
  in_other_process([&] {
    // The old directory lives on with all its files under the new name. A walk that held on to it
    // would give b next, and then c with 3 bytes instead of 7.
    move(dir, dir + "_old");
    make(dir);
    std::FILE* f = std::fopen((dir + "/c").c_str(), "w");
    must(f != nullptr);
    std::fputs("4444444", f);
    std::fclose(f);
  });
  // "b" is gone from the directory the path leads to; "c" is the new one.
  ASSERT_EQ(dos_find_next(rec), 0);
  EXPECT_STREQ(rec.name, "c");
  EXPECT_EQ(rec.size, 7u);
  EXPECT_NE(dos_find_next(rec), 0);
}

// Replaced after the walk has given a few entries, each checked in turn.
TEST_F(DosWalkReplaced, AWalkWhoseDirectoryIsReplacedPartWayReadsWhatIsThereNow) {
  const std::string dir = host("v");
  make_dir("v");
  for (const char* name : {"v/a", "v/b", "v/c", "v/d", "v/e"}) make_file(name, "1234");
  FindRecord rec;
  ASSERT_EQ(dos_find_first("C:\\V\\*.*", 0, rec), 0);
  // find_first gave a, so b and c here still come from the old directory. After the change d must
  // have 9 bytes, not 4, and the walk must end there, since e exists only in the old directory.
  for (const char* name : {"b", "c"}) {
    ASSERT_EQ(dos_find_next(rec), 0);
    EXPECT_STREQ(rec.name, name);
  }
  in_other_process([&] {
    move(dir, dir + "_old");
    make(dir);
    std::FILE* f = std::fopen((dir + "/d").c_str(), "w");
    must(f != nullptr);
    std::fputs("123456789", f);
    std::fclose(f);
  });
  ASSERT_EQ(dos_find_next(rec), 0);
  EXPECT_STREQ(rec.name, "d");
  EXPECT_EQ(rec.size, 9u) << "the new directory's";
  EXPECT_NE(dos_find_next(rec), 0) << "e is not in the new one";
}

}  // namespace
