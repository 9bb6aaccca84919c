// A record that is not whole, not of this version or not of this pair is never
// used: a warning names its file, and the end of the run writes it anew.
#include "app/track/track_record.h"
#include "track_fixture.h"

namespace {

// Rows are short because whole_text is false unless set: the test then puts this pair's key lines
// in front of body. Cases that spoil the key itself have to give the whole text.
struct BadCase {
  const char* label;
  std::string body;    // what follows the pair's key lines, or the whole text when whole_text
  const char* reason;  // in the warning
  bool whole_text = false;
};

constexpr const char* DAMAGED = "is damaged";

// One name, "a", as the cases below are cut from.
const std::string ONE = "names 1 1\n";
// Size and time of side 1, size and time of side 2, then the name. The sizes line in ONE says one
// name and one byte of names, which is the a.
const std::string LINE = "1 2 3 4 a\n";

// Wraps a line in a sizes line and an end line that are right for one name of one byte, so the
// fault lies in the line alone. The line must bring its own line feed.
std::string one_name(const std::string& line) {
  return ONE + line + "end 1\n";
}

// The key comes as a parameter because it holds this run's own pair. substr(16) and substr(0, 16)
// split it after KELDAR record 1 and its line feed, which are 16 characters.
std::vector<BadCase> bad_cases(const std::string& key) {
  // Rows keep the rest of the text right where they can; x/../a, for one, is counted as 6 bytes so
  // that only the path is at fault. 9223372036854775808 is one more than a signed 64-bit number
  // holds. The slash and the colon stand next to 0 and 9 in ASCII, so they catch a digit check
  // that is off by one. The high byte's literal is in two pieces because \xb5 would otherwise take
  // in the 678 after it.
  return {
      {"empty", "", DAMAGED, true},
      {"only a line feed", "\n", DAMAGED, true},
      {"cut in the version line", "KELDAR rec", DAMAGED, true},
      {"cut in the key", key.substr(0, key.size() - 5), DAMAGED, true},
      {"cut after the key", "", DAMAGED},
      {"cut in the sizes line", "names 1", DAMAGED},
      {"cut in the middle of a line", ONE + "1 2 3", DAMAGED},
      {"cut before the end line", ONE + LINE, DAMAGED},
      {"end line without its line feed", ONE + LINE + "end 1", DAMAGED},
      {"other version", "KELDAR record 2\n" + key.substr(16) + ONE + LINE + "end 1\n",
       "another version", true},
      {"not a record", "hello\n", DAMAGED, true},
      {"sign on a number", one_name("+1 2 3 4 a\n"), DAMAGED},
      {"leading zero", one_name("01 2 3 4 a\n"), DAMAGED},
      {"minus zero", one_name("1 -0 3 4 a\n"), DAMAGED},
      {"negative size", one_name("-1 2 3 4 a\n"), DAMAGED},
      {"number too large", one_name("1 9223372036854775808 3 4 a\n"), DAMAGED},
      {"letters in a number", one_name("1 2x 3 4 a\n"), DAMAGED},
      {"a letter after eight digits", one_name("1 12345678x 3 4 a\n"), DAMAGED},
      {"a colon among eight digits", one_name("1 1234567:9 3 4 a\n"), DAMAGED},
      {"a slash among eight digits", one_name("1 123/5678 3 4 a\n"), DAMAGED},
      {"a high byte among eight digits",
       one_name("1 1234\xb5"
                "678 3 4 a\n"),
       DAMAGED},
      {"twenty digits", one_name("1 12345678901234567890 3 4 a\n"), DAMAGED},
      {"leading zero on a long number", one_name("1 0123456789012 3 4 a\n"), DAMAGED},
      {"long number too large", one_name("1 2 99999999999999999999 4 a\n"), DAMAGED},
      {"missing field", one_name("1 2 3 a\n"), DAMAGED},
      {"two blanks", one_name("1  2 3 4 a\n"), DAMAGED},
      {"empty name", "names 1 0\n1 2 3 4 \nend 1\n", DAMAGED},
      {"name going up", "names 1 6\n1 2 3 4 x/../a\nend 1\n", DAMAGED},
      {"name from the top", "names 1 2\n1 2 3 4 /a\nend 1\n", DAMAGED},
      {"empty part in a name", "names 1 4\n1 2 3 4 a//b\nend 1\n", DAMAGED},
      {"bad escape", "names 1 2\n1 2 3 4 a\\q\nend 1\n", DAMAGED},
      {"short escape", "names 1 2\n1 2 3 4 a\\x4\nend 1\n", DAMAGED},
      {"escaped nul", "names 1 2\n1 2 3 4 a\\x00\nend 1\n", DAMAGED},
      {"raw carriage return", "names 1 2\n1 2 3 4 a\r\nend 1\n", DAMAGED},
      {"duplicate name", "names 2 2\n" + LINE + LINE + "end 2\n", DAMAGED},
      {"names out of order", "names 2 2\n1 2 3 4 b\n" + LINE + "end 2\n", DAMAGED},
      {"end count too small", ONE + LINE + "end 0\n", DAMAGED},
      {"end count too large", ONE + LINE + "end 2\n", DAMAGED},
      {"bad end count", ONE + LINE + "end x\n", DAMAGED},
      {"more names than said", "names 1 2\n" + LINE + "1 2 3 4 b\nend 2\n", DAMAGED},
      {"fewer names than said", "names 2 1\n" + LINE + "end 1\n", DAMAGED},
      {"more name bytes than said", "names 1 0\n" + LINE + "end 1\n", DAMAGED},
      {"fewer name bytes than said", "names 1 2\n" + LINE + "end 1\n", DAMAGED},
      {"more names than the file holds", "names 4000000000 1\n" + LINE + "end 1\n", DAMAGED},
      {"more name bytes than the file holds", "names 1 4000000000\n" + LINE + "end 1\n", DAMAGED},
      {"bad sizes line", "name 1 1\n" + LINE + "end 1\n", DAMAGED},
      {"data after the end", ONE + LINE + "end 1\n1 2 3 4 b\n", DAMAGED},
      {"another pair's record",
       "KELDAR record 1\nroot /elsewhere/one\nroot /elsewhere/two\npattern *.*\nsubdirs 1\n" +
           one_name(LINE),
       "another pair", true},
      {"this pair under another pattern",
       key.substr(0, key.find("pattern")) + "pattern *.TXT\nsubdirs 1\n" + one_name(LINE),
       "another pair", true},
      {"roots out of order",
       key.substr(0, 16) + "root /b\nroot /a\npattern *.*\nsubdirs 1\n" + one_name(LINE), DAMAGED,
       true},
      {"bad subdirs line", key.substr(0, key.find("subdirs")) + "subdirs yes\n" + one_name(LINE),
       DAMAGED, true},
  };
}

TEST_F(TrackFixture, BadRecordsAreWarnedNeverUsedAndWrittenAnew) {
  make_record({{"a", {1, 2}, {3, 4}}});
  const std::string path = track_record_path();
  const std::string key = key_text();
  ASSERT_EQ(record_text(), key + one_name(LINE));  // the shape the cases are cut from

  for (const BadCase& c : bad_cases(key)) {
    std::string text = c.whole_text ? c.body : key + c.body;
    write_file(path, text);
    ASSERT_EQ(open(), TRACK_BAD) << c.label;
    EXPECT_NE(message.find(path), std::string::npos) << c.label << ": " << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.label << ": " << message;
    EXPECT_EQ(message.rfind("Warning. Record of the last run ", 0), 0u) << c.label;
    TrackStamp s1, s2;
    // Many of the texts do hold a sound line for a, yet no part of a refused record may be given
    // out.
    EXPECT_FALSE(track_lookup("a", s1, s2)) << c.label;
    EXPECT_FALSE(track_holds_below("")) << c.label;

    // Written anew from this run alone.
    track_found_same("b", {5, 6}, {7, 8});
    ASSERT_TRUE(track_commit(message)) << c.label << ": " << message;
    EXPECT_EQ(record_text(), record_of({{"b", {5, 6}, {7, 8}}})) << c.label;
  }
}

TEST_F(TrackFixture, ARecordThatCannotBeReadIsWarned) {
  make_record({{"a", {1, 2}, {3, 4}}});
  const std::string path = track_record_path();
  // The file has to go first, as no directory can be made over it. A directory fails to read as a
  // file for any user, while permission bits would not stop root.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);  // a directory where the record should be
  EXPECT_EQ(open(), TRACK_BAD);
  EXPECT_NE(message.find("cannot be read"), std::string::npos) << message;
  EXPECT_NE(message.find(path), std::string::npos) << message;
  track_abandon();
}

TEST_F(TrackFixture, AMillionNamesLoad) {
  make_record({{"a", {1, 2}, {3, 4}}});
  char name[64];
  const int count = 1000000;
  std::string lines;
  // A line here is at most 77 bytes, so 80 MiB holds the million of them without growing the
  // string.
  lines.reserve(80u << 20);
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    // snprintf returns the length without the closing nul, which is just what the sizes line
    // counts: 34 bytes a name, 34000000 in all. The padded numbers keep the names in byte order,
    // as a record must be.
    bytes += static_cast<std::size_t>(
        std::snprintf(name, sizeof name, "folder %03d/file number %07d.dat", i / 10000, i));
    // The second time is negative, which is allowed for times though not for sizes. For 0 no minus
    // is written, since minus zero would be refused.
    lines += std::to_string(i) + " " + std::to_string(1700000000000000000LL + i) + " " +
             std::to_string(i) + " " + std::to_string(-i) + " " + name + "\n";
  }
  std::string text = key_text() + "names " + std::to_string(count) + " " + std::to_string(bytes) +
                     "\n" + lines + "end " + std::to_string(count) + "\n";
  write_file(track_record_path(), text);

