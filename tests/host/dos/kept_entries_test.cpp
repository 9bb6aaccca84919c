// A subdirectory's entry as its parent's walk read it, given again to the
// lookups that follow (each level of a scan looks at a subdirectory several
// times), and read afresh whenever something may have changed it.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

#include "dos_fixture.h"
#include "host/dos/dir_index.h"
#include "host/dos/host_fs.h"

namespace {

class DosKeptEntries : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    make_dir("top");
    make_dir("top/d");
    make_file("top/d/f");
  }

  // The walks a scan makes before it looks at C:\TOP\D: of D, then of TOP.
  void walk_both() {
    EXPECT_FALSE(names("C:\\TOP\\D\\*.*").empty());
    EXPECT_FALSE(names("C:\\TOP\\*.*").empty());
  }

  // The entry of D by a lookup of `pattern`, and how many entries it read.
  static int reads_of(const char* pattern, FindRecord& rec, bool now = false) {
    std::uint64_t before = dos_entries_read();
    int found = now ? dos_find_now(pattern, ATTR_ALL_KINDS, rec)
                    : dos_find_first(pattern, ATTR_ALL_KINDS, rec);
    EXPECT_EQ(found, 0) << pattern;
    dos_find_close(rec);
    return static_cast<int>(dos_entries_read() - before);
  }
};

TEST_F(DosKeptEntries, LookupsAfterAWalkReadNothingUntilSomethingMayHaveChangedTheEntry) {
  const std::string top = host("top");
  const std::string d = host("top/d");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool now = false;  // looked at with dos_find_now
    bool readonly = false;
  };
  const Case cases[] = {
      {"a name made in its parent",
       [&] { in_other_process([&] { std::fclose(std::fopen((top + "/new").c_str(), "w")); }); }},
      {"a name made in it",
       [&] { in_other_process([&] { std::fclose(std::fopen((d + "/new2").c_str(), "w")); }); }},
      {"its mode changed, then a key read",
       [&] {
         in_other_process([&] { chmod(d.c_str(), 0555); });
         dir_index_entries_may_change();
       },
       false, true},
      {"its mode changed, then a look at it now",
       [&] { in_other_process([&] { chmod(d.c_str(), 0755); }); }, true, false},
      {"another directory renamed over it",
       [&] {
         in_other_process([&] {
           mkdir((top + "/other").c_str(), 0755);
           rename(d.c_str(), (top + "/old").c_str());
           rename((top + "/other").c_str(), d.c_str());
         });
       }},
  };
  for (const Case& c : cases) {
    walk_both();
    FindRecord rec;
    EXPECT_EQ(reads_of("C:\\TOP\\D", rec), 0) << c.what << ": the walk's entry";
    EXPECT_EQ(reads_of("C:\\TOP\\D\\.", rec), 0) << c.what << ": \".\" is that entry";
    c.change();
    EXPECT_EQ(reads_of("C:\\TOP\\D", rec, c.now), 1) << c.what;
    EXPECT_EQ((rec.attrib & ATTR_READONLY) != 0, c.readonly) << c.what;
    EXPECT_NE(rec.attrib & ATTR_DIRECTORY, 0) << c.what;
    // What the path leads to now.
    struct stat st {};
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    DosDirId id;
    ASSERT_TRUE(dos_directory_id("C:\\TOP\\D", id)) << c.what;
    EXPECT_EQ(id.ino, static_cast<std::uint64_t>(st.st_ino)) << c.what;
  }
}

// Sets a directory's last-write time to `seconds` (another process).
void age(const std::string& dir, std::int64_t seconds) {
  in_other_process([&] {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, dir.c_str(), times, 0);
  });
}

TEST_F(DosKeptEntries, AnEntryReadBeforeItsDirectoryHadAnIndexStandsWhileItsNamesAreAsThen) {
  const std::string d = host("top/d");
  struct Case {
    const char* what;
    bool name_made;  // between the read of the entry and that of its names
    int reads;
  };
  const Case cases[] = {
      {"nothing changed", false, 0},
      {"a name made meanwhile", true, 1},
  };
  for (const Case& c : cases) {
    dir_index_clear();
    age(d, 915'000'000);
    EXPECT_FALSE(names("C:\\TOP\\*.*").empty());
    if (c.name_made) {
      in_other_process([&] { std::fclose(std::fopen((d + "/made").c_str(), "w")); });
      age(d, 916'000'000);
    }
    EXPECT_FALSE(names("C:\\TOP\\D\\*.*").empty());
    FindRecord rec;
    EXPECT_EQ(reads_of("C:\\TOP\\D", rec), c.reads) << c.what;
    EXPECT_EQ(reads_of("C:\\TOP\\D\\.", rec), 0) << c.what << ": as read since";
  }
}

}  // namespace
