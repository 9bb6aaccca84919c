// Classification of the name in hand and the listing line, from search
// records filled by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/engine/engine.h"

namespace {

// One case: whether each side has the entry, the DOS date and time words of both sides, and the
// class that must come out.
struct ClassRow {
  const char* name;
  std::uint16_t have1, have2;
  std::uint16_t date1, time1, date2, time2;
  std::uint16_t expected;
};

// Date words from 2044 on have the top bit set: they must compare unsigned.
constexpr std::uint16_t LATE_DATE = (2050 - 1980) * 512 + 1 * 32 + 1;
// This is 20513, while LATE_DATE is 35873. Read as signed 16-bit numbers, 35873 would become
// -29663 and the file from 2050 would look older than the one from 2020.
constexpr std::uint16_t EARLY_DATE = (2020 - 1980) * 512 + 1 * 32 + 1;

// In the later-date rows the time words point the other way (101 with time 0 against 100 with time
// 9), so the date has to be compared first and the time only when the dates are equal.
const ClassRow CLASS_ROWS[] = {
    {"only side 1", 1, 0, 100, 5, 0, 0, ONLY_SIDE1},
    {"only side 2", 0, 1, 0, 0, 100, 5, ONLY_SIDE2},
    {"neither", 0, 0, 0, 0, 0, 0, CLASS_NONE},
    {"same words", 1, 1, 100, 5, 100, 5, SAME},
    {"side 1 later date", 1, 1, 101, 0, 100, 9, SIDE1_NEWER},
    {"side 2 later date", 1, 1, 100, 9, 101, 0, SIDE2_NEWER},
    {"same date, side 1 later time", 1, 1, 100, 6, 100, 5, SIDE1_NEWER},
    {"same date, side 2 later time", 1, 1, 100, 5, 100, 6, SIDE2_NEWER},
    {"side 1 in 2050 against 2020", 1, 1, LATE_DATE, 0, EARLY_DATE, 0, SIDE1_NEWER},
    {"side 2 in 2050 against 2020", 1, 1, EARLY_DATE, 0, LATE_DATE, 0, SIDE2_NEWER},
    {"time with top bit set", 1, 1, 100, 0x8000, 100, 0x7fff, SIDE1_NEWER},
};

// Replaces the whole record, so attributes and host times left by an earlier case are gone.
// Anything else a test needs in the record must be set after this call.
void fill(FindRecord& rec, const char* name, std::uint16_t date, std::uint16_t time,
          std::uint64_t size) {
  rec = FindRecord{};
  // The record was zeroed just before and the last byte is not written, so even a name that fills
  // the field stays terminated.
  std::strncpy(rec.name, name, sizeof rec.name - 1);
  rec.wr_date = date;
  rec.wr_time = time;
  rec.size = size;
}

class EngineClassify : public ::testing::Test {
 protected:
  // handle_entry works on globals, so they are put back before each test. The have flags and
  // pair_class are not among them: a test sets have1 and have2 itself before the call.
  void SetUp() override {
    run_options = RunOptions{};
    check_pass = 1;  // compare only: nothing is acted on
    differs = 0;
    side1.drive = side2.drive = "C:";
    side1.dir = "\\A\\";
    side2.dir = "\\B\\";
  }
  PathSpec side1;
  PathSpec side2;
};

TEST_F(EngineClassify, ClassesFromDateAndTimeWords) {
  for (const ClassRow& row : CLASS_ROWS) {
    // Both records get the same name even when a side is absent; only the have flags say which
    // record counts.
    fill(search1, "F.TXT", row.date1, row.time1, 1);
    fill(search2, "F.TXT", row.date2, row.time2, 1);
    have1 = row.have1;
    have2 = row.have2;
    // Without this, a difference found in an earlier row would still be counted when a SAME row
    // expects 0.
    differs = 0;
    handle_entry(side1, side2);
    EXPECT_EQ(pair_class, row.expected) << row.name;
    // Every class but SAME counts as one difference, CLASS_NONE included.
    EXPECT_EQ(differs, row.expected == SAME ? 0 : 1) << row.name;
  }
}

TEST_F(EngineClassify, HiddenSystemAndDirectoryEntriesAreOnlyTraced) {
  for (std::uint8_t attrib : {ATTR_HIDDEN, ATTR_SYSTEM, ATTR_VOLUME, ATTR_DIRECTORY}) {
    fill(search1, "X", 100, 1, 1);
    search1.attrib = attrib;
    have1 = 1;
    have2 = 0;
    // An ordinary entry on side 1 alone would give ONLY_SIDE1 and one difference. SAME is put in
    // beforehand so that an unchanged value shows the entry was passed over before classification.
    pair_class = SAME;
    differs = 0;
    handle_entry(side1, side2);
    EXPECT_EQ(differs, 0) << int(attrib);
    EXPECT_EQ(pair_class, SAME) << int(attrib);
  }
}

TEST_F(EngineClassify, ListingLineOfLargeAndLongNamedFiles) {
  // 5 Jan 1995 packs to 15 * 512 + 32 + 5 = 7717.
  const std::uint16_t date = (1995 - 1980) * 512 + 1 * 32 + 5;
  const std::uint16_t time = 10 * 2048 + 30 * 32;
  fill(search1, "archive.tar.gz", date, time, 5'000'000'000ULL);
  fill(search2, "ARCHIVE.TAR.GZ", date, time, 12'345'678);
  have1 = have2 = 1;
  run_options.compare_only = 1;
  testing::internal::CaptureStdout();
  handle_entry(side1, side2);
  std::string out = testing::internal::GetCapturedStdout();
  // The stamps are equal, so the sign is == although the sizes and the case of the names differ.
  // Each name is split at its first dot, which leaves tar.gz whole in the extension column.
  EXPECT_EQ(out,
            "  archive  tar.gz  5000m 05Jan95 10:30  ==  ARCHIVE  TAR.GZ   12m 05Jan95 10:30\n");
}

// A name pads to its column by what the output shows, not by its bytes: on
// the console by the columns a terminal gives it (two for a wide character,
// none for a combining mark), in the windows by code page 437 cells (one per
// character), so that the marks and side 2 stay in one column.
TEST_F(EngineClassify, ListingColumnsOfNonAsciiNames) {
  struct Row {
    const char* name;
    const char* console;  // name and extension as padded on the console
    const char* window;   // and in the windows
  } rows[] = {
      {"plain.txt", "plain    txt", "plain    txt"},
      {"\xc3\xbc"
       "ber.txt",
       "\xc3\xbc"
       "ber     txt",
       "\xc3\xbc"
       "ber     txt"},
      {"\xe6\x97\xa5\xe6\x9c\xac.txt", "\xe6\x97\xa5\xe6\x9c\xac     txt",
       "\xe6\x97\xa5\xe6\x9c\xac       txt"},
      {"e\xcc\x81te.doc", "e\xcc\x81te      doc", "e\xcc\x81te     doc"},
      {"\xff\xfe.bin", "\xff\xfe       bin", "\xff\xfe       bin"},
      {"a.\xc3\xa9t", "a        \xc3\xa9t ", "a        \xc3\xa9t "},
      {"a.\xe6\x97\xa5\xe6\x9c\xac", "a        \xe6\x97\xa5\xe6\x9c\xac",
       "a        \xe6\x97\xa5\xe6\x9c\xac "},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5.txt",
       "\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5txt",
       "\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5    txt"},
  };
  const std::uint16_t date = (1995 - 1980) * 512 + 1 * 32 + 5;
  const std::uint16_t time = 10 * 2048 + 30 * 32;
  const std::string rest = "     1 05Jan95 10:30  ==  F        TXT     1 05Jan95 10:30\n";
  run_options.compare_only = 1;
  have1 = have2 = 1;
  for (std::uint16_t windowed : {0, 1}) {
    window_output = windowed;
    for (const Row& r : rows) {
      fill(search1, r.name, date, time, 1);
      fill(search2, "F.TXT", date, time, 1);
      testing::internal::CaptureStdout();
      handle_entry(side1, side2);
      std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(out, "  " + std::string(windowed ? r.window : r.console) + rest)
          << r.name << (windowed ? " in the windows" : " on the console");
    }
  }
  window_output = 0;
}

// Host times beyond what a DOS stamp holds come with the first or last stamp;
// such pairs are ordered by the host times, all others by the DOS words.
TEST_F(EngineClassify, HostTimesDecideOnlyBeyondTheDosStamps) {
  constexpr std::uint16_t FIRST_DATE = (1 << 5) | 1;  // 1 Jan 1980
  constexpr std::uint16_t LAST_DATE = (127 << 9) | (12 << 5) | 31;
  // The seconds field counts in twos, so 29 stands for 58 and the last stamp is 23:59:58.
  constexpr std::uint16_t LAST_TIME = (23 << 11) | (59 << 5) | 29;
  constexpr std::int64_t NS = 1'000'000'000;
  constexpr std::int64_t Y1975 = 157'766'400 * NS;
  constexpr std::int64_t Y1979 = 283'996'800 * NS;
  constexpr std::int64_t Y2150 = 5'680'281'600 * NS;
  // About 7.26e18 nanoseconds, which still fits a signed 64-bit count with its limit near 9.22e18.
  constexpr std::int64_t Y2200 = 7'258'118'400 * NS;
  struct Row {
    const char* name;
    std::uint16_t date1, time1;
    std::int64_t ns1;
    std::uint16_t date2, time2;
    std::int64_t ns2;
    std::uint16_t expected;
  };
  const Row rows[] = {
      {"1979 against 1975", FIRST_DATE, 0, Y1979, FIRST_DATE, 0, Y1975, SIDE1_NEWER},
      {"1975 against 1979", FIRST_DATE, 0, Y1975, FIRST_DATE, 0, Y1979, SIDE2_NEWER},
      {"2200 against 2150", LAST_DATE, LAST_TIME, Y2200, LAST_DATE, LAST_TIME, Y2150, SIDE1_NEWER},
      {"2150 against 2200", LAST_DATE, LAST_TIME, Y2150, LAST_DATE, LAST_TIME, Y2200, SIDE2_NEWER},
      {"both 1975", FIRST_DATE, 0, Y1975, FIRST_DATE, 0, Y1975, SAME},
      {"1975 by a nanosecond", FIRST_DATE, 0, Y1975 + 1, FIRST_DATE, 0, Y1975, SIDE1_NEWER},
      // In range the words decide, whatever the host times say.
      {"in range, host times apart", 100, 5, Y1975, 100, 5, Y2200, SAME},
      {"in range, words apart", 101, 5, Y1975, 100, 5, Y2200, SIDE1_NEWER},
  };
  for (const Row& row : rows) {
    fill(search1, "F.TXT", row.date1, row.time1, 1);
    fill(search2, "F.TXT", row.date2, row.time2, 1);
    // The host times go in after fill, which would otherwise clear them.
    search1.mtime_ns = row.ns1;
    search2.mtime_ns = row.ns2;
    have1 = have2 = 1;
    handle_entry(side1, side2);
    EXPECT_EQ(pair_class, row.expected) << row.name;
  }
}

}  // namespace
