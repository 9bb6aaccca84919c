#include <gtest/gtest.h>

#include <ctime>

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

}  // namespace
