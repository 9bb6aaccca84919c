#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "app/front/front.h"

namespace {

std::uint16_t dos_time(int h, int m, int s) {
  return static_cast<std::uint16_t>(h * 2048 + m * 32 + s / 2);
}
std::uint16_t dos_date(int y, int mon, int d) {
  return static_cast<std::uint16_t>((y - 1980) * 512 + mon * 32 + d);
}

TEST(Formatters, Time) {
  struct Row {
    std::uint16_t word;
    const char* expected;
  } rows[] = {
      {dos_time(10, 30, 58), "10:30"},
      {dos_time(0, 0, 0), "00:00"},
      {dos_time(23, 59, 58), "23:59"},
      {dos_time(9, 5, 0), "09:05"},
  };
  for (const Row& r : rows) EXPECT_EQ(format_time(r.word), r.expected) << "word " << r.word;
}

TEST(Formatters, Date) {
  struct Row {
    std::uint16_t word;
    const char* expected;
  } rows[] = {
      {dos_date(1995, 1, 5), "05Jan95"},  {dos_date(1980, 12, 31), "31Dec80"},
      {dos_date(1999, 6, 15), "15Jun99"}, {dos_date(2000, 2, 29), "29Feb100"},
      {dos_date(2024, 3, 5), "05Mar124"}, {dos_date(2107, 12, 31), "31Dec207"},
      {dos_date(1995, 0, 7), "0795"},   // month 0: nothing between day and year
      {dos_date(1995, 13, 7), "0795"},  // months 13 to 15 likewise
      {dos_date(1995, 15, 7), "0795"},
  };
  for (const Row& r : rows) EXPECT_EQ(format_date(r.word), r.expected) << "word " << r.word;
}

TEST(Formatters, SizeSwitchesFormAtEachBoundary) {
  struct Row {
    std::int64_t bytes;
    const char* expected;
  } rows[] = {
      {0, "   0"},        {980, " 980"},           {-5, "  -5"},       {9999, "9999"},
      {10000, " 10k"},    {12345, " 12k"},         {999499, "999k"},   {999999, "1000k"},
      {1000000, "1.0m"},  {1500000, "1.5m"},       {9999999, "10.0m"}, {10000000, " 10m"},
      {12345678, " 12m"}, {5000000000LL, "5000m"},  // 64-bit sizes stay large
  };
  for (const Row& r : rows) EXPECT_EQ(format_size(r.bytes), r.expected) << "bytes " << r.bytes;
}

TEST(Formatters, Stamp) {
  struct Row {
    int year, month, day, hour, minute;
    const char* expected;
  } rows[] = {
      {1995, 1, 5, 10, 30, " 5Jan95 10:30"},
      {2024, 12, 25, 0, 7, "25Dec24 00:07"},
      {2000, 2, 29, 23, 59, "29Feb00 23:59"},
  };
  for (const Row& r : rows) {
    std::tm t{};
    t.tm_year = r.year - 1900;
    t.tm_mon = r.month - 1;
    t.tm_mday = r.day;
    t.tm_hour = r.hour;
    t.tm_min = r.minute;
    t.tm_isdst = -1;
    EXPECT_EQ(format_stamp(std::mktime(&t)), r.expected) << r.expected;
  }
}

// The formatters as the general printf forms write them: the hand-made ones
// must give the same text for every value.
std::string printf_time(std::uint16_t w) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", w >> 11, (w >> 5) & 0x3F);
  return buf;
}

std::string printf_date(std::uint16_t w) {
  static const char* const months[16] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                         "Aug", "Sep", "Oct", "Nov", "Dec", "",    "",    ""};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%s%02d", w & 0x1F, months[(w >> 5) & 0x0F], (w >> 9) + 80);
  return buf;
}

std::string printf_size(std::int64_t bytes) {
  char buf[64];
  if (bytes < 10000) {
    std::snprintf(buf, sizeof buf, "%4lld", static_cast<long long>(bytes));
  } else if (bytes < 1000000) {
    std::snprintf(buf, sizeof buf, "%3.0fk", static_cast<double>(bytes) * 0.001);
  } else if (bytes < 10000000) {
    std::snprintf(buf, sizeof buf, "%3.1fm", static_cast<double>(bytes) * 0.000001);
  } else {
    std::snprintf(buf, sizeof buf, "%3.0fm", static_cast<double>(bytes) * 0.000001);
  }
  return buf;
}

