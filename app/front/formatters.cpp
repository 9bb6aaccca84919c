// Dates, times and sizes as the listing shows them.
#include <cstdio>

#include "app/front/front.h"

namespace {

const char* const MONTHS[16] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                "Aug", "Sep", "Oct", "Nov", "Dec", "",    "",    ""};

}  // namespace

std::string format_time(std::uint16_t dos_time) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", dos_time >> 11, (dos_time >> 5) & 0x3F);
  return buf;
}

std::string format_date(std::uint16_t dos_date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%s%02d", dos_date & 0x1F, MONTHS[(dos_date >> 5) & 0x0F],
                (dos_date >> 9) + 80);
  return buf;
}

std::string format_size(std::int64_t bytes) {
  char buf[32];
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

std::string format_stamp(std::time_t when) {
  // Day of month (a leading zero as a blank), month, two-digit year, hh:mm:
  // the pieces of the standard calendar-time text.
  std::tm* t = std::localtime(&when);
  if (t == nullptr) return "";
  char buf[32];
  if (std::strftime(buf, sizeof buf, "%e%b%y %H:%M", t) == 0) return "";
  return buf;
}