  ASSERT_EQ(open(), TRACK_READY) << message;
  for (int i : {0, 1, 499999, 999999}) {
    std::snprintf(name, sizeof name, "folder %03d/file number %07d.dat", i / 10000, i);
    TrackStamp s1, s2;
    ASSERT_TRUE(track_lookup(name, s1, s2)) << name;
    EXPECT_EQ(s1.mtime_ns, 1700000000000000000LL + i);
    EXPECT_EQ(s2.mtime_ns, -i);
  }
  // The last number, 999999, divided by 10000 gives folder 099, so no name lies in folder 100.
  EXPECT_TRUE(track_holds_below("folder 099"));
  EXPECT_FALSE(track_holds_below("folder 100"));
  track_abandon();
}

// A large record, read in two parts at once: damage late in the file, or
// where the parts meet, is found as it is in a small one.
struct LargeRecord {
  // names and lines run side by side, and whole equals head, lines and tail joined; the test
  // checks that sum before it relies on it.
  std::vector<TrackName> names;
  std::string whole;               // the record of these names
  std::vector<std::string> lines;  // one per name, each with its line feed
  std::string head, tail;          // what comes before the names' lines, and after

  // The text with these lines in place of the names'.
  std::string with(const std::vector<std::string>& changed) const {
    // The counts in head and tail stay as they were, so a change that alters the number or length
    // of names is a mismatch as well.
    std::string out = head;
    for (const std::string& line : changed) out += line;
    return out + tail;
  }
  // The number of the name whose line begins the later part of the whole
  // text, as the text is split; names.size() when no line begins there.
  std::size_t later_first() const {
    // The place is worked out by the record code's own functions, so the cases below stay at the
    // join if the rule for splitting changes. split counts from the start of the whole text, like
    // at.
    std::uint64_t middle = track_split_middle(whole.size());
    std::uint64_t split = track_split_at(whole.size(), std::string_view(whole).substr(middle));
    std::uint64_t at = head.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (at == split) return i;
      at += lines[i].size();
    }
    return lines.size();
  }
};

