// How a file is copied from one side to the other.
#include "app/engine/copy_command.h"

#include <utility>

bool choose_copy_command(const PathSpec& from, const FindRecord& from_rec, const PathSpec& to,
                         CopyCommand& command) {
  command.from = from.entry;
  if (from_rec.size != 0) {
    command.format = "copy %s %s > nul";
    command.to = to.entry;
    return true;
  }
  if (dos_search_path("XCOPY.EXE").empty()) {
    show("\nWarning: Can't find DOS 'XCOPY' command in PATH\nSkipping zero length file\n");
    return false;
  }
  command.format = "xcopy %s %s > nul";
  command.to = to.drive + to.dir + "*.*";
  return true;
}

void run_copy(const CopyCommand& command) {
  run_command(command.format, {command.from, command.to});
}

bool is_read_only(const FindRecord& rec) {
  return (rec.attrib & ATTR_READONLY) != 0;
}

namespace {

bool entry_still_as_listed(const std::string& path, const FindRecord* listed) {
  FindRecord now;
  bool there = dos_find_first(path, ATTR_ALL_KINDS, now) == 0;
  dos_find_close(now);
  if (listed == nullptr) return !there && now.error == 0 && now.left_out.empty();
  constexpr std::uint8_t KEPT = static_cast<std::uint8_t>(~ATTR_ARCHIVE);
  return there && (now.attrib & KEPT) == (listed->attrib & KEPT) && now.size == listed->size &&
         now.wr_date == listed->wr_date && now.wr_time == listed->wr_time &&
         now.mtime_ns == listed->mtime_ns;
}

}  // namespace

bool pair_still_as_listed(const PathSpec& first, const FindRecord* first_listed,
                          const PathSpec& second, const FindRecord* second_listed) {
  for (auto [side, listed] : {std::pair{&first, first_listed}, std::pair{&second, second_listed}}) {
    if (entry_still_as_listed(side->entry, listed)) continue;
    show("\nWarning: %s changed during the run\n", side->entry.c_str());
    differs = 1;
    return false;
  }
  return true;
}
