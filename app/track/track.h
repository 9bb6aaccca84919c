// The record of the last run: for one pair of root directories, pattern and
// /s, every name a run found the same on both sides, with each side's size
// and last-write time. A later run tells from it a file erased on one side
// from a file new on the other, and an edit on both sides from an edit on one.
//
// One record is open at a time, from track_open to track_commit or
// track_abandon; its lock keeps a second run on the same pair out meanwhile.
// The calls come from one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One side of a name as the record keeps it: the host size and last-write time (ns).
struct TrackStamp {
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
};

// What track_open found.
constexpr int TRACK_READY = 0;  // a record of the last run is there and whole
constexpr int TRACK_FIRST = 1;  // no record yet for this key: the run goes on as without /T
constexpr int TRACK_BAD = 2;    // unreadable, other version, damaged, or of another key: message
                                // holds the warning; the run goes on as without /T; the record
                                // is written anew at the end
constexpr int TRACK_BUSY = 3;   // another run holds the lock: message holds the text; the run stops

// Opens the record of the run's two root directories (host paths; made canonical here, so that
// the pair in either order finds the same file), its file pattern (as the run shows it, e.g.
// "*.*") and /s; takes the lock, which is held until track_commit or track_abandon (or the
// process ends). Stamps and paths below are always given and returned in the run's order (side 1,
// side 2); the record's own order of the two roots is its business.
int track_open(std::string_view host_root1, std::string_view host_root2, std::string_view pattern,
               bool subdirs, std::string& message);

// Path: host bytes below the roots, components joined by '/', no leading '/'.
// True when the record holds the path (a file found the same by an earlier run).
bool track_lookup(std::string_view path, TrackStamp& side1, TrackStamp& side2);

// A path looked up once: where the record of the last run holds it serves
// the lookup and the report of that path alike. Good until the next
// track_open, track_commit or track_abandon; `path` must outlive it.
struct TrackPlace {
  std::string_view path;
  long entry = -1;  // the record's entry of the path, or -1
};
TrackPlace track_place(std::string_view path);
bool track_lookup(const TrackPlace& place, TrackStamp& side1, TrackStamp& side2);
// True when the record holds any path below the directory `dir_path` (a directory on one side
// only that the last run had on both).
bool track_holds_below(std::string_view dir_path);

// What this run found, for the new record. The last report of a path wins.
void track_found_same(std::string_view path, TrackStamp side1, TrackStamp side2);  // same now
void track_found_same(const TrackPlace& place, TrackStamp side1, TrackStamp side2);
// On at least one side, not the same: kept as the old record had it.
void track_found_present(std::string_view path);
void track_found_present(const TrackPlace& place);
void track_found_gone(std::string_view path);  // on neither side now: dropped
// The directory pair `dir_path` ("" for the roots) was read whole on both sides: every record
// path directly in it or below it whose component just below `dir_path` was not reported
// (found_same / found_present, of a file or of a subdirectory name) is on neither side: dropped.
// Paths below names never reported and under no done directory stay as they were.
void track_dir_done(std::string_view dir_path);

// Writes the new record (old entries not dropped or replaced, plus the names found the same)
// whole, in place of the old, only when it differs from the old; releases the lock. False with a
// warning in message when it could not be written (the old record then stays whole), or when
// track_open found no place for it (its warning again). A stale temporary of an earlier write
// cut short is removed, whether or not anything is written.
bool track_commit(std::string& message);
// Releases the lock and leaves the old record as it was (a run that ended early, or /i).
void track_abandon();

// The record's texts, each with the record's host path for %s (the last also
// with the reason). track_open and track_commit give them filled in.
constexpr const char* TRACK_TEXT_DAMAGED =
    "Warning. Record of the last run %s is damaged; it is not used this time.";
constexpr const char* TRACK_TEXT_UNREADABLE =
    "Warning. Record of the last run %s cannot be read; it is not used this time.";
constexpr const char* TRACK_TEXT_OTHER_VERSION =
    "Warning. Record of the last run %s is of another version; it is not used this time.";
constexpr const char* TRACK_TEXT_OTHER_PAIR =
    "Warning. Record of the last run %s belongs to another pair of paths; it is not used this "
    "time.";
constexpr const char* TRACK_TEXT_TOO_LARGE =
    "Warning. Record of the last run %s is too large; it is not used this time.";
constexpr const char* TRACK_TEXT_BUSY =
    "Another KELDAR run is using the record %s; try again when it ends.";
constexpr const char* TRACK_TEXT_NOT_WRITTEN =
    "Warning. Record of the last run %s could not be written; the old one is kept.";
constexpr const char* TRACK_TEXT_NO_PLACE =
    "Warning. No record of the last run can be kept (%s); the run goes on without it.";

// The host path of the record track_open opened last ("" before any), for messages and tests.
std::string track_record_path();
