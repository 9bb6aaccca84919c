// The engine's use of the record of the last run (/t): which names it sees
// as erased on one side or changed on both since then, and what each pass
// reports back for the next record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/engine/engine.h"

// What the record says of the name in hand (set by handle_entry).
enum class TrackMark : std::uint8_t {
  none,
  erased_in_1,  // only on side 2, as the last run left it: erased on side 1 since
  erased_in_2,  // only on side 1, as the last run left it: erased on side 2 since
  conflict,     // on both sides, both changed since the last run, not the same now
};
extern TrackMark track_mark;

// The record's path of the name in hand, or of a name in the directory pair
// being scanned: its host name below the directory's own path.
const std::string& track_path_of(std::string_view host_name);

// Keeps the path of the directory pair being scanned below the roots while a
// subdirectory pair named `host_name` is scanned.
struct TrackDirStep {
  explicit TrackDirStep(std::string_view host_name);
  ~TrackDirStep();
  TrackDirStep(const TrackDirStep&) = delete;
  TrackDirStep& operator=(const TrackDirStep&) = delete;
  std::size_t kept;
};

// The mark of the name in hand of class pair_class (search1, search2); also
// reports it (a plain file on one side or both) as the pass sees it: the same
// on both sides, or there and not the same.
TrackMark track_mark_and_report();
// Reports a name that is there on a side but not classed (a directory, a
// hidden file, a name left alone): what the record had of it stays.
void track_report_present(std::string_view host_name);
// After an erase: the name in hand is now on neither side.
void track_report_gone();
// What the record is to learn once a copy of the name in hand lands: its
// path, taken when the copy starts (a copy on the pool lands later).
struct TrackCopy {
  bool wanted = false;
  std::string path;
};
TrackCopy track_copy_in_hand();
// The copy landed: when its target now holds the source's size and time as
// they were checked before the copy, the name is the same on both sides.
void track_report_copied(const TrackCopy& copy, std::uint64_t size, std::int64_t mtime_ns,
                         const std::string& target_entry);
// The directory pair being scanned was read whole on both sides.
void track_report_dir_done();
// True when the record holds names below the subdirectory `host_name` of
// the directory pair being scanned.
bool track_holds_below_dir(std::string_view host_name);
// True when the record holds names below the directory pair being scanned.
bool track_holds_below_here();
// The directory pair being scanned is on one side only (`side`, the other
// side's directory missing) and the last run had names below it on both: once
// the carried-over erases of its files have left it empty, it is removed too,
// after its own question (never a directory that holds anything).
void remove_emptied_directory(const PathSpec& side, bool is_side1);