TEST_F(TrackFixture, ALargeRecordDamagedLateOrWhereItsPartsMeetIsNeverUsed) {
  make_record({{"a", {1, 2}, {3, 4}}});
  const std::string path = track_record_path();
  LargeRecord good;
  for (int i = 0; i < 40000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "folder %02d/file %06d.txt", i / 1000, i);
    good.names.push_back({name, {i, 1700000000000000000LL + i}, {i, i}});
    good.lines.push_back(track_stamp_line(good.names.back(), name));
  }
  good.whole = record_of(good.names);
  std::size_t body = 0;
  for (const std::string& line : good.lines) body += line.size();
  good.head = good.whole.substr(0, good.whole.find(good.lines.front()));
  good.tail = good.whole.substr(good.head.size() + body);
  ASSERT_EQ(good.with(good.lines), good.whole);
  // The lines come to about 2.5 million bytes, 64 for each name from number 10000 on; fewer or
  // shorter names could fall below this size.
  ASSERT_GT(good.whole.size(), std::size_t{2} << 20);
  const std::size_t meet = good.later_first();
  const std::size_t count = good.lines.size();
  // The cases index both meet - 1 and meet, so the join must have a name on either side; meet
  // equal to count would mean no line begins there.
  ASSERT_GT(meet, std::size_t{0});
  ASSERT_LT(meet, count);

  // The sound text has to load first, or the refusals below would prove nothing. The names asked
  // for are the first, the last and the two at the join.
  write_file(path, good.whole);
  ASSERT_EQ(open(), TRACK_READY) << message;
  for (std::size_t i : {std::size_t{0}, meet - 1, meet, count - 1}) {
    const std::string& name = good.names[i].path;
    TrackStamp s1, s2;
    EXPECT_TRUE(track_lookup(name, s1, s2)) << name;
    EXPECT_EQ(s1.size, static_cast<std::int64_t>(i)) << name;
  }
  track_abandon();

  struct Spoiled {
    const char* label;
    std::string text;
  };
  auto with_lines = [&](auto change) {
    std::vector<std::string> lines = good.lines;
    change(lines);
    return good.with(lines);
  };
  const std::string& whole = good.whole;
  std::size_t name_bytes = 0;
  for (const TrackName& n : good.names) name_bytes += n.path.size();
  // The text with other counts in its sizes line and its end line.
  auto counted = [&](std::size_t names, std::size_t bytes, std::size_t end_count) {
    std::string sizes = "names " + std::to_string(count) + " " + std::to_string(name_bytes) + "\n";
    std::string end = "end " + std::to_string(count) + "\n";
    EXPECT_NE(good.head.find(sizes), std::string::npos);
    EXPECT_EQ(good.tail, end);
    std::string head = good.head;
    head.replace(head.find(sizes), sizes.size(),
                 "names " + std::to_string(names) + " " + std::to_string(bytes) + "\n");
    return head + whole.substr(good.head.size(), whole.size() - good.head.size() - end.size()) +
           "end " + std::to_string(end_count) + "\n";
  };
  // The z put into the last line turns its size 39999 into 39z999. Swapping or repeating lines at
  // meet leaves each part in order within itself, so only a comparison across the join can find
  // it. Cutting 5 characters before the end line drops .txt and the line feed. The counted cases
  // are each off by one, such as 40001 names said for 40000.
  const std::vector<Spoiled> cases = {
      {"bad number in the last line",
       with_lines([](std::vector<std::string>& l) { l.back().insert(2, "z"); })},
      {"the parts' lines out of order",
       with_lines([&](std::vector<std::string>& l) { std::swap(l[meet - 1], l[meet]); })},
      {"a name twice where the parts meet",
       with_lines([&](std::vector<std::string>& l) { l[meet] = l[meet - 1]; })},
      {"the later part's first line cut",
       with_lines([&](std::vector<std::string>& l) { l[meet].erase(l[meet].size() - 1); })},
      {"cut before the end line", whole.substr(0, whole.rfind("end "))},
      {"cut in the last line", whole.substr(0, whole.rfind("end ") - 5)},
      {"end count one short", counted(count, name_bytes, count - 1)},
      {"one name more said", counted(count + 1, name_bytes, count)},
      {"one name byte more said", counted(count, name_bytes + 1, count)},
      {"data after the end", whole + "1 2 3 4 zz\n"},
  };
  for (const Spoiled& c : cases) {
    write_file(path, c.text);
    ASSERT_EQ(open(), TRACK_BAD) << c.label;
    EXPECT_NE(message.find(DAMAGED), std::string::npos) << c.label << ": " << message;
    TrackStamp s1, s2;
    // This name's line is untouched in each case, so it shows that damage later in the file drops
    // the whole record.
    EXPECT_FALSE(track_lookup("folder 00/file 000000.txt", s1, s2)) << c.label;
    EXPECT_FALSE(track_holds_below("")) << c.label;
    track_abandon();
  }
}

}  // namespace
