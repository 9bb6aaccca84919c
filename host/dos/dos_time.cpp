// DOS date and time words from and to calendar time, in local time.
#include <ctime>

#include "host/dos/dos.h"

namespace {

constexpr DosStamp FIRST_STAMP = {0, (0 << 9) | (1 << 5) | 1};  // 1 Jan 1980 00:00:00
constexpr DosStamp LAST_STAMP = {(23 << 11) | (59 << 5) | 29,
                                 (127 << 9) | (12 << 5) | 31};  // 31 Dec 2107 23:59:58

// localtime_r takes the C library's time-zone lock on every call, which the
// threads that read entries ahead would queue on. Within a quarter of an hour
// whose two ends have the same offset from UTC, the local time is the UTC time
// moved by that offset, worked out here without the lock. The zone the C
// library was last set to (tzset) is part of the key.
constexpr std::time_t SPAN = 900;

struct OffsetSpan {
  std::time_t start = 1;  // no span starts at 1: nothing kept yet
  long offset = 0;
  const char* zone0 = nullptr;
  const char* zone1 = nullptr;
  long zone_offset = 0;
};

thread_local OffsetSpan kept_span;

bool same_zone(const OffsetSpan& s) {
  return s.zone0 == tzname[0] && s.zone1 == tzname[1] && s.zone_offset == timezone;
}

// Days from 1 Jan 1970 to a civil date and back (proleptic Gregorian).
void civil_from_days(long long z, int& y, int& m, int& d) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// The local time of `t` into tm's date and time fields; false when the C
// library cannot tell it.
bool local_time(std::time_t t, std::tm& tm) {
  OffsetSpan& kept = kept_span;
  std::time_t start = t - ((t % SPAN) + SPAN) % SPAN;
  if (kept.start != start || !same_zone(kept)) {
    std::tm first{};
    std::tm last{};
    std::time_t end = start + SPAN - 1;
    if (!localtime_r(&start, &first) || !localtime_r(&end, &last) ||
        first.tm_gmtoff != last.tm_gmtoff)
      return localtime_r(&t, &tm) != nullptr;
    kept.start = start;
    kept.offset = first.tm_gmtoff;
    kept.zone0 = tzname[0];
    kept.zone1 = tzname[1];
    kept.zone_offset = timezone;
  }
  long long local = static_cast<long long>(t) + kept.offset;
  long long days = (local >= 0 ? local : local - 86399) / 86400;
  long long secs = local - days * 86400;
  int y, m, d;
  civil_from_days(days, y, m, d);
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = static_cast<int>(secs / 3600);
  tm.tm_min = static_cast<int>(secs / 60 % 60);
  tm.tm_sec = static_cast<int>(secs % 60);
  return true;
}

}  // namespace

DosStamp dos_stamp_from_time(std::time_t t) {
  std::tm tm{};
  if (!local_time(t, tm)) return t < 0 ? FIRST_STAMP : LAST_STAMP;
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
