#include "host/dos/dir_index.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

#include "dos_fixture.h"

namespace {

class DosIndexBase : public DosFixture {
 protected:
  void TearDown() override {
    dir_index_use_notifications(true);
    DosFixture::TearDown();
  }

  // Lets the directory's last change age past the timestamp granularity, so
  // that the next lookup builds an index it trusts.
  static void settle() {
    timespec wait{0, 60'000'000};
    nanosleep(&wait, nullptr);
  }

  bool found(const std::string& pattern) {
    FindRecord rec;
    return find_one(pattern, rec);
  }
};

// Each case runs with change notifications and with the directory's times alone.
class DosIndex : public DosIndexBase, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DosIndexBase::SetUp();
    dir_index_use_notifications(GetParam());
  }
};

TEST_P(DosIndex, SeesChangesByAnotherProcessRightAfterALookup) {
  make_dir("d");
  make_file("d/keep");
  make_file("d/gone");
  make_file("d/old");
  settle();
  ASSERT_TRUE(found("C:\\d\\KEEP"));
  ASSERT_TRUE(found("C:\\d\\GONE"));
  std::uint64_t reads = dir_index_reads();
  ASSERT_TRUE(found("C:\\d\\OLD"));
  EXPECT_EQ(dir_index_reads(), reads) << "an unchanged directory is not read again";

  const std::string dir = host("d");
  in_other_process([&] { std::fclose(std::fopen((dir + "/new").c_str(), "w")); });
  EXPECT_TRUE(found("C:\\d\\NEW")) << "created";
  in_other_process([&] { std::rename((dir + "/old").c_str(), (dir + "/renamed").c_str()); });
  EXPECT_FALSE(found("C:\\d\\OLD")) << "renamed away";
  EXPECT_TRUE(found("C:\\d\\RENAMED")) << "renamed to";
  in_other_process([&] { std::remove((dir + "/gone").c_str()); });
  EXPECT_FALSE(found("C:\\d\\GONE")) << "removed";
  EXPECT_TRUE(found("C:\\d\\KEEP"));
}

TEST_P(DosIndex, AnIndexReadJustAfterAChangeIsNotTrusted) {
  // Changes follow each other within one timestamp tick: the directory's
  // times may not move, so only distrust of a fresh index finds them.
  make_dir("r");
  const std::string dir = host("r");
  for (int i = 0; i < 20; ++i) {
    std::string name = "f" + std::to_string(i);
    ASSERT_FALSE(found("C:\\r\\" + name)) << name;
    in_other_process([&] { std::fclose(std::fopen((dir + "/" + name).c_str(), "w")); });
    ASSERT_TRUE(found("C:\\r\\" + name)) << name;
  }
}

TEST_P(DosIndex, PathTranslationFollowsChanges) {
  make_dir("t");
  make_dir("t/Name");
  settle();
  std::string out;
  ASSERT_TRUE(dos_host_path("C:\\T\\NAME\\F", out));
  EXPECT_EQ(out, host("t/Name/F"));
  in_other_process([&] { std::rename(host("t/Name").c_str(), host("t/NAME").c_str()); });
  ASSERT_TRUE(dos_host_path("C:\\T\\NAME\\F", out));
  EXPECT_EQ(out, host("t/NAME/F"));
}

TEST_P(DosIndex, AWildcardSearchSeesTheDirectoryAsItIsNow) {
  make_dir("w");
  make_file("w/a");
  settle();
  FindRecord rec;
  EXPECT_EQ(names("C:\\w\\*.*", 0), (std::vector<std::string>{"a"}));
  in_other_process([&] { std::fclose(std::fopen(host("w/b").c_str(), "w")); });
  EXPECT_EQ(names("C:\\w\\*.*", 0), (std::vector<std::string>{"a", "b"}));
  // An entry removed during a search is skipped, not given stale.
  ASSERT_EQ(dos_find_first("C:\\w\\*.*", 0, rec), 0);
  EXPECT_STREQ(rec.name, "a");
  std::remove(host("w/b").c_str());
  EXPECT_NE(dos_find_next(rec), 0);
}

