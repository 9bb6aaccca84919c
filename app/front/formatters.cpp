// Dates, times and sizes as the listing shows them, written by hand: the
// listing formats several columns per pair, and a general formatter per
// column costs more than the rest of the line.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/front/front.h"

namespace {

const char* const MONTHS[16] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                "Aug", "Sep", "Oct", "Nov", "Dec", "",    "",    ""};

// Two digits of 0 to 99.
char* put_two(char* out, unsigned value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

// At least two digits, as "%02d" of a value from 0 to 999.
char* put_two_or_three(char* out, unsigned value) {
  if (value >= 100) {
    *out++ = static_cast<char>('0' + value / 100);
    value %= 100;
  }
  return put_two(out, value);
}

// A whole number right-aligned in `width` columns, as "%*lld".
char* put_number(char* out, std::int64_t value, int width) {
  char digits[24];
  int n = 0;
  // Counted as a negative number, so that the lowest value needs no
  // special case.
  std::int64_t rest = value < 0 ? value : -value;
  do {
    digits[n++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits[n++] = '-';
  for (int pad = width - n; pad > 0; --pad) *out++ = ' ';
  while (n > 0) *out++ = digits[--n];
  return out;
}

// Whole units of `unit` bytes, rounded to nearest. Only for a size that is not
// exactly half way between two units: there the text follows the binary
// value of the product, which the caller leaves to the general formatter.
std::int64_t rounded_units(std::int64_t bytes, std::int64_t unit) {
  return (bytes + unit / 2) / unit;
}

// The general form of a size in thousands or millions, for the sizes where
// the rounding of the product decides.
char* put_size_printf(char* out, const char* format, double value) {
  char buf[SIZE_TEXT_MAX + 1];
  int n = std::snprintf(buf, sizeof buf, format, value);
  if (n < 0) return out;
  std::size_t len = static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n)
                                                              : sizeof buf - 1;
  std::memcpy(out, buf, len);
  return out + len;
}

// Below this, the product of the size and the unit's scale is within far less
// than one byte's worth of the exact quotient, so that whole-number rounding
// of the size gives the same text as rounding the product.
constexpr std::int64_t EXACT_MILLIONS_BELOW = 1'000'000'000'000'000;

}  // namespace

char* put_time(char* out, std::uint16_t dos_time) {
  out = put_two(out, dos_time >> 11);
  *out++ = ':';
  return put_two(out, (dos_time >> 5) & 0x3F);
}

char* put_date(char* out, std::uint16_t dos_date) {
  out = put_two(out, dos_date & 0x1F);
  const char* month = MONTHS[(dos_date >> 5) & 0x0F];
  while (*month != '\0') *out++ = *month++;
  return put_two_or_three(out, (dos_date >> 9) + 80);
}

char* put_size(char* out, std::int64_t bytes) {
  if (bytes < 10000) return put_number(out, bytes, 4);
  if (bytes < 1000000) {
    if (bytes % 1000 == 500)
      return put_size_printf(out, "%3.0fk", static_cast<double>(bytes) * 0.001);
    out = put_number(out, rounded_units(bytes, 1000), 3);
    *out++ = 'k';
    return out;
  }
  if (bytes < 10000000) {
    if (bytes % 100000 == 50000)
      return put_size_printf(out, "%3.1fm", static_cast<double>(bytes) * 0.000001);
    std::int64_t tenths = rounded_units(bytes, 100000);
    out = put_number(out, tenths / 10, 1);
    *out++ = '.';
    *out++ = static_cast<char>('0' + tenths % 10);
    *out++ = 'm';
    return out;
  }
  if (bytes % 1000000 == 500000 || bytes >= EXACT_MILLIONS_BELOW)
    return put_size_printf(out, "%3.0fm", static_cast<double>(bytes) * 0.000001);
  out = put_number(out, rounded_units(bytes, 1000000), 3);
  *out++ = 'm';
  return out;
}

std::string format_time(std::uint16_t dos_time) {
  char buf[TIME_TEXT_MAX];
  return std::string(buf, put_time(buf, dos_time));
}

std::string format_date(std::uint16_t dos_date) {
  char buf[DATE_TEXT_MAX];
  return std::string(buf, put_date(buf, dos_date));
}

std::string format_size(std::int64_t bytes) {
  char buf[SIZE_TEXT_MAX];
  return std::string(buf, put_size(buf, bytes));
}

std::string format_stamp(std::time_t when) {
  // Day of month (a leading zero as a blank), month, two-digit year, hh:mm:
  // the pieces of the standard calendar-time text.
  std::tm* t = std::localtime(&when);
  if (t == nullptr) return "";
  if (t->tm_mon < 0 || t->tm_mon > 11 || t->tm_mday < 1 || t->tm_mday > 31) return "";
  char buf[16];
  char* out = buf;
  *out++ = t->tm_mday < 10 ? ' ' : static_cast<char>('0' + t->tm_mday / 10);
  *out++ = static_cast<char>('0' + t->tm_mday % 10);
  const char* month = MONTHS[t->tm_mon + 1];
  while (*month != '\0') *out++ = *month++;
  int year = t->tm_year % 100;
  out = put_two(out, static_cast<unsigned>(year < 0 ? year + 100 : year));
  *out++ = ' ';
  out = put_two(out, static_cast<unsigned>(t->tm_hour));
  *out++ = ':';
  out = put_two(out, static_cast<unsigned>(t->tm_min));
  return std::string(buf, out);
}
