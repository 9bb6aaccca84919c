// "." and ".." as each walk of a directory gives them: what an earlier walk
// read is given again only while nothing may have changed them.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "dos_fixture.h"
#include "host/dos/dir_index.h"

namespace {

class DosDotEntries : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    make_dir("top");
    make_dir("top/d");
    make_file("top/d/f");
  }

  // The entry `dot` of a walk of C:\TOP\D.
  static FindRecord dot_of(const char* dot) {
    FindRecord rec;
    for (int found = dos_find_first("C:\\TOP\\D\\*.*", ATTR_ALL_KINDS, rec); found == 0;
         found = dos_find_next(rec))
      if (std::string(rec.name) == dot) return rec;
    ADD_FAILURE() << dot << " not given";
    return rec;
  }

  // Sets the directory's last-write time to a day in 1999 (another process).
  static void age(const std::string& dir) {
    in_other_process([&] {
      timespec times[2] = {{915'000'000, 0}, {915'000'000, 0}};
      utimensat(AT_FDCWD, dir.c_str(), times, 0);
    });
  }
};

TEST_F(DosDotEntries, ANameChangedInTheDirectoryOrItsParentIsSeen) {
  for (const char* dot : {".", ".."}) {
    const std::string dir = dot == std::string(".") ? host("top/d") : host("top");
    FindRecord before = dot_of(dot);
    // Its time changes with a new name in it, as every name change does.
    age(dir);
    in_other_process([&] { std::fclose(std::fopen((dir + "/new").c_str(), "w")); });
    age(dir);
    FindRecord after = dot_of(dot);
    EXPECT_NE(after.wr_date, before.wr_date) << dot;
    EXPECT_EQ(after.wr_date, dot_of(dot).wr_date) << dot << ": given alike again";
  }
}

TEST_F(DosDotEntries, AnAttributeChangedIsSeenAfterAKeyOrAChangeOfThisProgram) {
  FindRecord before = dot_of(".");
  EXPECT_EQ(before.attrib & ATTR_READONLY, 0);
  const std::string dir = host("top/d");
  in_other_process([&] { chmod(dir.c_str(), 0555); });
  dir_index_entries_may_change();
  EXPECT_NE(dot_of(".").attrib & ATTR_READONLY, 0);
  chmod(dir.c_str(), 0755);
}

}  // namespace
