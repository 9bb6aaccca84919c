// Names of every kind of byte and stamps of every range come back as they went
// in, in the run's order of the roots whichever order the record keeps.
#include <limits>

#include "track_fixture.h"

namespace {

// Commits names and stamps, opens the pair of roots again and checks that they come back byte for
// byte and number for number. What a record is found by is probed too: the order and spelling of
// the roots, the pattern and the subdirectory setting. Where a test opens the pair several times
// in a loop, track_abandon ends each run without touching the record.
constexpr std::int64_t MAX64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MIN64 = std::numeric_limits<std::int64_t>::min();

std::string bytes_from(int first, int last) {
  std::string out;
  // Counting in an int lets the loop end after 0xff, which a char counter could not pass.
  for (int c = first; c <= last; ++c) out += static_cast<char>(c);
  return out;
}

// The name with \x41 holds a backslash and the letters x41, not an A: it comes back changed if
// backslashes are not themselves escaped. Some entries have unlike sides, as plain.txt does, so
// that swapped sides show.
std::vector<TrackName> awkward_names() {
  return {
      {"plain.txt", {1, 2}, {3, 4}},
      {"with blanks/a file name.doc", {0, 0}, {0, 0}},
      {" leading and trailing ", {5, 6}, {5, 6}},
      {"line\nfeed and\rreturn", {7, -8}, {7, -8}},
      {"back\\slash\\x41", {9, 10}, {11, 12}},
      {"controls " + bytes_from(0x01, 0x1f) + "\x7f", {13, 14}, {13, 14}},
      {"high " + bytes_from(0x80, 0xff), {15, 16}, {15, 16}},
      {"invalid utf8 \xc3\x28 \xff\xfe/\xe2\x82", {17, 18}, {17, 18}},
      {"huge/times", {MAX64, MAX64}, {0, MIN64}},
      {"deep/er/and/deeper/name", {19, -1}, {20, 1}},
  };
}

TEST_F(TrackFixture, NoRecordYetIsFirst) {
  EXPECT_EQ(open(), TRACK_FIRST);
  EXPECT_EQ(message, "");
  TrackStamp a, b;
  EXPECT_FALSE(track_lookup("plain.txt", a, b));
  EXPECT_FALSE(track_holds_below(""));
}

TEST_F(TrackFixture, NamesComeBackInEitherOrderOfTheRoots) {
  std::vector<TrackName> names = awkward_names();
  make_record(names);
  std::string path = track_record_path();

  for (bool reversed : {false, true}) {
    ASSERT_EQ(open(reversed), TRACK_READY) << message;
    EXPECT_EQ(track_record_path(), path);
    for (const TrackName& n : names) {
      TrackStamp a, b;
      ASSERT_TRUE(track_lookup(n.path, a, b)) << n.path;
      // Side 1 belongs to the root given first, so with the roots reversed plain.txt comes back as
      // {3, 4} and {1, 2}.
      const TrackStamp& want1 = reversed ? n.side2 : n.side1;
      const TrackStamp& want2 = reversed ? n.side1 : n.side2;
      EXPECT_EQ(a.size, want1.size) << n.path;
      EXPECT_EQ(a.mtime_ns, want1.mtime_ns) << n.path;
      EXPECT_EQ(b.size, want2.size) << n.path;
      EXPECT_EQ(b.mtime_ns, want2.mtime_ns) << n.path;
    }
    TrackStamp a, b;
    EXPECT_FALSE(track_lookup("plain.tx", a, b));
    EXPECT_FALSE(track_lookup("with blanks", a, b));
    EXPECT_TRUE(track_holds_below("with blanks"));
    EXPECT_TRUE(track_holds_below("deep/er"));
    // The bytes begin deep/er but stop inside a directory's name, so nothing counts as below it.
    EXPECT_FALSE(track_holds_below("deep/e"));
    EXPECT_FALSE(track_holds_below("plain.txt"));
    track_abandon();
  }

  // One line a name, a line feed only at the ends of lines.
  std::string text = record_text();
  // Seven lines stand beside the names: version, two roots, pattern, subdirs, names and end. Ten
  // names thus give 17; more would mean a line feed inside a name was written raw.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(names.size()) + 7);
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(TrackFixture, SidesReportedInReversedOrderAreKeptInTheRecordsOrder) {
  ASSERT_EQ(open(true), TRACK_FIRST);
  track_found_same("a", {1, 100}, {2, 200});  // side 1 is root2 here
  ASSERT_TRUE(track_commit(message)) << message;
  // The record keeps root one first, so the line reads 2 200 1 100 a.
  EXPECT_EQ(record_text(), record_of({{"a", {2, 200}, {1, 100}}}));
}

TEST_F(TrackFixture, PatternAndSubdirsAreInTheKey) {
  make_record({{"a", {1, 1}, {1, 1}}}, true);
  std::string path = track_record_path();
  struct Case {
    const char* pattern;
    bool subdirs;
    int expected;
  } cases[] = {
      {"*.*", true, TRACK_READY}, {"*.TXT", true, TRACK_FIRST}, {"*.*", false, TRACK_FIRST}};
  for (const Case& c : cases) {
    EXPECT_EQ(open(false, c.pattern, c.subdirs), c.expected) << c.pattern << " " << c.subdirs;
    EXPECT_EQ(track_record_path() == path, c.expected == TRACK_READY) << c.pattern;
    track_abandon();
  }
}

TEST_F(TrackFixture, RootsAreMadeCanonical) {
  make_record({{"a", {1, 1}, {1, 1}}});
  std::filesystem::create_directory_symlink(root1, top / "link");
  std::string dotted = root2 + "/../two/";
  message.clear();
  // TRACK_READY shows that both spellings lead to the planted record; a key made from the paths as
  // written would answer TRACK_FIRST.
  EXPECT_EQ(track_open((top / "link").string(), dotted, "*.*", true, message), TRACK_READY)
      << message;
}

TEST_F(TrackFixture, ARootThatIsNotThereIsWarnedAndNothingIsWritten) {
  message.clear();
  EXPECT_EQ(track_open(root1, (top / "missing").string(), "*.*", true, message), TRACK_BAD);
  EXPECT_NE(message.find("missing"), std::string::npos) << message;
  track_found_same("a", {1, 1}, {1, 1});
  EXPECT_FALSE(track_commit(message));
  EXPECT_FALSE(message.empty());
  EXPECT_FALSE(std::filesystem::exists(top / "state" / "keldar") &&
               !std::filesystem::is_empty(top / "state" / "keldar"));
}

}  // namespace

// A run meets the names in its own order, not the record's: every name is
// found with its own stamps and every other name is not, however often the
// lookups jump about, and reporting them all as they were changes nothing.
TEST_F(TrackFixture, NamesLookedUpInAnyOrderAreFound) {
  std::vector<TrackName> names;
  const int count = 3000;
  for (int i = 0; i < count; ++i) {
    // Every fifth name has a backslash and a line feed in its directory, so escaped and plain
    // names stand mixed in the record.
    std::string dir = "dir " + std::to_string(i % 7) + (i % 5 == 0 ? "\\sub\n" : "/sub");
    // The stamps are built from i and differ for every name, so a lookup that lands on another
    // name shows.
    names.push_back({dir + "/file " + std::to_string(i), {i, 1000 + i}, {i, -i}});
  }
  make_record(names);
  const std::string before = record_text();

  ASSERT_EQ(open(), TRACK_READY) << message;
  for (int step = 0; step < count; ++step) {
    // 1237 shares no factor with 3000, so the steps visit every index once while jumping about: 0,
    // 1237, 2474, 711. The largest product, 3709763, fits an int.
    const TrackName& n = names[static_cast<std::size_t>(step * 1237 % count)];
    TrackStamp a, b;
    ASSERT_TRUE(track_lookup(n.path, a, b)) << step << ": " << n.path;
    EXPECT_EQ(a.size, n.side1.size) << n.path;
    EXPECT_EQ(a.mtime_ns, n.side1.mtime_ns) << n.path;
    EXPECT_EQ(b.mtime_ns, n.side2.mtime_ns) << n.path;
    EXPECT_FALSE(track_lookup(n.path + "x", a, b)) << n.path;
    EXPECT_FALSE(track_lookup("x" + n.path, a, b)) << n.path;
  }
  for (int step = 0; step < count; ++step) {
    const TrackName& n = names[static_cast<std::size_t>(step * 1237 % count)];
    track_found_same(n.path, n.side1, n.side2);
  }
  // From here a name whose report was missed would be dropped, so equal text shows that each
  // report reached its entry.
  track_dir_done("");
  ASSERT_TRUE(track_commit(message)) << message;
  EXPECT_EQ(record_text(), before);
}
