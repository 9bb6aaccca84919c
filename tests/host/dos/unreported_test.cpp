// Directories on file systems that do not report every change to this kernel
// (FUSE, network file systems): their kept names hold for one look, with this
// program's own changes applied, and the check before a copy or an erase asks
// the file system itself. Each case runs on such a file system (imitated) and
// on one followed by notifications.
#include <cstdio>

#include "dos_fixture.h"
#include "host/dos/dir_index.h"

namespace {

class Unreported : public DosFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool unreported() const { return GetParam(); }

  void SetUp() override {
    DosFixture::SetUp();
    dir_index_treat_all_as_unreported(unreported());
    make_dir("d");
    make_file("d/keep");
    // Old enough for its times to be trusted where they may be.
    timespec wait{0, 60'000'000};
    nanosleep(&wait, nullptr);
  }

  void TearDown() override {
    dir_index_treat_all_as_unreported(false);
    DosFixture::TearDown();
  }

  bool found(const std::string& path) {
    FindRecord rec;
    return find_one(path, rec);
  }

  bool found_now(const std::string& path) {
    FindRecord rec;
    bool there = dos_find_now(path, ATTR_ALL_KINDS, rec) == 0;
    dos_find_close(rec);
    return there;
  }

  // A walk of d kept open: lookups share its look.
  FindRecord walk;
  void open_walk() { ASSERT_EQ(dos_find_first("C:\\d\\*.*", ATTR_ALL_KINDS, walk), 0); }
};

TEST_P(Unreported, KeptNamesHoldForOneLookWhereNoNotificationFollowsThem) {
  ASSERT_TRUE(found("C:\\d\\KEEP"));
  std::uint64_t reads = dir_index_reads();
  ASSERT_TRUE(found("C:\\d\\KEEP"));
  EXPECT_EQ(dir_index_reads(), reads) << "the same look";
  // A walk opened, a key read, an answer in the windowed mode: each begins a
  // new look.
  for (auto new_look : {+[] {
                          FindRecord w;
                          dos_find_first("C:\\*.*", ATTR_ALL_KINDS, w);
                        },
                        +[] { dir_index_entries_may_change(); }, +[] { dos_user_answered(); }}) {
    reads = dir_index_reads();
    new_look();
    ASSERT_TRUE(found("C:\\d\\KEEP"));
    if (unreported())
      EXPECT_GT(dir_index_reads(), reads) << "read again in a new look";
    else
      EXPECT_EQ(dir_index_reads(), reads) << "followed: never read again";
  }
}

TEST_P(Unreported, ThisProgramsOwnChangesShowWithinTheLook) {
  open_walk();
  ASSERT_FALSE(found("C:\\d\\MADE"));
  ASSERT_FALSE(found("C:\\d\\COPY"));
  ASSERT_EQ(dos_make_dir("C:\\d\\MADE"), 0);
  EXPECT_TRUE(found("C:\\d\\MADE")) << "a directory made";
  ASSERT_EQ(dos_copy_file(host("d/keep"), host("d/copy")), CopyStatus::ok);
  EXPECT_TRUE(found("C:\\d\\COPY")) << "a file copied";
  ASSERT_EQ(dos_erase_file("C:\\d\\KEEP"), 0);
  EXPECT_FALSE(found("C:\\d\\KEEP")) << "a file erased";
  std::uint64_t reads = dir_index_reads();
  EXPECT_TRUE(found("C:\\d\\COPY"));
  EXPECT_EQ(dir_index_reads(), reads) << "applied, not read again";
  dos_find_close(walk);
}

TEST_P(Unreported, TheCheckBeforeACopyAsksTheFileSystemItself) {
  open_walk();
  ASSERT_FALSE(found("C:\\d\\LATE"));
  ASSERT_TRUE(found("C:\\d\\KEEP"));
  const std::string dir = host("d");
  in_other_process([&] {
    std::fclose(std::fopen((dir + "/late").c_str(), "w"));
    std::remove((dir + "/keep").c_str());
  });
  EXPECT_TRUE(found_now("C:\\d\\late")) << "made by another process";
  EXPECT_FALSE(found_now("C:\\d\\keep")) << "removed by another process";
  FindRecord rec;
  ASSERT_EQ(dos_find_now("C:\\d\\late", ATTR_ALL_KINDS, rec), 0);
  EXPECT_STREQ(rec.name, "late");
  dos_find_close(rec);
  dos_find_close(walk);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Unreported, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Unreported" : "Notified";
                         });

}  // namespace
