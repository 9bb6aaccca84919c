// How a file is copied from one side to the other.
#include "app/engine/copy_command.h"

#include <utility>

#include "app/engine/track_rules.h"
#include "dos/dostools.h"

namespace {

// Whether XCOPY.EXE is on the DOS path, searched again only when what decides
// the search changes.
bool xcopy_found() {
  // The last answer is reused while shell_search_key() gives the same text. An empty key is not
  // reused: with one, each call searches again.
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

void show_copied(CopyShown shown, const std::string& from, const std::string& to) {
  if (shown == CopyShown::copied) show("... file %s copied to %s\n", from.c_str(), to.c_str());
  if (shown == CopyShown::old_over_new)
    show("... file %s copied to %s (old over new)\n", from.c_str(), to.c_str());
}

void run_copy(const CopyCommand& command, const PairNow& now, CopyShown shown) {
  bool xcopy = command.format[0] == 'x';
  // The target file: named by the line, or (XCOPY into the directory) the
  // other entry of the pair.
  const EntryNow& source = command.from == now.second.entry ? now.second : now.first;
  const EntryNow& target = &source == &now.first ? now.second : now.first;
  // Made inside this process from what was found, where the line is a plain
  // copy of the pair's two entries; else the line runs as text.
  bool resolved = source.there && (xcopy || target.entry == command.to);
  ResolvedCopy copy;
  copy.xcopy = xcopy;
  copy.source = command.from;
  copy.source_name = source.name;
  copy.source_host = source.host;
  copy.target = command.to;
  copy.target_entry = target.entry;
  copy.target_host = target.host;
  copy.target_there = target.there;
  copy.target_attrib = target.attrib;
  TrackCopy track = track_copy_in_hand();
  // A new file may be copied while the scan goes on.
  if (resolved && !copy.target_there && copy_pool_wanted() &&
      copy_pool_start(copy, command.format, command.from, command.to, source, target, shown, track))
    return;
  bool left_alone = false;
  auto changed = [&source]() { return no_longer_as_found(source); };
  auto direct = [&]() {
    if (!resolved) return -1;
    std::string target_host;
    if (shell_copy_prepare(copy, target_host) != 0) return -1;
    int err = 0;
    CopyStatus result = dos_copy_file(copy.source_host, target_host, &err, &source.in, &target.in);
    // A source gone since the check is told as such, not as the command's
    // failure.
    if (result != CopyStatus::ok && result != CopyStatus::interrupted && changed()) {
      left_alone = true;
      return 0;
    }
    return shell_copy_report(copy, result, err);
  };
  if (!run_command_direct(command.format, {command.from, command.to}, direct, changed) ||
      left_alone) {
    warn_changed(source.entry);
    return;
  }
  show_copied(shown, source.entry, target.entry);
  track_report_copied(track, source.size, source.mtime_ns, target.entry);
}

bool is_read_only(const FindRecord& rec) {
  return (rec.attrib & ATTR_READONLY) != 0;
}

namespace {

// Kind, attributes, size and last-write time alike (the archive bit aside).
bool alike(std::uint8_t attrib, std::uint64_t size, std::uint16_t wr_date, std::uint16_t wr_time,
           std::int64_t mtime_ns, const FindRecord& now) {
  constexpr std::uint8_t KEPT = static_cast<std::uint8_t>(~ATTR_ARCHIVE);
  return (now.attrib & KEPT) == (attrib & KEPT) && now.size == size && now.wr_date == wr_date &&
         now.wr_time == wr_time && now.mtime_ns == mtime_ns;
}

// `second`: the pair's other entry was checked just before (the kernel's
// account of the changes was taken for both).
bool entry_still_as_listed(const std::string& path, const FindRecord* listed, EntryNow* found,
                           bool second) {
  FindRecord now;
  bool there = dos_find_now(path, ATTR_ALL_KINDS, now, second, found ? &found->in : nullptr) == 0;
  if (found != nullptr) {
    found->entry = path;
    found->there = there;
    found->attrib = now.attrib;
    found->name = there ? now.name : "";
    found->host.clear();
    if (there && !dos_find_host_path(now, found->host)) found->host.clear();
    found->size = now.size;
    found->wr_date = now.wr_date;
    found->wr_time = now.wr_time;
    found->mtime_ns = now.mtime_ns;
  }
  dos_find_close(now);
  if (listed == nullptr) return !there && now.error == 0 && now.left_out.empty();
  return there && alike(listed->attrib, listed->size, listed->wr_date, listed->wr_time,
                        listed->mtime_ns, now);
}

}  // namespace

bool pair_still_as_listed(const PathSpec& first, const FindRecord* first_listed,
                          const PathSpec& second, const FindRecord* second_listed, PairNow* now) {
  for (auto [side, listed] : {std::pair{&first, first_listed}, std::pair{&second, second_listed}}) {
    EntryNow* found = now == nullptr ? nullptr : side == &first ? &now->first : &now->second;
    if (entry_still_as_listed(side->entry, listed, found, side == &second)) continue;
    warn_changed(side->entry);
    return false;
  }
  return true;
}

bool no_longer_as_found(const EntryNow& found) {
  FindRecord now;
  bool there = dos_find_first(found.entry, ATTR_ALL_KINDS, now) == 0;
  dos_find_close(now);
  if (!found.there) return there;
  return !there ||
         !alike(found.attrib, found.size, found.wr_date, found.wr_time, found.mtime_ns, now);
}

void warn_changed(const std::string& entry) {
  show("\nWarning: %s changed during the run\n", entry.c_str());
  differs = 1;
}
