// The new record from what a run reports: names found the same replace or
// join, names on neither side go, names a run did not reach stay; a run that
// changes nothing leaves the file as it was.
#include <chrono>

#include "track_fixture.h"

namespace {

// Plants a record of six names, plays a list of reports against it as one run, and checks the text
// the commit leaves and whether the file was written again. Each entry of the table becomes one
// call between open and track_commit. The later tests take the other ways a run can go: a first
// run with no names, an abandoned run, a leftover temporary and a record that cannot be written.
enum Op { SAME, PRESENT, GONE, DONE };

struct Report {
  Op op;
  // Not owned: the text must outlive the case, which holds for literals and for the strings of the
  // static list in old_names().
  const char* path;
  TrackStamp side1{}, side2{};
};

struct ReportCase {
  const char* label;
  std::vector<Report> reports;
  std::vector<TrackName> expected;
  // Told by the file's time and not its text, since a record left alone and one written again with
  // equal text read alike.
  bool rewritten;
};

const std::vector<TrackName>& old_names() {
  // Listed in byte order, as the record is expected to be, because record_of writes names in the
  // order given.
  static const std::vector<TrackName> names = {
      {"a.txt", {1, 10}, {1, 11}}, {"b.txt", {2, 20}, {2, 21}}, {"d/x", {3, 30}, {3, 31}},
      {"d/y", {4, 40}, {4, 41}},   {"e/f/g", {5, 50}, {5, 51}}, {"u/v", {6, 60}, {6, 61}},
  };
  return names;
}

// Keeps the order of old_names(). A replacement whose path is not an old name is ignored, so cases
// with new names spell out their whole list.
std::vector<TrackName> old_but(const std::vector<std::string>& dropped,
                               const std::vector<TrackName>& replaced = {}) {
  std::vector<TrackName> out;
  for (const TrackName& n : old_names()) {
    if (std::find(dropped.begin(), dropped.end(), n.path) != dropped.end()) continue;
    TrackName kept = n;
    for (const TrackName& r : replaced) {
      if (r.path == n.path) kept = r;
    }
    out.push_back(kept);
  }
  return out;
}

// Every old name reported the same as it was, every directory read whole.
std::vector<Report> all_the_same() {
  std::vector<Report> out;
  for (const TrackName& n : old_names()) out.push_back({SAME, n.path.c_str(), n.side1, n.side2});
  for (const char* dir : {"", "d", "e", "e/f", "u"}) out.push_back({DONE, dir});
  return out;
}

// DONE settles only what lies directly in a directory: after {DONE, ""} with d reported, d/x and
// d/y stay until d is done too, while with d not reported both go. A name reported deep down
// vouches for the directories above it, so e/f/g stays although "" and "e" are done. DONE may come
// before or after the reports it judges.
std::vector<ReportCase> report_cases() {
  return {
      {"nothing reported keeps every name", {}, old_names(), false},
      {"all found the same as before", all_the_same(), old_names(), false},
      {"same with new stamps replaces",
       {{SAME, "a.txt", {7, 70}, {7, 71}}},
       old_but({}, {{"a.txt", {7, 70}, {7, 71}}}),
       true},
      {"gone drops", {{GONE, "b.txt"}}, old_but({"b.txt"}), true},
      {"present keeps the old entry", {{PRESENT, "a.txt"}}, old_names(), false},
      {"present after same goes back to the old entry",
       {{SAME, "a.txt", {9, 90}, {9, 91}}, {PRESENT, "a.txt"}},
       old_names(),
       false},
      {"same after gone wins",
       {{GONE, "a.txt"}, {SAME, "a.txt", {9, 90}, {9, 91}}},
       old_but({}, {{"a.txt", {9, 90}, {9, 91}}}),
       true},
      {"new names join in byte order",
       {{SAME, "zz", {1, 1}, {1, 1}},
        {SAME, "c.txt", {2, 2}, {2, 2}},
        {SAME, "d/z", {3, 3}, {3, 3}},
        {SAME, "A", {4, 4}, {4, 4}}},
       {{"A", {4, 4}, {4, 4}},
        old_names()[0],
        old_names()[1],
        {"c.txt", {2, 2}, {2, 2}},
        old_names()[2],
        old_names()[3],
        {"d/z", {3, 3}, {3, 3}},
        old_names()[4],
        old_names()[5],
        {"zz", {1, 1}, {1, 1}}},
       true},
      {"a new name reported again keeps the last stamps",
       {{SAME, "c", {1, 1}, {1, 1}}, {SAME, "c", {2, 2}, {2, 2}}},
       {old_names()[0],
        old_names()[1],
        {"c", {2, 2}, {2, 2}},
        old_names()[2],
        old_names()[3],
        old_names()[4],
        old_names()[5]},
       true},
      {"a new name found the same then not is left out",
       {{SAME, "c", {1, 1}, {1, 1}}, {PRESENT, "c"}, {SAME, "f", {1, 1}, {1, 1}}, {GONE, "f"}},
       old_names(),
       false},
      {"the roots read whole drop what was not reported",
       {{PRESENT, "a.txt"}, {DONE, ""}},
       old_but({"b.txt", "d/x", "d/y", "e/f/g", "u/v"}),
       true},
      {"the roots read whole before the reports",
       {{DONE, ""}, {PRESENT, "a.txt"}},
       old_but({"b.txt", "d/x", "d/y", "e/f/g", "u/v"}),
       true},
      {"a directory reported but not read keeps its names",
       {{PRESENT, "a.txt"},
        {PRESENT, "b.txt"},
        {PRESENT, "d"},
        {PRESENT, "e"},
        {PRESENT, "u"},
        {DONE, ""}},
       old_names(),
       false},
      {"a directory read whole drops its unreported names",
       {{PRESENT, "d"}, {DONE, "d"}, {PRESENT, "d/x"}},
       old_but({"d/y"}),
       true},
      {"names reported in one directory, then in another, count for both",
       {{PRESENT, "u/v"}, {PRESENT, "d/x"}, {PRESENT, "e/f/g"}, {DONE, ""}},
       old_but({"a.txt", "b.txt"}),
       true},
      {"a name reported deep down counts for its directories",
       {{SAME, "e/f/g", {8, 80}, {8, 81}}, {DONE, ""}, {DONE, "e"}},
       {{"e/f/g", {8, 80}, {8, 81}}},
       true},
      {"a directory gone from a directory read whole",
       {{PRESENT, "e"},
        {DONE, ""},
        {DONE, "e"},
        {PRESENT, "a.txt"},
        {PRESENT, "b.txt"},
        {PRESENT, "d"},
        {PRESENT, "u"}},
       old_but({"e/f/g"}),
       true},
      {"a directory not reached keeps its names",
       {{DONE, "d"}, {DONE, "e/f"}},
       old_but({"d/x", "d/y", "e/f/g"}),
       true},
  };
}

TEST_F(TrackFixture, TheNewRecordIsWhatTheRunReported) {
  const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  for (const ReportCase& c : report_cases()) {
    // Without this, names an earlier case added, such as zz, would stay, since make_record would
    // go on from the old record instead of starting a first run.
    std::filesystem::remove_all(top / "state");
    make_record(old_names());
    const std::string path = track_record_path();
    // Set back after make_record and before the run under test, so that a write by its commit
    // shows as a different time.
    std::filesystem::last_write_time(path, long_ago);

    ASSERT_EQ(open(), TRACK_READY) << c.label << ": " << message;
    for (const Report& r : c.reports) {
      switch (r.op) {
        case SAME:
          track_found_same(r.path, r.side1, r.side2);
          break;
        case PRESENT:
          track_found_present(r.path);
          break;
        case GONE:
          track_found_gone(r.path);
          break;
        case DONE:
          track_dir_done(r.path);
          break;
      }
    }
    ASSERT_TRUE(track_commit(message)) << c.label << ": " << message;
    EXPECT_EQ(record_text(), record_of(c.expected)) << c.label;
    EXPECT_EQ(std::filesystem::last_write_time(path) != long_ago, c.rewritten) << c.label;
  }
}

TEST_F(TrackFixture, AFirstRunWritesEvenAnEmptyRecord) {
  ASSERT_EQ(open(), TRACK_FIRST);
  ASSERT_TRUE(track_commit(message)) << message;
  EXPECT_EQ(record_text(), record_of({}));
  // A record with no names still counts as one: the next open no longer answers TRACK_FIRST.
  EXPECT_EQ(open(), TRACK_READY);
}

TEST_F(TrackFixture, AnAbandonedRunLeavesTheRecordAsItWas) {
  make_record(old_names());
  const std::string before = record_text();
  ASSERT_EQ(open(), TRACK_READY);
  track_found_gone("a.txt");
  track_found_same("new", {1, 1}, {1, 1});
  // With the roots done and only "new" found, a commit here would drop all six old names, so
  // unchanged text shows that the run was thrown away.
  track_dir_done("");
  track_abandon();
  EXPECT_EQ(record_text(), before);
  // Reports after the end change nothing either.
  track_found_gone("b.txt");
  // With no run open there is nothing to write, and the commit still succeeds.
  EXPECT_TRUE(track_commit(message));
  EXPECT_EQ(record_text(), before);
}

TEST_F(TrackFixture, TheNextCommitRemovesAStaleTemporary) {
  make_record(old_names());
  const std::string path = track_record_path();
  const std::string before = record_text();
  const std::string temporary = path + ".tmp";
  write_file(temporary, before.substr(0, before.size() / 2));  // a write cut short by a crash

  ASSERT_EQ(open(), TRACK_READY) << message;
  // No name is reported, so the record has no cause to change; the leftover must go all the same.
  ASSERT_TRUE(track_commit(message)) << message;
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_EQ(record_text(), before);
}

TEST_F(TrackFixture, ARecordThatCannotBeWrittenKeepsTheOld) {
  make_record(old_names());
  const std::string path = track_record_path();
  const std::string before = record_text();
  // A directory with something in it takes the temporary's name, so it can neither be opened for
  // writing nor removed as a plain file.
  std::filesystem::create_directories(path + ".tmp/in the way");

  ASSERT_EQ(open(), TRACK_READY) << message;
  track_found_gone("a.txt");
  EXPECT_FALSE(track_commit(message));
  EXPECT_NE(message.find("could not be written"), std::string::npos) << message;
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_EQ(record_text(), before);
}

}  // namespace
