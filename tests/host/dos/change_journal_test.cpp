// A walk of a directory the change journal follows goes on with what it read
// ahead while other names of the directory change: only a name the journal
// reports changed since the walk opened is read again.
#include <cstdio>
#include <ctime>
#include <string>

#include "dos_fixture.h"

namespace {

class DosChangeJournal : public DosThirtyFiles {
 protected:
  void TearDown() override {
    dos_change_journal_stop();
    DosFixture::TearDown();
  }
};

enum class Change { none, rewritten, removed, renamed_onto };

TEST_F(DosChangeJournal, OnlyTheNamesChangedSinceTheWalkOpenedAreInDoubt) {
  struct Case {
    const char* what;
    bool journal;       // the journal is on
    bool follow_first;  // the directory is followed before the walk opens
    Change change;      // what becomes of f05 once the walk has read ahead
    const char* asked;  // the name asked about
    bool unchanged;
  };
  const Case cases[] = {
      {"a name nothing touched", true, true, Change::rewritten, "f12", true},
      {"a name written", true, true, Change::rewritten, "f05", false},
      {"the same name in another case", true, true, Change::rewritten, "F05", false},
      {"a name removed", true, true, Change::removed, "f05", false},
      {"a name another file was renamed onto", true, true, Change::renamed_onto, "f05", false},
      {"the journal off", false, true, Change::none, "f12", false},
      {"followed only once the walk was open", true, false, Change::none, "f12", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.journal) dos_change_journal_start();
    DosChangeMark mark;
    if (c.follow_first) dos_change_follow("C:\\D\\", mark);
    FindRecord walk;
    ASSERT_EQ(dos_find_first("C:\\D\\*.*", ATTR_ALL_KINDS, walk), 0);
    if (!c.follow_first) dos_change_follow("C:\\D\\", mark);
    let_workers_read();
    // A new name moves the directory's names on, whatever else changes.
    make_file("d/new", "n");
    switch (c.change) {
      case Change::none:
        break;
      case Change::rewritten:
        make_file(name(5), std::string(100, 'y'));
        break;
      case Change::removed:
        ASSERT_EQ(std::remove(host(name(5)).c_str()), 0);
        break;
      case Change::renamed_onto:
        ASSERT_EQ(std::rename(host("d/new").c_str(), host(name(5)).c_str()), 0);
        break;
    }
    EXPECT_EQ(dos_find_unchanged(walk, c.asked), c.unchanged);
    dos_find_close(walk);
    dos_change_journal_stop();
    std::remove(host("d/new").c_str());
    make_file(name(5), std::string(5, 'x'));
  }
}

// The walk gives every entry as the file system holds it after the change,
// the names read ahead and the one read again alike, a file of two names
// written through its name in another directory and a link to a file written
// through the file's own name included.
TEST_F(DosChangeJournal, AWalkGoesOnWithWhatStands) {
  struct Case {
    const char* what;
    bool journal;
    bool other_name;  // f20 is written through its second name, in another directory
  };
  const Case cases[] = {
      {"followed by the journal", true, false},
      {"with no journal", false, false},
      {"a file of two names, followed by the journal", true, true},
  };
  make_dir("e");
  ASSERT_EQ(link(host(name(20)).c_str(), host("e/g20").c_str()), 0);
  // l20 leads to f20: given as f20 is.
  ASSERT_EQ(symlink("f20", host("d/l20").c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.journal) dos_change_journal_start();
    DosChangeMark mark;
    dos_change_follow("C:\\D\\", mark);
    FindRecord walk;
    ASSERT_EQ(dos_find_first("C:\\D\\*.*", ATTR_ALL_KINDS, walk), 0);
    let_workers_read();
    make_file("d/new", "n");
    std::string written = c.other_name ? "e/g20" : name(20);
    in_other_process([&] { make_file(written, std::string(100, 'y')); });
    int seen = 0;
    for (int found = 0; found == 0; found = dos_find_next(walk)) {
      std::string got = walk.name;
      if (got.size() != 3 || (got[0] != 'F' && got[0] != 'f' && got[0] != 'L' && got[0] != 'l'))
        continue;
      int i = std::stoi(got.substr(1));
      EXPECT_EQ(static_cast<long long>(walk.size), i == 20 ? 100 : i) << got;
      ++seen;
    }
    EXPECT_EQ(seen, FILES + 1);
    dos_change_journal_stop();
    std::remove(host("d/new").c_str());
    make_file(name(20), std::string(20, 'x'));
  }
}

}  // namespace
