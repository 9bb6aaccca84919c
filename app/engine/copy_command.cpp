// How a file is copied from one side to the other.
#include "app/engine/copy_command.h"

#include <utility>

#include "dos/dostools.h"

namespace {

// Whether XCOPY.EXE is on the DOS path, searched again only when what decides
// the search changes.
bool xcopy_found() {
  static std::string key;
  static bool found = false;
  std::string now = shell_search_key();
  if (key.empty() || key != now) {
    found = !dos_search_path("XCOPY.EXE").empty();
    key = now;
  }
  return found;
}

}  // namespace

bool choose_copy_command(const PathSpec& from, const FindRecord& from_rec, const PathSpec& to,
                         CopyCommand& command) {
  command.from = from.entry;
  if (from_rec.size != 0) {
    command.format = "copy %s %s > nul";
    command.to = to.entry;
    return true;
  }
  if (!xcopy_found()) {
    show("\nWarning: Can't find DOS 'XCOPY' command in PATH\nSkipping zero length file\n");
    return false;
  }
  command.format = "xcopy %s %s > nul";
  command.to = to.drive + to.dir + "*.*";
  return true;
}

namespace {

const EntryNow* found_entry(const PairNow& now, const std::string& path) {
  if (now.first.entry == path) return &now.first;
  if (now.second.entry == path) return &now.second;
  return nullptr;
}

}  // namespace

void run_copy(const CopyCommand& command, const PairNow& now) {
  bool xcopy = command.format[0] == 'x';
  // The target file: named by the line, or (XCOPY into the directory) the
  // other entry of the pair.
  const EntryNow* source = found_entry(now, command.from);
  const EntryNow* target = source == &now.first ? &now.second : &now.first;
  if (source == nullptr || !source->there) {
    run_command(command.format, {command.from, command.to});
    return;
  }
  ResolvedCopy copy;
  copy.xcopy = xcopy;
  copy.source = command.from;
  copy.source_name = source->name;
  copy.source_host = source->host;
  copy.target = command.to;
  copy.target_entry = target->entry;
  copy.target_host = target->host;
  copy.target_there = target->there;
  copy.target_attrib = target->attrib;
  if (!xcopy && target->entry != command.to) {
    run_command(command.format, {command.from, command.to});
    return;
  }
  // A new file may be copied while the scan goes on.
  if (!copy.target_there && copy_pool_wanted() &&
      copy_pool_start(copy, command.format, command.from, command.to))
    return;
  run_command_direct(command.format, {command.from, command.to},
                     [&copy]() { return shell_copy_resolved(copy); });
}

bool is_read_only(const FindRecord& rec) {
  return (rec.attrib & ATTR_READONLY) != 0;
}

namespace {

bool entry_still_as_listed(const std::string& path, const FindRecord* listed, EntryNow* found) {
  FindRecord now;
  bool there = dos_find_now(path, ATTR_ALL_KINDS, now) == 0;
  if (found != nullptr) {
    found->entry = path;
    found->there = there;
    found->attrib = now.attrib;
    found->name = there ? now.name : "";
    found->host.clear();
    if (there && !dos_find_host_path(now, found->host)) found->host.clear();
  }
  dos_find_close(now);
  if (listed == nullptr) return !there && now.error == 0 && now.left_out.empty();
  constexpr std::uint8_t KEPT = static_cast<std::uint8_t>(~ATTR_ARCHIVE);
  return there && (now.attrib & KEPT) == (listed->attrib & KEPT) && now.size == listed->size &&
         now.wr_date == listed->wr_date && now.wr_time == listed->wr_time &&
         now.mtime_ns == listed->mtime_ns;
}

}  // namespace

bool pair_still_as_listed(const PathSpec& first, const FindRecord* first_listed,
                          const PathSpec& second, const FindRecord* second_listed,
                          PairNow* now) {
  for (auto [side, listed] : {std::pair{&first, first_listed}, std::pair{&second, second_listed}}) {
    EntryNow* found = now == nullptr ? nullptr : side == &first ? &now->first : &now->second;
    if (entry_still_as_listed(side->entry, listed, found)) continue;
    show("\nWarning: %s changed during the run\n", side->entry.c_str());
    differs = 1;
    return false;
  }
  return true;
}
