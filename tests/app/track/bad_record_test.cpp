// A record that is not whole, not of this version or not of this pair is never
// used: a warning names its file, and the end of the run writes it anew.
#include "track_fixture.h"

namespace {

struct BadCase {
  const char* label;
  std::string body;    // what follows the pair's header, or the whole text when whole_text
  const char* reason;  // in the warning
  bool whole_text = false;
};

constexpr const char* DAMAGED = "is damaged";

std::vector<BadCase> bad_cases(const std::string& header) {
  std::string good_line = "1 2 3 4 a\n";
  return {
      {"empty", "", DAMAGED, true},
      {"only a line feed", "\n", DAMAGED, true},
      {"cut in the version line", "KELDAR rec", DAMAGED, true},
      {"cut in the key", header.substr(0, header.size() - 5), DAMAGED, true},
      {"cut in the middle of a line", good_line + "5 6 7", DAMAGED},
      {"cut before the end line", good_line, DAMAGED},
      {"end line without its line feed", good_line + "end 1", DAMAGED},
      {"other version", "KELDAR record 2\n" + header.substr(16) + "end 0\n", "another version",
       true},
      {"not a record", "hello\n", DAMAGED, true},
      {"sign on a number", "+1 2 3 4 a\nend 1\n", DAMAGED},
      {"leading zero", "01 2 3 4 a\nend 1\n", DAMAGED},
      {"minus zero", "1 -0 3 4 a\nend 1\n", DAMAGED},
      {"negative size", "-1 2 3 4 a\nend 1\n", DAMAGED},
      {"number too large", "1 9223372036854775808 3 4 a\nend 1\n", DAMAGED},
      {"letters in a number", "1 2x 3 4 a\nend 1\n", DAMAGED},
      {"missing field", "1 2 3 a\nend 1\n", DAMAGED},
      {"two blanks", "1  2 3 4 a\nend 1\n", DAMAGED},
      {"empty name", "1 2 3 4 \nend 1\n", DAMAGED},
      {"name going up", "1 2 3 4 x/../a\nend 1\n", DAMAGED},
      {"name from the top", "1 2 3 4 /a\nend 1\n", DAMAGED},
      {"empty part in a name", "1 2 3 4 a//b\nend 1\n", DAMAGED},
      {"bad escape", "1 2 3 4 a\\q\nend 1\n", DAMAGED},
      {"short escape", "1 2 3 4 a\\x4\nend 1\n", DAMAGED},
      {"escaped nul", "1 2 3 4 a\\x00\nend 1\n", DAMAGED},
      {"raw carriage return", "1 2 3 4 a\r\nend 1\n", DAMAGED},
      {"duplicate name", good_line + good_line + "end 2\n", DAMAGED},
      {"names out of order", "1 2 3 4 b\n" + good_line + "end 2\n", DAMAGED},
      {"count too small", good_line + "end 0\n", DAMAGED},
      {"count too large", good_line + "end 2\n", DAMAGED},
      {"bad count", good_line + "end x\n", DAMAGED},
      {"data after the end", good_line + "end 1\n1 2 3 4 b\n", DAMAGED},
      {"another pair's record",
       "KELDAR record 1\nroot /elsewhere/one\nroot /elsewhere/two\npattern *.*\nsubdirs 1\n" +
           good_line + "end 1\n",
       "another pair", true},
      {"this pair under another pattern",
       header.substr(0, header.find("pattern")) + "pattern *.TXT\nsubdirs 1\n" + good_line +
           "end 1\n",
       "another pair", true},
      {"roots out of order",
       header.substr(0, 16) + "root /b\nroot /a\npattern *.*\nsubdirs 1\nend 0\n", DAMAGED, true},
      {"bad subdirs line", header.substr(0, header.find("subdirs")) + "subdirs yes\nend 0\n",
       DAMAGED, true},
  };
}

TEST_F(TrackFixture, BadRecordsAreWarnedNeverUsedAndWrittenAnew) {
  make_record({{"a", {1, 2}, {3, 4}}});
  const std::string path = track_record_path();
  const std::string header = record_header();
  ASSERT_EQ(record_text(), header + "1 2 3 4 a\nend 1\n");  // the shape the cases are cut from

  for (const BadCase& c : bad_cases(header)) {
    std::string text = c.whole_text ? c.body : header + c.body;
    write_file(path, text);
    ASSERT_EQ(open(), TRACK_BAD) << c.label;
    EXPECT_NE(message.find(path), std::string::npos) << c.label << ": " << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.label << ": " << message;
    EXPECT_EQ(message.rfind("Warning. Record of the last run ", 0), 0u) << c.label;
    TrackStamp s1, s2;
    EXPECT_FALSE(track_lookup("a", s1, s2)) << c.label;
    EXPECT_FALSE(track_holds_below("")) << c.label;

    // Written anew from this run alone.
    track_found_same("b", {5, 6}, {7, 8});
    ASSERT_TRUE(track_commit(message)) << c.label << ": " << message;
    EXPECT_EQ(record_text(), header + "5 6 7 8 b\nend 1\n") << c.label;
  }
}

TEST_F(TrackFixture, ARecordThatCannotBeReadIsWarned) {
  make_record({{"a", {1, 2}, {3, 4}}});
  const std::string path = track_record_path();
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);  // a directory where the record should be
  EXPECT_EQ(open(), TRACK_BAD);
  EXPECT_NE(message.find("cannot be read"), std::string::npos) << message;
  EXPECT_NE(message.find(path), std::string::npos) << message;
  track_abandon();
}

TEST_F(TrackFixture, AMillionNamesLoad) {
  make_record({{"a", {1, 2}, {3, 4}}});
  std::string text = record_header();
  text.reserve(60u << 20);
  char name[64];
  const int count = 1000000;
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "folder %03d/file number %07d.dat", i / 10000, i);
    text += std::to_string(i) + " " + std::to_string(1700000000000000000LL + i) + " " +
            std::to_string(i) + " " + std::to_string(-i) + " " + name + "\n";
  }
  text += "end " + std::to_string(count) + "\n";
  write_file(track_record_path(), text);

  ASSERT_EQ(open(), TRACK_READY) << message;
  for (int i : {0, 1, 499999, 999999}) {
    std::snprintf(name, sizeof name, "folder %03d/file number %07d.dat", i / 10000, i);
    TrackStamp s1, s2;
    ASSERT_TRUE(track_lookup(name, s1, s2)) << name;
    EXPECT_EQ(s1.mtime_ns, 1700000000000000000LL + i);
    EXPECT_EQ(s2.mtime_ns, -i);
  }
  EXPECT_TRUE(track_holds_below("folder 099"));
  EXPECT_FALSE(track_holds_below("folder 100"));
  track_abandon();
}

}  // namespace