// While a walk is open, lookups into another directory see every change made
// before their step began: a step begins with a walk, with a change the program
// makes itself, and with a key read.
TEST_P(DosIndex, LookupsDuringAWalkSeeChangesMadeBeforeTheirStep) {
  make_dir("walked");
  make_file("walked/a");
  make_file("walked/b");
  make_dir("other");
  make_file("other/x");
  settle();
  ASSERT_TRUE(found("C:\\other\\X"));
  const std::string other = host("other");
  auto create = [&](const char* name) {
    in_other_process([&] { std::fclose(std::fopen((other + "/" + name).c_str(), "w")); });
  };
  auto remove = [&](const char* name) {
    in_other_process([&] { std::remove((other + "/" + name).c_str()); });
  };

  create("before");
  FindRecord walk;
  ASSERT_EQ(dos_find_first("C:\\walked\\*.*", ATTR_ALL_KINDS, walk), 0);
  EXPECT_TRUE(found("C:\\other\\BEFORE")) << "made before the walk";
  EXPECT_TRUE(found("C:\\other\\X"));

  create("made");
  remove("x");
  ASSERT_EQ(dos_make_dir("C:\\walked\\SUB"), 0);
  EXPECT_TRUE(found("C:\\other\\MADE")) << "made before the program's own change";
  EXPECT_FALSE(found("C:\\other\\X")) << "removed before the program's own change";

  create("inner");
  EXPECT_EQ(names("C:\\walked\\*.*", 0), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(found("C:\\other\\INNER")) << "made before another walk";

  while (dos_find_next(walk) == 0) {
  }
  create("after");
  EXPECT_TRUE(found("C:\\other\\AFTER")) << "made after every walk ended";
}

// A walk long enough to have its entries read ahead still gives each entry as
// the directory holds it when the walk comes to it.
TEST_P(DosIndex, ALongWalkGivesTheEntriesAsTheyAreWhenItComesToThem) {
  make_dir("long");
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "long/f%02d", i);
    make_file(name, std::string(static_cast<std::size_t>(i), 'x'));
  }
  settle();
  const std::string dir = host("long");
  FindRecord rec;
  ASSERT_EQ(dos_find_first("C:\\long\\*.*", 0, rec), 0);
  EXPECT_STREQ(rec.name, "f00");
  in_other_process([&] {
    std::remove((dir + "/f05").c_str());
    std::FILE* f = std::fopen((dir + "/new").c_str(), "w");
    std::fputs("0123456789abcdef0123456789abcdef0123456789abcdef", f);  // 48 bytes
    std::fclose(f);
    std::rename((dir + "/new").c_str(), (dir + "/f07").c_str());
  });
  std::vector<std::string> seen;
  std::vector<std::uint64_t> sizes;
  while (dos_find_next(rec) == 0) {
    seen.push_back(rec.name);
    sizes.push_back(rec.size);
  }
  ASSERT_EQ(seen.size(), 38u) << "f00 given, f05 removed";
  for (std::size_t k = 0; k < seen.size(); ++k) {
    int i = std::stoi(seen[k].substr(1));
    EXPECT_NE(i, 5) << "removed meanwhile";
    EXPECT_EQ(sizes[k], i == 7 ? 48u : static_cast<std::uint64_t>(i)) << seen[k];
  }
}

// Walks give names in byte order, also after names came and went between them.
TEST_P(DosIndex, WalksGiveTheNamesInOrderAsTheyChange) {
  make_dir("o");
  for (const char* name : {"o/m", "o/d", "o/x", "o/B"}) make_file(name);
  settle();
  EXPECT_EQ(names("C:\\o\\*.*", 0), (std::vector<std::string>{"B", "d", "m", "x"}));
  const std::string dir = host("o");
  in_other_process([&] {
    for (const char* name : {"/a", "/Z", "/n"}) std::fclose(std::fopen((dir + name).c_str(), "w"));
  });
  EXPECT_EQ(names("C:\\o\\*.*", 0), (std::vector<std::string>{"B", "Z", "a", "d", "m", "n", "x"}));
  in_other_process([&] { std::remove((dir + "/m").c_str()); });
  EXPECT_EQ(names("C:\\o\\*.*", 0), (std::vector<std::string>{"B", "Z", "a", "d", "n", "x"}));
  in_other_process([&] { std::remove((dir + "/B").c_str()); });
  EXPECT_EQ(names("C:\\o\\*.*", 0), (std::vector<std::string>{"Z", "a", "d", "n", "x"}));
}

