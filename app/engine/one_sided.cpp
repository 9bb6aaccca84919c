// A name on one side only: copy it to the other side, or (/e) erase it.
#include "app/engine/copy_command.h"
#include "app/engine/track_rules.h"

namespace {

// The listed record of the file in hand (the other side had none).
const FindRecord& listed_record() {
  return pair_class == ONLY_SIDE1 ? search1 : search2;
}

void copy_over(const PathSpec& has_file, const PathSpec& other, const CopyCommand& command,
               bool confirm) {
  if (!waiting_directories_made()) return;
  PairNow now;
  if (!pair_still_as_listed(has_file, &listed_record(), other, nullptr, &now)) return;
  run_copy(command, now, confirm ? CopyShown::copied : CopyShown::nothing);
}

// Erases the file unless another process removed, replaced or changed it
// since it was listed: such a file (perhaps a newer version) is left alone,
// warned about and counted as a difference, and the run goes on.
// True when the file was erased.
bool erase(const PathSpec& has_file, const PathSpec& other, bool read_only, bool confirm) {
  PairNow now;
  if (!pair_still_as_listed(has_file, &listed_record(), other, nullptr, &now)) return false;
  const std::string& entry = has_file.entry;
  EntryNow& found = now.first;
  if (read_only) {
    dos_make_writable(entry);
    // This program's own change is no other process's.
    std::uint8_t attrib = 0;
    if (dos_get_attrib(entry, attrib)) found.attrib = attrib;
  }
  FindRecord expected;
  expected.size = found.size;
  expected.mtime_ns = found.mtime_ns;
  bool left_alone = false;
  auto changed = [&found]() { return no_longer_as_found(found); };
  // Inside this process: what ERASE would erase, erased only as found; else
  // the line runs and tells why not.
  auto direct = [&]() {
    std::uint8_t attrib = 0;
    constexpr std::uint8_t KEPT = ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;
    int erased = !dos_get_attrib(entry, attrib) || (attrib & KEPT) != 0
                     ? -1
                     : dos_erase_file(entry, &expected);
    if (erased == 0) return 0;
    if (erased < 0 && !changed()) return -1;
    left_alone = true;
    return 0;
  };
  if (!run_command_direct("erase %s > nul", {entry}, direct, changed) || left_alone) {
    warn_changed(entry);
    return false;
  }
  if (confirm) show("... file %s erased\n", entry.c_str());
  track_report_gone();
  return true;
}

// A file the last run left on both sides, since erased on the other side:
// erased here too, after its own question.
void erase_carried_over(const PathSpec& has_file, const PathSpec& other, bool read_only) {
  const RunOptions& o = run_options;
  const char* from = has_file.entry.c_str();
  if (read_only && !o.overwrite_readonly) {
    show("\nSkipping read-only file %s!\n", from);
    return;
  }
  bool prompted = o.prompting != 0;
  int erased_in = pair_class == ONLY_SIDE1 ? 2 : 1;
  if (prompted &&
      ask_yn("yn", "Erase %s (erased in path%d since the last run)? [yn!]", from, erased_in) != 'y')
    return;
  erase(has_file, other, read_only, !prompted || window_output);
}

}  // namespace

bool nothing_answers(const std::string& pattern) {
  FindRecord rec;
  int found = dos_find_first(pattern, ATTR_ALL_KINDS, rec);
  for (; found == 0; found = dos_find_next(rec)) {
    std::string_view name = rec.name;
    if (name != "." && name != "..") break;
  }
  bool empty = found != 0 && rec.left_out.empty() && rec.error == 0;
  dos_find_close(rec);
  return empty;
}

void handle_one_sided(PathSpec& has_file, PathSpec& other) {
  const RunOptions& o = run_options;
  const FindRecord& rec = listed_record();
  bool read_only = is_read_only(rec);
  if (track_mark == TrackMark::erased_in_1 || track_mark == TrackMark::erased_in_2) {
    erase_carried_over(has_file, other, read_only);
    return;
  }
  // Chosen first for every new file, even one that is only to be erased.
  CopyCommand command;
  if (!choose_copy_command(has_file, rec, other, command)) return;

  // Confirmations stand in for the answered question only on the console.
  bool prompted = o.prompting != 0;
  bool confirm = !prompted || window_output;
  const char* from = has_file.entry.c_str();

  if (o.both_directions) {
    if (!prompted) {
      copy_over(has_file, other, command, true);
      return;
    }
    if (ask_yn("yn", "\nCopy %s to %s? [yn!]", from, other.entry.c_str()) == 'y') {
      copy_over(has_file, other, command, window_output);
      return;
    }
    if (!o.erase_new) return;
    if (read_only && !o.overwrite_readonly) {
      show("\nSource %s is read-only\n", from);
      return;
    }
    if (ask_yn("yn", "Erase %s? [yn!]", from) != 'y') return;
    erase(has_file, other, read_only, window_output);
    return;
  }

  if (pair_class == ONLY_SIDE1) {
    if (prompted && ask_yn("yn", "\nCopy %s to %s? [yn!]", from, other.entry.c_str()) != 'y')
      return;
    copy_over(has_file, other, command, confirm);
    return;
  }
  if (!o.erase_new) return;
  if (read_only && !o.overwrite_readonly) {
    show("\nSkipping read-only file %s!\n", from);
    return;
  }
  if (prompted && ask_yn("yn", "Erase %s? [yn!]", from) != 'y') return;
  erase(has_file, other, read_only, confirm);
}

void remove_emptied_directory(const PathSpec& side, bool is_side1) {
  const RunOptions& o = run_options;
  // /c leaves what is on one side only alone; under /f nothing on side 1 goes.
  if (o.common_only || (is_side1 && !o.both_directions) || !track_holds_below_here()) return;
  std::string path = side.drive + side.dir;
  path.pop_back();
  if (dos_is_link(path) || !nothing_answers(side.drive + side.dir + "*.*")) return;
  bool prompted = o.prompting != 0;
  if (prompted && ask_yn("yn", "Remove directory %s (erased in path%d since the last run)? [yn!]",
                         path.c_str(), is_side1 ? 2 : 1) != 'y') {
    differs = 1;
    return;
  }
  if (dos_remove_dir(path) != 0) {
    warn_changed(path);
    return;
  }
  if (!prompted || window_output) show("\n ...directory %s removed\n", path.c_str());
}
