// DOS date and time words from and to calendar time, in local time.
#include <ctime>

#include "host/dos/dos.h"

namespace {

constexpr DosStamp FIRST_STAMP = {0, (0 << 9) | (1 << 5) | 1};  // 1 Jan 1980 00:00:00
constexpr DosStamp LAST_STAMP = {(23 << 11) | (59 << 5) | 29,
                                 (127 << 9) | (12 << 5) | 31};  // 31 Dec 2107 23:59:58

}  // namespace

DosStamp dos_stamp_from_time(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return t < 0 ? FIRST_STAMP : LAST_STAMP;
  int year = tm.tm_year + 1900;
  if (year < 1980) return FIRST_STAMP;
  if (year > 2107) return LAST_STAMP;
  DosStamp s;
  s.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  s.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  return s;
}

std::time_t dos_time_from_stamp(DosStamp stamp) {
  std::tm tm{};
  tm.tm_year = (stamp.date >> 9) + 80;
  tm.tm_mon = ((stamp.date >> 5) & 15) - 1;
  tm.tm_mday = stamp.date & 31;
  tm.tm_hour = stamp.time >> 11;
  tm.tm_min = (stamp.time >> 5) & 63;
  tm.tm_sec = (stamp.time & 31) * 2;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}