// Indexes pushed out by newer ones, and made again at once (while the old
// watch may still be on its way out), still see every change.
TEST_P(DosIndex, AnIndexMadeAgainRightAfterItWasPushedOutSeesChanges) {
  constexpr int DIRS = 300;  // more than the indexes kept
  auto dir_name = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "e%03d", i);
    return std::string(text);
  };
  for (int i = 0; i < DIRS; ++i) {
    make_dir(dir_name(i));
    make_file(dir_name(i) + "/f");
  }
  settle();
  for (int i = 0; i < DIRS; ++i) ASSERT_TRUE(found("C:\\" + dir_name(i) + "\\F"));
  for (int i = 0; i < 10; ++i) {
    const std::string dos = "C:\\" + dir_name(i) + "\\";
    ASSERT_TRUE(found(dos + "F")) << "made again";
    const std::string dir = host(dir_name(i));
    in_other_process([&] {
      std::fclose(std::fopen((dir + "/g").c_str(), "w"));
      std::remove((dir + "/f").c_str());
    });
    EXPECT_TRUE(found(dos + "G")) << dir;
    EXPECT_FALSE(found(dos + "F")) << dir;
  }
}

// Names of one folding made and removed one by one: the index keeps them in
// byte order and gives up the folding with its last name.
TEST_P(DosIndex, NamesOfOneFoldingComeAndGo) {
  make_dir("c");
  make_file("c/Mix");
  make_file("c/other");
  settle();
  const std::string dir = host("c");
  EXPECT_EQ(names("C:\\c\\*.*", 0), (std::vector<std::string>{"Mix", "other"}));
  in_other_process([&] {
    for (const char* name : {"/mix", "/MIX"}) std::fclose(std::fopen((dir + name).c_str(), "w"));
  });
  EXPECT_EQ(names("C:\\c\\*.*", 0), (std::vector<std::string>{"other"})) << "left out";
  EXPECT_EQ(dir_index_resolve(dir, "mix"), "mix") << "the exact spelling";
  EXPECT_EQ(dir_index_resolve(dir, "mIx"), "MIX") << "else the first in byte order";
  in_other_process([&] { std::remove((dir + "/MIX").c_str()); });
  EXPECT_EQ(dir_index_resolve(dir, "mIx"), "Mix");
  in_other_process([&] { std::remove((dir + "/Mix").c_str()); });
  EXPECT_EQ(names("C:\\c\\*.*", 0), (std::vector<std::string>{"mix", "other"}));
  in_other_process([&] { std::remove((dir + "/mix").c_str()); });
  EXPECT_EQ(names("C:\\c\\*.*", 0), (std::vector<std::string>{"other"}));
  EXPECT_EQ(dir_index_resolve(dir, "MIX"), "");
  in_other_process([&] { std::fclose(std::fopen((dir + "/miX").c_str(), "w")); });
  EXPECT_EQ(names("C:\\c\\*.*", 0), (std::vector<std::string>{"miX", "other"}));
}

// Large directories visited in turn: the indexes kept hold a bounded count of
// names, and a directory whose index was given up (also one being walked
// meanwhile) is still given as it is on disk.
TEST_P(DosIndex, LargeDirectoriesVisitedInTurnAreGivenUp) {
  constexpr int DIRS = 160;
  constexpr int FILES = 200;
  auto dir_name = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "big%03d", i);
    return std::string(text);
  };
  auto file_name = [](int k) {
    char text[16];
    std::snprintf(text, sizeof text, "f%04d", k);
    return std::string(text);
  };
  for (int i = 0; i < DIRS; ++i) {
    make_dir(dir_name(i));
    for (int k = 0; k < FILES; ++k) make_file(dir_name(i) + "/" + file_name(k));
  }
  settle();
  // A walk of the first directory stays open while the others are visited.
  FindRecord walk;
  ASSERT_EQ(dos_find_first("C:\\" + dir_name(0) + "\\*.*", ATTR_ALL_KINDS, walk), 0);
  std::vector<std::string> walked{walk.name};
  std::size_t most = 0;
  for (int i = 1; i < DIRS; ++i) {
    ASSERT_TRUE(found("C:\\" + dir_name(i) + "\\" + file_name(i)));
    most = std::max(most, dir_index_kept_names());
  }
  EXPECT_LE(most, 16'384u + FILES) << "names kept";
  for (int r = dos_find_next(walk); r == 0; r = dos_find_next(walk)) walked.push_back(walk.name);
  EXPECT_EQ(walked.size(), FILES + 2u) << "the open walk gives every entry (with . and ..)";

  const std::string dir = host(dir_name(0));
  in_other_process([&] {
    std::fclose(std::fopen((dir + "/new").c_str(), "w"));
    std::remove((dir + "/" + file_name(7)).c_str());
  });
  std::vector<std::string> now = names("C:\\" + dir_name(0) + "\\*.*", 0);
  EXPECT_EQ(now.size(), FILES + 0u);
  EXPECT_EQ(std::count(now.begin(), now.end(), "new"), 1);
  EXPECT_EQ(std::count(now.begin(), now.end(), file_name(7)), 0);
}

