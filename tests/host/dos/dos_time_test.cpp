#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>

#include "host/dos/dos.h"

namespace {

class DosTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    if (tz) saved_tz_ = tz;
  }
  void TearDown() override {
    if (had_tz_)
      setenv("TZ", saved_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void use_zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  bool had_tz_ = false;
  std::string saved_tz_;
};

std::uint16_t date_word(int y, int m, int d) {
  return static_cast<std::uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}
std::uint16_t time_word(int h, int m, int s) {
  return static_cast<std::uint16_t>((h << 11) | (m << 5) | (s / 2));
}

struct StampCase {
  const char* what;
  std::time_t t;  // seconds since 1970, UTC
  std::uint16_t date, time;
};

TEST_F(DosTime, StampsInUtc) {
  use_zone("UTC0");
  const StampCase cases[] = {
      {"start of the range", 315532800, date_word(1980, 1, 1), time_word(0, 0, 0)},
      {"odd second rounds down", 315532800 + 3, date_word(1980, 1, 1), time_word(0, 0, 2)},
      {"an ordinary day", 1700000001, date_word(2023, 11, 14), time_word(22, 13, 20)},
      {"leap day", 951782400 + 12 * 3600 + 59, date_word(2000, 2, 29), time_word(12, 0, 58)},
      {"before 1980", 315532799, date_word(1980, 1, 1), time_word(0, 0, 0)},
      {"long before", -1000000000, date_word(1980, 1, 1), time_word(0, 0, 0)},
      {"end of 2107", 4354819199, date_word(2107, 12, 31), time_word(23, 59, 58)},
      {"after 2107", 4354819200, date_word(2107, 12, 31), time_word(23, 59, 58)},
  };
  for (const StampCase& c : cases) {
    DosStamp s = dos_stamp_from_time(c.t);
    EXPECT_EQ(s.date, c.date) << c.what;
    EXPECT_EQ(s.time, c.time) << c.what;
  }
}

TEST_F(DosTime, LocalTimeIsUsed) {
  use_zone("EST5");                              // five hours west of UTC, no summer time
  DosStamp s = dos_stamp_from_time(1700000001);  // 22:13:21 UTC
  EXPECT_EQ(s.date, date_word(2023, 11, 14));
  EXPECT_EQ(s.time, time_word(17, 13, 20));
  EXPECT_EQ(dos_time_from_stamp(s), 1700000000);
}

TEST_F(DosTime, StampRoundTripsToEvenSeconds) {
  use_zone("UTC0");
  for (std::time_t t : {std::time_t{315532800}, std::time_t{1700000001}, std::time_t{4354819198}})
    EXPECT_EQ(dos_time_from_stamp(dos_stamp_from_time(t)), t - t % 2) << t;
}

// The stamp is worked out from a kept offset within spans whose ends agree:
// around summer-time changes (whole hours, odd offsets, a change at an odd
// second) and after the zone itself changes, it must match the C library's
// own local time second by second.
TEST_F(DosTime, StampsAgreeWithTheLibraryAcrossOffsetChanges) {
  struct ZoneCase {
    const char* zone;
    std::time_t around;  // an instant near a change of offset
  };
  const ZoneCase cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1711846800},                 // 31 Mar 2024 01:00 UTC
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1729990800},                 // 27 Oct 2024 01:00 UTC
      {"AAA-5:45BBB-6:45,M3.5.0/2:07:13,M10.5.0/3", 1711831500},  // odd second
      {"EST5EDT,M3.2.0,M11.1.0", 1710054000},                     // 10 Mar 2024 07:00 UTC
      {"UTC0", 1710054000},
  };
  for (const ZoneCase& c : cases) {
    use_zone(c.zone);
    for (std::time_t t = c.around - 7200; t <= c.around + 7200; t += 37) {
      std::tm tm{};
      ASSERT_TRUE(localtime_r(&t, &tm));
      DosStamp s = dos_stamp_from_time(t);
      EXPECT_EQ(s.date, date_word(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday))
          << c.zone << " " << t;
      EXPECT_EQ(s.time, time_word(tm.tm_hour, tm.tm_min, tm.tm_sec)) << c.zone << " " << t;
    }
  }
}

}  // namespace
