// The copy command shared by the pair actions and the one-sided actions.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/engine.h"

// A DOS command line still to be built: its format and the paths for its "%s".
struct CopyCommand {
  const char* format = "";
  std::string from;
  std::string to;
};

// Chooses how the file `from` (its search record `from_rec`) is copied into
// the directory of side `to`: "copy" for a file with data, "xcopy" into the
// directory for an empty one (COPY does not copy empty files). Returns false,
// after the warning, when the file is empty and XCOPY.EXE is nowhere to be found.
bool choose_copy_command(const PathSpec& from, const FindRecord& from_rec, const PathSpec& to,
                         CopyCommand& command);

// What the check just before an action found for one entry of the pair.
struct EntryNow {
  std::string entry;  // its DOS path
  bool there = false;
  std::uint8_t attrib = 0;
  std::string name;  // its name as found
  std::string host;  // its host path, when there
  // Its size and last-write time, when there.
  std::uint64_t size = 0;
  std::uint16_t wr_date = 0;
  std::uint16_t wr_time = 0;
  std::int64_t mtime_ns = 0;
  // The directory the check looked in, held open for the copy.
  DosLookedIn in;
};
struct PairNow {
  EntryNow first;
  EntryNow second;
};

// What is shown once a copy is made: nothing, "... file %s copied to %s\n",
// or its old-over-new form.
enum class CopyShown { nothing, copied, old_over_new };
void show_copied(CopyShown shown, const std::string& from, const std::string& to);

// Runs the copy; `now` is what pair_still_as_listed found just before, so
// that the copy inside this process need not look the paths up again. Once
// made, `shown` is shown. A copy that fails because its source is no longer
// as found (removed, or changed, between the check and the copy) is warned
// about as changed during the run and counted as a difference, and the run
// goes on; any other failure ends the run.
void run_copy(const CopyCommand& command, const PairNow& now, CopyShown shown);

bool is_read_only(const FindRecord& rec);

// The copy pool (KELDAR_COPY_WORKERS workers, 1 for none; by default 3, or as
// many as there are processors when fewer). True when this run's copies may
// go to it.
bool copy_pool_wanted();
// Hands the copy to the pool, its line checked and traced; false (nothing
// done) when the copy is not a plain one and must run as its line. It ends
// as run_copy says, `source` and `target` being what the check found of its
// source and target.
struct ResolvedCopy;
struct TrackCopy;
bool copy_pool_start(const ResolvedCopy& copy, std::string_view format, const std::string& from,
                     const std::string& to, const EntryNow& source, const EntryNow& target,
                     CopyShown shown, const TrackCopy& track);
// Waits for every pooled copy and writes what was held behind them.
void copy_pool_settle();
// True while pooled copies are not yet settled.
bool copy_pool_busy();
// The program made the directory `path` while copies were pooled: a run that
// ends at one of them removes it again, as the serial run never made it.
void copy_pool_made_dir(const std::string& path);

// Just before a copy or an erase, after its question: true when both entries
// of the pair are still what the listing showed (there or not, kind,
// attributes, size, last-write time). Otherwise warns, counts a difference
// and returns false: the pair is then left alone. A null record stands for
// an entry that was not there.
// `now`, when given, receives what was found.
bool pair_still_as_listed(const PathSpec& first, const FindRecord* first_listed,
                          const PathSpec& second, const FindRecord* second_listed,
                          PairNow* now = nullptr);
// True when the entry is no longer as the check found it: gone, or another
// kind, attributes, size or last-write time.
bool no_longer_as_found(const EntryNow& found);
// "\nWarning: %s changed during the run\n", and a difference counted.
void warn_changed(const std::string& entry);
