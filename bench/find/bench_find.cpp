// Directory search over a directory of 100,000 entries, with one lookup of each
// name found (as the scan looks every name up on the other side), side by side
// with a plain readdir-and-stat walk of the same directory. Also the cost of
// one lookup in a directory of 100 entries and of 100,000, and of a lookup in
// a directory that changes before each lookup (as the copies change a side).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "host/dos/dir_index.h"
#include "host/dos/dos.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void create_file(const std::string& path) {
  std::ofstream{path};
}

std::string numbered(const char* format, long i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

void fill_directory(const std::string& dir, int count) {
  fs::create_directory(dir);
  for (int i = 0; i < count; ++i) create_file(dir + numbered("/File%06ld.dat", i));
}

// find first / find next over the directory, and a find first of each name.
double find_walk(const std::string& dos_dir, long& entries) {
  auto start = Clock::now();
  FindRecord walk, one;
  entries = 0;
  for (int r = dos_find_first(dos_dir + "\\*.*", ATTR_ALL_KINDS, walk); r == 0;
       r = dos_find_next(walk)) {
    if (dos_find_first(dos_dir + "\\" + walk.name, ATTR_ALL_KINDS, one) == 0) ++entries;
    dos_find_close(one);
  }
  return seconds_since(start);
}

// readdir and one stat per name (the library's directory iterator is readdir).
double readdir_walk(const std::string& host_dir, long& entries) {
  auto start = Clock::now();
  entries = 0;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(host_dir, ec))
    if (fs::status(e.path(), ec).type() != fs::file_type::none) ++entries;
  return seconds_since(start);
}

// Mean time of one lookup of an existing name (find first of the exact name).
double lookup_time(const std::string& dos_dir, int names, int lookups) {
  FindRecord rec;
  long hits = 0;
  auto start = Clock::now();
  for (long i = 0; i < lookups; ++i) {
    if (dos_find_first(dos_dir + numbered("\\FILE%06ld.DAT", (i * 7919) % names), ATTR_ALL_KINDS,
                       rec) == 0)
      ++hits;
    dos_find_close(rec);
  }
  double t = seconds_since(start) / lookups;
  if (hits != lookups) std::printf("  (only %ld of %d lookups found their name)\n", hits, lookups);
  return t;
}

// The same lookups as plain stat calls of the exact host names, for reference:
// what the kernel itself pays in each directory.
double stat_time(const std::string& host_dir, int names, int lookups) {
  std::error_code ec;
  auto start = Clock::now();
  for (long i = 0; i < lookups; ++i)
    (void)fs::status(host_dir + numbered("/File%06ld.dat", (i * 7919) % names), ec);
  return seconds_since(start) / lookups;
}

// A file written beside its name and renamed into place, as a copy does; then
// a lookup of it (or, with `dos_dir` empty, a plain stat).
double changed_lookup_time(const std::string& host_dir, const std::string& dos_dir,
                           const char* prefix, int changes) {
  FindRecord rec;
  std::error_code ec;
  auto start = Clock::now();
  for (int i = 0; i < changes; ++i) {
    std::string name = prefix + std::to_string(i);
    create_file(host_dir + "/" + name + ".tmp");
    fs::rename(host_dir + "/" + name + ".tmp", host_dir + "/" + name, ec);
    if (dos_dir.empty()) {
      (void)fs::status(host_dir + "/" + name, ec);
    } else {
      if (dos_find_first(dos_dir + "\\" + name, ATTR_ALL_KINDS, rec) != 0)
        std::printf("  (lost %s)\n", name.c_str());
      dos_find_close(rec);
    }
  }
  return seconds_since(start) / changes;
}

}  // namespace

int main() {
  constexpr int BIG = 100'000;
  constexpr int SMALL = 100;
  std::string root = (fs::temp_directory_path() /
                      ("keldar-bench-" + std::to_string(Clock::now().time_since_epoch().count())))
                         .string();
  if (!fs::create_directory(root)) {
    std::fprintf(stderr, "cannot create %s\n", root.c_str());
    return 1;
  }
  std::printf("creating %d and %d files in %s\n", BIG, SMALL, root.c_str());
  fill_directory(root + "/big", BIG);
  fill_directory(root + "/small", SMALL);
  setenv("KELDAR_DRIVES", ("C=" + root).c_str(), 1);
  dos_reload_environment();
  // The directories' last change ages, so that their indexes are trusted.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  long found = 0, walked = 0;
  // A first walk of each kind warms the kernel's caches alike.
  find_walk("C:\\BIG", found);
  readdir_walk(root + "/big", walked);
  double t_find = find_walk("C:\\BIG", found);
  double t_readdir = readdir_walk(root + "/big", walked);
  std::printf("find first/next + one lookup per name: %8.3f s (%ld entries)\n", t_find, found);
  std::printf("readdir + one stat per name:           %8.3f s (%ld entries)\n", t_readdir, walked);
  std::printf("ratio find/readdir:                    %8.2f\n", t_find / t_readdir);

  constexpr int LOOKUPS = 200'000;
  lookup_time("C:\\SMALL", SMALL, 1000);
  lookup_time("C:\\BIG", BIG, 1000);
  double t_small = lookup_time("C:\\SMALL", SMALL, LOOKUPS);
  double t_big = lookup_time("C:\\BIG", BIG, LOOKUPS);
  std::printf("one lookup, %6d entries:             %8.2f us\n", SMALL, t_small * 1e6);
  std::printf("one lookup, %6d entries:             %8.2f us\n", BIG, t_big * 1e6);
  std::printf("ratio big/small:                       %8.2f\n", t_big / t_small);
  double s_small = stat_time(root + "/small", SMALL, LOOKUPS);
  double s_big = stat_time(root + "/big", BIG, LOOKUPS);
  std::printf("plain stat, %6d entries:             %8.2f us\n", SMALL, s_small * 1e6);
  std::printf("plain stat, %6d entries:             %8.2f us\n", BIG, s_big * 1e6);
  std::printf("ratio big/small:                       %8.2f\n", s_big / s_small);

  // The scan's lookups on a side that its copies keep changing.
  constexpr int CHANGES = 100;
  std::uint64_t before = dir_index_reads();
  double t_followed = changed_lookup_time(root + "/big", "C:\\BIG", "Copy", CHANGES);
  std::uint64_t followed_reads = dir_index_reads() - before;
  dir_index_use_notifications(false);
  before = dir_index_reads();
  double t_times = changed_lookup_time(root + "/big", "C:\\BIG", "Again", CHANGES);
  std::uint64_t times_reads = dir_index_reads() - before;
  dir_index_use_notifications(true);
  double t_stat = changed_lookup_time(root + "/big", "", "Stat", CHANGES);
  std::printf("change + lookup, notifications:        %8.2f us (%llu directory reads)\n",
              t_followed * 1e6, static_cast<unsigned long long>(followed_reads));
  std::printf("change + lookup, times only:           %8.2f us (%llu directory reads)\n",
              t_times * 1e6, static_cast<unsigned long long>(times_reads));
  std::printf("change + plain stat:                   %8.2f us\n", t_stat * 1e6);

  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
