// The walk in step that pairs names by merging: it stands at a name only when
// that very spelling is there and nothing began since it was opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/engine.h"
#include "tests/host/dos/dos_fixture.h"

namespace {

class PairingWalkTest : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    make_dir("B");
    for (const char* name : {"Alpha", "a_b", "beta", "delta.txt", "gamma"})
      make_file(std::string("B/") + name, "x");
  }
};

struct ReachRow {
  const char* name;
  bool reached;
};

TEST_F(PairingWalkTest, StandsAtNamesSpelledAlikeInByteOrder) {
  for (bool names_only : {false, true}) {
    SCOPED_TRACE(names_only ? "names only" : "entries");
    PairingWalk walk;
    pairing_walk_open(walk, "C:\\B\\*.*", names_only);
    // Asked in byte order, as the walk on the other side gives them.
    const ReachRow rows[] = {
        {"ALPHA", false},                     // another spelling is for a lookup to judge
        {"Alpha", true},    {"Alpha", true},  // asked again, still there
        {"a_a", false},                       // not there: the walk stays before a_b
        {"a_b", true},      {"b", false},    {"beta", true},  {"delta.txt", true},
        {"epsilon", false}, {"gamma", true}, {"zeta", false},  // past the end
    };
    for (const ReachRow& row : rows) {
      EXPECT_EQ(pairing_walk_reaches(walk, row.name), row.reached) << row.name;
      if (row.reached) {
        EXPECT_STREQ(walk.rec.name, row.name);
        if (!names_only) {
          EXPECT_EQ(walk.rec.size, 1u) << row.name;
        }
      }
    }
    pairing_walk_close(walk);
  }
}

TEST_F(PairingWalkTest, DotEntriesAreNotAskedFor) {
  make_dir("B/sub");
  PairingWalk walk;
  pairing_walk_open(walk, "C:\\B\\SUB\\*.*", true);
  EXPECT_FALSE(walk.at_entry);
  pairing_walk_open(walk, "C:\\B\\*.*", true);
  ASSERT_TRUE(walk.at_entry);
  EXPECT_STREQ(walk.rec.name, "Alpha");
  pairing_walk_close(walk);
}

TEST_F(PairingWalkTest, AVolumeLabelIsPassedOver) {
  // Given before the names, it would hold the walk back from them all.
  setenv("KELDAR_LABELS", "C=zzdisk", 1);
  dos_reload_environment();
  PairingWalk walk;
  pairing_walk_open(walk, "C:\\*.*", true);
  EXPECT_TRUE(pairing_walk_reaches(walk, "B"));
  pairing_walk_close(walk);
}

TEST_F(PairingWalkTest, NothingIsTakenOnceAStepHasBegun) {
  PairingWalk walk;
  pairing_walk_open(walk, "C:\\B\\*.*", false);
  ASSERT_TRUE(pairing_walk_reaches(walk, "Alpha"));
  // A walk opened and ended elsewhere begins a new step: what this walk
  // holds may be out of date, so it gives up for good.
  EXPECT_FALSE(names("C:\\B\\*.*").empty());
  EXPECT_FALSE(pairing_walk_reaches(walk, "beta"));
  EXPECT_FALSE(walk.at_entry);
  EXPECT_FALSE(pairing_walk_reaches(walk, "gamma"));
}

TEST_F(PairingWalkTest, AMissingDirectoryReachesNothing) {
  PairingWalk walk;
  pairing_walk_open(walk, "C:\\NONE\\*.*", false);
  EXPECT_FALSE(pairing_walk_reaches(walk, "Alpha"));
}

}  // namespace
