// Directory search over a directory of 100,000 entries, with one lookup of each
// name found (as the scan looks every name up on the other side), side by side
// with a plain readdir-and-stat walk of the same directory. Also the cost of
// one lookup in a directory of 100 entries and of 100,000.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dos/dos.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void fill_directory(const std::string& dir, int count) {
  mkdir(dir.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/File%06d.dat", dir.c_str(), i);
    int fd = open(name, O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) close(fd);
  }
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

// readdir and one stat per name.
double readdir_walk(const std::string& host_dir, long& entries) {
  auto start = Clock::now();
  entries = 0;
  DIR* d = opendir(host_dir.c_str());
  struct stat st {};
  while (dirent* e = readdir(d))
    if (stat((host_dir + "/" + e->d_name).c_str(), &st) == 0) ++entries;
  closedir(d);
  return seconds_since(start);
}

// Mean time of one lookup of an existing name (find first of the exact name).
double lookup_time(const std::string& dos_dir, int names, int lookups) {
  FindRecord rec;
  long hits = 0;
  auto start = Clock::now();
  for (int i = 0; i < lookups; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\FILE%06d.DAT", static_cast<int>((i * 7919L) % names));
    if (dos_find_first(dos_dir + name, ATTR_ALL_KINDS, rec) == 0) ++hits;
    dos_find_close(rec);
  }
  double t = seconds_since(start) / lookups;
  if (hits != lookups) std::printf("  (only %ld of %d lookups found their name)\n", hits, lookups);
  return t;
}

// The same lookups as plain stat calls of the exact host names, for reference:
// what the kernel itself pays in each directory.
double stat_time(const std::string& host_dir, int names, int lookups) {
  struct stat st {};
  auto start = Clock::now();
  for (int i = 0; i < lookups; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/File%06d.dat", static_cast<int>((i * 7919L) % names));
    stat((host_dir + name).c_str(), &st);
  }
  return seconds_since(start) / lookups;
}

}  // namespace

int main() {
  constexpr int BIG = 100'000;
  constexpr int SMALL = 100;
  std::string tmpl = (std::filesystem::temp_directory_path() / "keldar-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  std::string root = tmpl;
  std::printf("creating %d and %d files in %s\n", BIG, SMALL, root.c_str());
  fill_directory(root + "/big", BIG);
  fill_directory(root + "/small", SMALL);
  setenv("KELDAR_DRIVES", ("C=" + root).c_str(), 1);
  dos_reload_environment();
  usleep(100'000);  // the directories' last change ages, so their indexes are trusted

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

  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
