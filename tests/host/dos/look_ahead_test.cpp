// Lookups of one name after another in a directory whose entries are read
// ahead (dos_look_ahead): each gives the entry as a lookup without the hint
// would, and what was read ahead never outlives a change to the directory's
// names, a new step, or the first lookup of its name.
#include <cstdio>
#include <ctime>
#include <string>

#include "dos_fixture.h"
#include "host/dos/dir_index.h"

namespace {

class DosLookAhead : public DosThirtyFiles {
 protected:
  void TearDown() override {
    dos_look_ahead_end();
    DosFixture::TearDown();
  }
  static std::string dos_name(int i) {
    char text[24];
    std::snprintf(text, sizeof text, "C:\\D\\F%02d", i);
    return text;
  }

  // The size a lookup gives, or -1 when the name is not found.
  static long long size_of(int i) {
    FindRecord rec;
    if (dos_find_first(dos_name(i), ATTR_ALL_KINDS, rec) != 0) return -1;
    return static_cast<long long>(rec.size);
  }
};

TEST_F(DosLookAhead, EachNameGivesItsEntry) {
  dos_look_ahead("C:\\D\\");
  for (int i = 0; i < FILES; ++i) EXPECT_EQ(size_of(i), i) << dos_name(i);
  FindRecord rec;
  EXPECT_NE(dos_find_first("C:\\D\\NOTHERE", ATTR_ALL_KINDS, rec), 0);
}

TEST_F(DosLookAhead, WhatOutlivesItsTimeIsReadAfresh) {
  struct Case {
    const char* what;
    int file;
    bool new_step;   // a step begins between the change and the lookup
    bool looked_up;  // the name was looked up once before the change
  };
  const Case cases[] = {
      {"a second lookup of a name", 5, false, true},
      {"a lookup in a new step", 7, true, false},
  };
  for (const Case& c : cases) {
    dos_look_ahead("C:\\D\\");
    let_workers_read();
    if (c.looked_up) {
      ASSERT_EQ(size_of(c.file), c.file) << c.what;
    }
    // Rewritten in place: the directory's names stay as they were.
    make_file(name(c.file), std::string(100, 'y'));
    if (c.new_step) dir_index_new_step();
    EXPECT_EQ(size_of(c.file), 100) << c.what;
    dos_look_ahead_end();
  }
}

TEST_F(DosLookAhead, AChangeOfNamesEndsIt) {
  dos_look_ahead("C:\\D\\");
  let_workers_read();
  // f08 goes away; f09 is replaced by a new file renamed over it.
  ASSERT_EQ(std::remove(host(name(8)).c_str()), 0);
  make_file("d/new", std::string(77, 'z'));
  ASSERT_EQ(std::rename(host("d/new").c_str(), host(name(9)).c_str()), 0);
  EXPECT_EQ(size_of(8), -1);
  EXPECT_EQ(size_of(9), 77);
  EXPECT_EQ(size_of(10), 10);
}

}  // namespace
