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
};
struct PairNow {
  EntryNow first;
  EntryNow second;
};

// Runs the copy; `now` is what pair_still_as_listed found just before, so
// that the copy inside this process need not look the paths up again.
void run_copy(const CopyCommand& command, const PairNow& now);

bool is_read_only(const FindRecord& rec);

// The copy pool (KELDAR_COPY_WORKERS workers, 1 for none; by default 3, or as
// many as there are processors when fewer). True when this run's copies may
// go to it.
bool copy_pool_wanted();
// Hands the copy to the pool, its line checked and traced; false (nothing
// done) when the copy is not a plain one and must run as its line.
struct ResolvedCopy;
bool copy_pool_start(const ResolvedCopy& copy, std::string_view format, const std::string& from,
                     const std::string& to);
// Waits for every pooled copy and writes what was held behind them.
void copy_pool_settle();

// Just before a copy or an erase, after its question: true when both entries
// of the pair are still what the listing showed (there or not, kind,
// attributes, size, last-write time). Otherwise warns, counts a difference
// and returns false: the pair is then left alone. A null record stands for
// an entry that was not there.
// `now`, when given, receives what was found.
bool pair_still_as_listed(const PathSpec& first, const FindRecord* first_listed,
                          const PathSpec& second, const FindRecord* second_listed,
                          PairNow* now = nullptr);
