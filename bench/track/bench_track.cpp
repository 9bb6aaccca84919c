// One run's use of the record of the last run, timed by its steps:
//   bench_track DIR NAMES STEP
// with the roots DIR/one and DIR/two and the state in XDG_STATE_HOME. STEP is
// first (no record yet: every name found the same and written), unchanged
// (open, a lookup and a report of every name, nothing to write), changed
// (the same with every name's stamps new: written whole), load (open only) or
// none (nothing: the process alone, for memory). Prints the milliseconds of
// open, lookups, reports and commit, the peak resident memory in KiB, and the
// milliseconds of making the names alone, which the lookups and the reports
// include.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/track/track.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point& start) {
  auto now = std::chrono::steady_clock::now();
  double ms = std::chrono::duration<double, std::milli>(now - start).count();
  start = now;
  return ms;
}

// A name shaped like a user's: folders of uneven size, long names with blanks.
void name_of(int i, char* out, std::size_t size) {
  int folder = i % 37;
  std::snprintf(out, size, "Folder %02d/Sub folder %d/Long file name number %06d.txt", folder,
                (i / 37) % (folder + 1), i);
}

// The process's peak resident memory so far, in KiB (Linux's own count).
long peak_kib() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_track DIR NAMES first|unchanged|changed|load|none\n");
    return 2;
  }
  std::string dir = argv[1];
  int names = std::atoi(argv[2]);
  std::string step = argv[3];
  if (step == "none") {
    std::printf("0 0 0 0 %ld 0\n", peak_kib());
    return 0;
  }

  // Making the names costs the lookups and the reports this much each (in
  // a run they come from the directory search).
  char name[128];
  auto start = std::chrono::steady_clock::now();
  std::size_t made = 0;
  for (int i = 0; i < names; ++i) {
    name_of(i, name, sizeof name);
    made += name[i % 20];
  }
  double naming_ms = ms_since(start);
  std::string message;
  int opened = track_open(dir + "/one", dir + "/two", "*.*", true, message);
  double open_ms = ms_since(start);
  if (opened == TRACK_BUSY || (opened == TRACK_BAD) ||
      (step != "first") != (opened == TRACK_READY)) {
    std::fprintf(stderr, "open gave %d: %s\n", opened, message.c_str());
    return 1;
  }
  if (step == "load") {
    std::printf("%.2f 0 0 0 %ld %.2f\n", open_ms, peak_kib(), naming_ms + (made == 1 ? 1 : 0));
    return 0;
  }

  std::int64_t shift = step == "changed" ? 1 : 0;
  std::int64_t base = std::chrono::system_clock::now().time_since_epoch().count();
  if (step != "first") {  // the times the record holds
    TrackStamp a, b;
    name_of(0, name, sizeof name);
    if (track_lookup(name, a, b)) base = a.mtime_ns;
  }
  int found = 0;
  for (int i = 0; i < names; ++i) {
    name_of(i, name, sizeof name);
    TrackStamp a, b;
    found += track_lookup(name, a, b) ? 1 : 0;
  }
  double lookup_ms = ms_since(start);
  if (step != "first" && found != names) {
    std::fprintf(stderr, "only %d of %d names in the record\n", found, names);
    return 1;
  }
  for (int i = 0; i < names; ++i) {
    name_of(i, name, sizeof name);
    TrackStamp side{1000 + i, base + i + shift};
    track_found_same(name, side, side);
  }
  track_dir_done("");
  double report_ms = ms_since(start);
  if (!track_commit(message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  double commit_ms = ms_since(start);
  std::printf("%.2f %.2f %.2f %.2f %ld %.2f\n", open_ms, lookup_ms, report_ms, commit_ms,
              peak_kib(), naming_ms + (made == 1 ? 1 : 0));
  return 0;
}
