// The listing's columns: time, date and size written by hand beside the same
// texts through snprintf and std::string (the general form), per column; and
// whole listing lines as the engine shows them beside the same line shown
// piece by piece through printf formats. The lines go to /dev/null, so their
// figure is on standard error.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/engine/engine.h"
#include "app/front/front.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* const MONTHS[16] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                "Aug", "Sep", "Oct", "Nov", "Dec", "",    "",    ""};

std::string printf_time(std::uint16_t w) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", w >> 11, (w >> 5) & 0x3F);
  return buf;
}

std::string printf_date(std::uint16_t w) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%s%02d", w & 0x1F, MONTHS[(w >> 5) & 0x0F], (w >> 9) + 80);
  return buf;
}

std::string printf_size(std::int64_t bytes) {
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

struct Sample {
  std::uint16_t time, date;
  std::int64_t size;
};

std::vector<Sample> samples(int count) {
  std::vector<Sample> out;
  std::uint64_t seed = 42;
  for (int i = 0; i < count; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    auto bits = static_cast<std::uint32_t>(seed >> 32);
    // Sizes of every unit: bytes, thousands, millions.
    std::int64_t size = static_cast<std::int64_t>((seed >> 8) % 1000) << ((seed >> 4) % 24);
    out.push_back({static_cast<std::uint16_t>(bits), static_cast<std::uint16_t>(bits >> 16), size});
  }
  return out;
}

// Nanoseconds per column of `form` over the samples, and a checksum so that
// nothing is optimised away.
template <typename Form>
double ns_per_column(const std::vector<Sample>& s, Form form, std::size_t& sum) {
  auto start = Clock::now();
  for (const Sample& x : s) sum += form(x);
  return seconds_since(start) * 1e9 / static_cast<double>(s.size() * 3);
}

// The listing line as shown before it was built whole: a printf format per
// column and per piece.
void old_list_pair(const PathSpec& side1, const PathSpec& side2) {
  show("  %-9s%-3s  %s %s %s", side1.fname.c_str(), side1.fext.c_str(),
       printf_size(static_cast<std::int64_t>(search1.size)).c_str(), stamp1.date_text.c_str(),
       stamp1.time_text.c_str());
  show("  ");
  show("==");
  show("  %-9s%-3s  %s %s %s", side2.fname.c_str(), side2.fext.c_str(),
       printf_size(static_cast<std::int64_t>(search2.size)).c_str(), stamp2.date_text.c_str(),
       stamp2.time_text.c_str());
  show("\n");
}

}  // namespace

int main() {
  const int count = 1'000'000;
  std::vector<Sample> s = samples(count);
  std::size_t sum = 0;
  double general = ns_per_column(s, [](const Sample& x) {
    return printf_time(x.time).size() + printf_date(x.date).size() + printf_size(x.size).size();
  }, sum);
  double strings = ns_per_column(s, [](const Sample& x) {
    return format_time(x.time).size() + format_date(x.date).size() + format_size(x.size).size();
  }, sum);
  double by_hand = ns_per_column(s, [](const Sample& x) {
    char buf[SIZE_TEXT_MAX];
    return static_cast<std::size_t>((put_time(buf, x.time) - buf) + (put_date(buf, x.date) - buf) +
                                    (put_size(buf, x.size) - buf));
  }, sum);
  std::printf("columns (time, date, size) of %d entries: snprintf %.0f ns a column   "
              "format_* %.0f ns   put_* %.0f ns   (%zu)\n",
              count, general, strings, by_hand, sum % 10);

  std::fflush(stdout);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  PathSpec side1, side2;
  side1.fname = side2.fname = "REPORT";
  side1.fext = side2.fext = "TXT";
  have1 = have2 = 1;
  pair_class = SAME;
  const int lines = 300'000;
  double old_s = 0, new_s = 0;
  for (int round = 0; round < 2; ++round) {
    auto start = Clock::now();
    for (int i = 0; i < lines; ++i) {
      search1.size = search2.size = static_cast<std::uint64_t>(s[static_cast<std::size_t>(i)].size);
      old_list_pair(side1, side2);
    }
    old_s = seconds_since(start);
    start = Clock::now();
    for (int i = 0; i < lines; ++i) {
      search1.size = search2.size = static_cast<std::uint64_t>(s[static_cast<std::size_t>(i)].size);
      list_pair(side1, side2);
    }
    new_s = seconds_since(start);
  }
  std::fprintf(stderr, "listing lines of two columns (%d): printf pieces %.0f ns a line   "
               "built whole %.0f ns a line   ratio %.2f\n",
               lines, old_s * 1e9 / lines, new_s * 1e9 / lines, new_s / old_s);
  return 0;
}