std::string printf_stamp(std::time_t when) {
  std::tm* t = std::localtime(&when);
  if (t == nullptr) return "";
  char buf[32];
  if (std::strftime(buf, sizeof buf, "%e%b%y %H:%M", t) == 0) return "";
  return buf;
}

// Text written by a put_ function into a buffer with guards on both sides:
// fails the test when it writes beyond `room` characters.
template <typename Value>
std::string put_checked(char* (*put)(char*, Value), Value v, std::size_t room) {
  char buf[64];
  std::memset(buf, '#', sizeof buf);
  char* start = buf + 8;
  char* end = put(start, v);
  EXPECT_LE(static_cast<std::size_t>(end - start), room) << "value " << v;
  EXPECT_EQ(buf[7], '#') << "value " << v;
  return std::string(start, end);
}

TEST(Formatters, TimeAndDateAsPrintfForEveryWord) {
  for (unsigned w = 0; w <= 0xFFFF; ++w) {
    auto word = static_cast<std::uint16_t>(w);
    ASSERT_EQ(format_time(word), printf_time(word)) << "word " << w;
    ASSERT_EQ(format_date(word), printf_date(word)) << "word " << w;
    ASSERT_EQ(put_checked(put_time, word, TIME_TEXT_MAX), printf_time(word)) << "word " << w;
    ASSERT_EQ(put_checked(put_date, word, DATE_TEXT_MAX), printf_date(word)) << "word " << w;
  }
}

TEST(Formatters, SizeAsPrintfAcrossEveryUnit) {
  std::vector<std::int64_t> sizes;
  // Every size up to the first thousands and a little past, then every
  // thousands size to the first millions.
  for (std::int64_t b = -1000; b <= 1'001'000; ++b) sizes.push_back(b);
  // Each unit boundary and each half-way point of the millions with one
  // decimal, and of whole millions, with their neighbours.
  for (std::int64_t tenth = 10; tenth <= 100; ++tenth) {
    for (std::int64_t d = -2; d <= 2; ++d) {
      sizes.push_back(tenth * 100000 + d);
      sizes.push_back(tenth * 100000 + 50000 + d);
    }
  }
  for (std::int64_t million = 10; million <= 2000; ++million) {
    for (std::int64_t d = -2; d <= 2; ++d) {
      sizes.push_back(million * 1000000 + d);
      sizes.push_back(million * 1000000 + 500000 + d);
    }
  }
  // Powers of ten and of two to the largest size, with their neighbours.
  for (std::int64_t p = 10; p <= std::numeric_limits<std::int64_t>::max() / 10; p *= 10) {
    for (std::int64_t d = -1; d <= 1; ++d) sizes.push_back(p + d), sizes.push_back(p / 2 + d);
  }
  for (int bit = 0; bit < 63; ++bit) {
    std::int64_t p = std::int64_t{1} << bit;
    sizes.push_back(p);
    sizes.push_back(p - 1);
    sizes.push_back(-p);
  }
  sizes.push_back(std::numeric_limits<std::int64_t>::max());
  sizes.push_back(std::numeric_limits<std::int64_t>::min());
  // A spread of sizes of every magnitude.
  std::uint64_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    sizes.push_back(static_cast<std::int64_t>(seed >> (1 + (seed >> 58) % 63)));
  }
  for (std::int64_t b = 1'000'000; b < 10'000'000; b += 7) sizes.push_back(b);
  for (std::int64_t b : sizes) {
    std::string expected = printf_size(b);
    ASSERT_EQ(format_size(b), expected) << "bytes " << b;
    ASSERT_EQ(put_checked(put_size, b, SIZE_TEXT_MAX), expected) << "bytes " << b;
  }
}

TEST(Formatters, StampAsStrftimeFrom1970To2107) {
  // Every seventeen hours or so at changing minutes, over the range of DOS
  // dates and before it.
  for (std::time_t when = 0; when < 4'354'000'000; when += 17 * 3600 + 7 * 60 + 13) {
    ASSERT_EQ(format_stamp(when), printf_stamp(when)) << "time " << when;
  }
  for (std::time_t when : {std::time_t{-86400 * 365}, std::time_t{-1}, std::time_t{59},
                           std::time_t{315532800}}) {
    EXPECT_EQ(format_stamp(when), printf_stamp(when)) << "time " << when;
  }
}

}  // namespace