INSTANTIATE_TEST_SUITE_P(NotificationsAndTimes, DosIndex, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Notifications" : "TimesOnly";
                         });

// Without notifications: only the directory's times tell a change.
class DosIndexByTimes : public DosIndexBase {
 protected:
  void SetUp() override {
    DosIndexBase::SetUp();
    dir_index_use_notifications(false);
  }
};

TEST_F(DosIndexByTimes, AnIndexReadNearTheLastChangeIsReadAgain) {
  make_dir("n");
  make_file("n/a");
  settle();
  ASSERT_TRUE(found("C:\\n\\A"));  // the root's index, trusted from now on
  // A last change in the future keeps every index of the directory in doubt.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  timespec future[2] = {now, {now.tv_sec + 30, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, host("n").c_str(), future, 0), 0);
  std::uint64_t reads = dir_index_reads();
  ASSERT_TRUE(found("C:\\n\\A"));
  ASSERT_TRUE(found("C:\\n\\A"));
  EXPECT_EQ(dir_index_reads(), reads + 2);

  timespec past[2] = {now, {now.tv_sec - 30, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, host("n").c_str(), past, 0), 0);
  settle();
  ASSERT_TRUE(found("C:\\n\\A"));
  ASSERT_TRUE(found("C:\\n\\A"));
  EXPECT_EQ(dir_index_reads(), reads + 3) << "trusted once the change has aged";
}

class DosIndexByNotifications : public DosIndexBase {};

TEST_F(DosIndexByNotifications, ADirectoryThatKeepsChangingIsNotReadAgain) {
  make_dir("busy");
  make_file("busy/first");
  ASSERT_TRUE(found("C:\\busy\\FIRST"));
  if (!dir_index_followed(host("busy"))) GTEST_SKIP() << "no notifications on this file system";
  std::uint64_t reads = dir_index_reads();
  const std::string dir = host("busy");
  for (int i = 0; i < 30; ++i) {
    std::string name = "/copy" + std::to_string(i);
    in_other_process([&] {
      std::fclose(std::fopen((dir + name + ".tmp").c_str(), "w"));
      std::rename((dir + name + ".tmp").c_str(), (dir + name).c_str());
    });
    ASSERT_TRUE(found("C:\\busy" + name)) << name;
    ASSERT_FALSE(found("C:\\busy" + name + ".tmp")) << name;
  }
  in_other_process([&] { std::remove((dir + "/first").c_str()); });
  EXPECT_FALSE(found("C:\\busy\\FIRST"));
  EXPECT_EQ(dir_index_reads(), reads);
  EXPECT_EQ(names("C:\\busy\\COPY2?", 0),
            (std::vector<std::string>{"copy2", "copy20", "copy21", "copy22", "copy23", "copy24",
                                      "copy25", "copy26", "copy27", "copy28", "copy29"}));
}

// More changes than one read of the queue holds: every one of them is in the
// index at the next lookup.
TEST_F(DosIndexByNotifications, ManyChangesAtOnceAreAllSeen) {
  make_dir("many");
  ASSERT_FALSE(found("C:\\many\\F1499"));
  if (!dir_index_followed(host("many"))) GTEST_SKIP() << "no notifications on this file system";
  std::uint64_t reads = dir_index_reads();
  const std::string dir = host("many");
  constexpr int COUNT = 1500;
  in_other_process([&] {
    char name[32];
    for (int i = 0; i < COUNT; ++i) {
      std::snprintf(name, sizeof name, "/f%04d", i);
      std::fclose(std::fopen((dir + name).c_str(), "w"));
    }
  });
  EXPECT_TRUE(found("C:\\many\\F1499"));
  EXPECT_EQ(names("C:\\many\\*.*", 0).size(), std::size_t{COUNT});
  EXPECT_EQ(dir_index_reads(), reads) << "the changes were taken from the queue";
}

TEST_F(DosIndexByNotifications, AForkedChildLeavesTheParentsNotificationsAlone) {
  make_dir("shared");
  ASSERT_TRUE(found("C:\\shared\\.."));
  if (!dir_index_followed(host("shared"))) GTEST_SKIP() << "no notifications on this file system";
  const std::string dir = host("shared");
  // The child makes a file and looks it up through its copy of the index.
  in_other_process([&] {
    std::fclose(std::fopen((dir + "/made").c_str(), "w"));
    FindRecord rec;
    if (dos_find_first("C:\\shared\\MADE", ATTR_ALL_KINDS, rec) != 0) _exit(1);
  });
  EXPECT_TRUE(found("C:\\shared\\MADE")) << "the parent's index learns of it too";
}

}  // namespace
