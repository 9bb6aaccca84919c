// The scan of one pair of directories: the directory check, the listing
// header, the two walks that pair the names, and the /s descent. Nothing is
// listed or sorted in memory: each directory is walked with find-first /
// find-next, and the other side's directory is walked in step with it (both
// in byte order), so that a name spelled alike there is paired by merging;
// every other name is looked up on the other side directly.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/copy_command.h"
#include "app/engine/engine.h"
#include "app/engine/track_rules.h"

namespace {

// The directories of the descent on each side, outermost first, by identity
// (none where it could not be told): a subdirectory that is one of them (on
// either side) is not entered. Grows with the depth of the descent only.
struct OpenDir {
  bool known = false;
  DosDirId id;
};
std::vector<OpenDir> open_dirs1;
std::vector<OpenDir> open_dirs2;

OpenDir open_dir_of(const std::string& dir) {
  OpenDir open;
  open.known = dos_directory_id(dir, open.id);
  return open;
}

// Keeps this level's pair of directories on the descent's path while it runs,
// their names held: the walks of this level go on after each subdirectory.
struct OpenDirsGuard {
  OpenDirsGuard(const PathSpec& side1, const PathSpec& side2) {
    open_dirs1.push_back(open_dir_of(side1.drive + side1.dir));
    open_dirs2.push_back(open_dir_of(side2.drive + side2.dir));
    for (const OpenDir* dir : {&open_dirs1.back(), &open_dirs2.back()})
      if (dir->known) dos_dir_hold_names(dir->id);
  }
  ~OpenDirsGuard() {
    for (const OpenDir* dir : {&open_dirs1.back(), &open_dirs2.back()})
      if (dir->known) dos_dir_release_names(dir->id);
    open_dirs1.pop_back();
    open_dirs2.pop_back();
  }
  OpenDirsGuard(const OpenDirsGuard&) = delete;
  OpenDirsGuard& operator=(const OpenDirsGuard&) = delete;
};

// The warning for a name the scan leaves alone (a host name that cannot stand
// in a DOS path, a directory loop, ...).
void warn_skipped(std::string_view path, std::string_view reason) {
  show("\nWarning: Skipping '%.*s' (%.*s)\n", static_cast<int>(path.size()), path.data(),
       static_cast<int>(reason.size()), reason.data());
}

bool listing_shown() {
  return !check_pass || run_options.compare_only;
}

// A name that is left alone: warned about wherever the listing is shown, and
// counted as a difference unless it stands alike on both sides.
void leave_alone(std::string_view path, std::string_view reason, bool alike) {
  if (listing_shown()) warn_skipped(path, reason);
  if (!alike) differs = 1;
}

// A name left alone that nothing can vouch is the same on the other side.
void skip_name(std::string_view path, std::string_view reason) {
  leave_alone(path, reason, false);
}

std::string in_dir(const PathSpec& side, std::string_view name) {
  std::string path = side.drive + side.dir;
  path += name;
  return path;
}

// Sets a side's entry to the name in its directory, in the entry's own
// storage (no allocation once it has held a path as long).
void set_entry(PathSpec& side, std::string_view name) {
  side.entry.assign(side.drive).append(side.dir).append(name);
}

// True when the host name stands alike in both directories: a link on each
// side with the same target, or a file (or other entry that is no directory)
// of the same size and host last-write time on each. A directory never is:
// what it holds is not looked at.
bool alike_on_both_sides(const PathSpec& side1, const PathSpec& side2, std::string_view host_name) {
  HostEntry one;
  HostEntry two;
  if (!dos_read_host_entry(side1.drive + side1.dir, host_name, one) ||
      !dos_read_host_entry(side2.drive + side2.dir, host_name, two) || one.kind != two.kind)
    return false;
  switch (one.kind) {
    case HostEntry::Kind::link:
      return one.link_target == two.link_target;
    case HostEntry::Kind::file:
    case HostEntry::Kind::other:
      return one.size == two.size && one.mtime_ns == two.mtime_ns;
    default:
      return false;
  }
}

// Warns about the names of a walk of `side` that the host layer does not
// give out.
void report_left_out(const PathSpec& side, const PathSpec& other, const FindRecord& walk) {
  for (const LeftOutName& left : walk.left_out) {
    track_report_present(left.name);
    leave_alone(in_dir(side, left.name), left.reason, alike_on_both_sides(side, other, left.name));
  }
}

bool is_directory(const FindRecord& rec) {
  return (rec.attrib & ATTR_DIRECTORY) != 0;
}

bool is_dot_name(const char* name) {
  return name[0] == '.';
}

// What a side's directory is when its scan begins.
enum class DirState { present, missing, unreadable };

struct SideDir {
  DirState state = DirState::present;
  std::string path;    // without its trailing backslash (a root keeps it)
  std::string reason;  // why it could not be read
  // The DOS names of the entries the host leaves out here (see dos_name_key),
  // sorted: such a name is there, though it cannot be paired.
  std::vector<std::string> left_out;
};

// A host name as DOS would read it, for comparing: upper case, without the
// dots and blanks that DOS drops at its end ("foo." and "FOO" are one name).
std::string dos_name_key(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return dos_fold(name);
}

// True when the other side holds the name only in a form that is left out.
bool left_out_there(const SideDir& there, std::string_view name) {
  return std::binary_search(there.left_out.begin(), there.left_out.end(), dos_name_key(name));
}

// What a direct search found for a name on one side.
struct Partner {
  bool found = false;
  // Set when the name cannot be paired: the side holds it only in spellings
  // that the host layer leaves out (e.g. two names that differ only in case),
  // or its directory could not be read. Then the name is there, not absent.
  std::string unusable;
};

constexpr const char* AMBIGUOUS_PARTNER = "its name on the other side is left out";
constexpr const char* PARTNER_TOO_LONG = "its path on the other side is too long for DOS";
constexpr const char* MIXED_KINDS = "a directory on one side, a file on the other";

Partner partner_of(bool found, const FindRecord& rec, const SideDir& there, std::string_view path) {
  Partner partner;
  partner.found = found;
  if (found) return partner;
  std::string_view name = path.substr(path.rfind('\\') + 1);
  if (rec.error != 0)
    partner.unusable = rec.error_text.empty() ? "cannot be read" : rec.error_text;
  else if (!rec.left_out.empty() || left_out_there(there, name))
    partner.unusable = AMBIGUOUS_PARTNER;
  return partner;
}

// Leaves alone a name whose partner cannot be used. One whose path on the
// other side is merely too long for DOS may still stand there alike.
void leave_unpaired(std::string_view path, const Partner& partner, const PathSpec& side1,
                    const PathSpec& side2, std::string_view host_name) {
  leave_alone(path, partner.unusable,
              partner.unusable == PARTNER_TOO_LONG && alike_on_both_sides(side1, side2, host_name));
}

// Looks one name up on the side whose directory is `there`, reading its
// entry into rec.
Partner look_up(const std::string& path, FindRecord& rec, const SideDir& there) {
  if (path.size() > DOS_MAX_PATH) return Partner{false, PARTNER_TOO_LONG};
  return partner_of(dos_find_first(path, ATTR_ALL_KINDS, rec) == 0, rec, there, path);
}

// The same answer where only the name matters: the entry itself is not read,
// only rec.name (the side's own spelling) is set.
Partner name_exists(const std::string& path, FindRecord& rec, const SideDir& there) {
  if (path.size() > DOS_MAX_PATH) return Partner{false, PARTNER_TOO_LONG};
  return partner_of(dos_find_name(path, rec) == 0, rec, there, path);
}

// True when anything answers to the DOS path now (a name that is there only
// in a spelling the host leaves out included); `rec` keeps what was found.
bool answers_to_name(const std::string& path, FindRecord& rec) {
  bool answers = dos_find_first(path, ATTR_ALL_KINDS, rec) == 0 || !rec.left_out.empty();
  dos_find_close(rec);
  return answers;
}

// Looks at a side's directory without changing anything. A directory that
// cannot be read (or whose parent cannot be read) is told from one that is
// not there: its names could not be paired, so nothing may be done for them.
SideDir probe_directory(const PathSpec& side) {
  SideDir dir;
  dir.path = side.drive + side.dir;
  if (side.dir != "\\") dir.path.pop_back();
  // Its names read: it is there. Else its own name tells whether it is.
  FindRecord names;
  bool read = dos_find_left_out(side.drive + side.dir + "*.*", names) == 0;
  if (!read && side.dir != "\\") {
    FindRecord rec;
    if (!answers_to_name(dir.path, rec)) {
      dir.state = rec.error != 0 ? DirState::unreadable : DirState::missing;
      dir.reason = rec.error_text.empty() ? "cannot be read" : rec.error_text;
      return dir;
    }
  }
  if (!read && names.error != 0) {
    dir.state = DirState::unreadable;
    dir.reason = names.error_text.empty() ? "cannot be read" : names.error_text;
  }
  for (const LeftOutName& left : names.left_out) dir.left_out.push_back(dos_name_key(left.name));
  std::sort(dir.left_out.begin(), dir.left_out.end());
  dos_find_close(names);
  // Names that can be listed but not looked at (no right to search): none of
  // them could be paired, so the directory counts as one that cannot be read.
  // Asked as the search above named it, so that its resolution is the one kept.
  std::string reason;
  if (dir.state == DirState::present && dos_dir_search_error(side.drive + side.dir, reason) != 0) {
    dir.state = DirState::unreadable;
    dir.reason = reason;
  }
  return dir;
}

// Offers to create a side's missing directory. Returns false when this pair
// of directories is to be left alone.
bool check_directory(const PathSpec& side, SideDir& dir, bool is_side1) {
  if (side.dir == "\\") return true;
  std::string path = side.drive + side.dir;
  trace("Directory '%s' modified to ", path.c_str());
  path.pop_back();
  trace("'%s'\n", path.c_str());
  if (dir.state != DirState::missing) return true;
  if (is_side1 && !run_options.both_directions) return false;
  if (ask_yn("yn", "\nThere is no directory %s, create it? [yn!]", path.c_str()) != 'y')
    return false;
  // Shown in upper case, but made with the spelling the user typed. Made while
  // the copies before it land; where it cannot be made, they are waited for
  // first, so that it fails (or not) as in a serial run.
  std::string typed = typed_spelling(path);
  int made = dos_make_dir(typed);
  if (made != 0 && copy_pool_busy()) {
    copy_pool_settle();
    made = dos_make_dir(typed);
  }
  if (made == 0) copy_pool_made_dir(typed);
  if (made != 0) {
    FindRecord now;
    if (!answers_to_name(path, now)) fatal("Cannot create directory '%s'", path.c_str());
    // Made (or a file put in its place) by someone else while the question
    // was open: what is there now is not this run's to fill.
    show("\nWarning: %s changed during the run\n", path.c_str());
    return false;
  }
  dir.state = DirState::present;
  if (!run_options.prompting || window_output) show("\n ...directory %s created\n", path.c_str());
  return true;
}

std::string header_text(const std::string& full) {
  return full.size() > 31 ? ".." + full.substr(full.size() - 29) : full;
}

void show_header(const PathSpec& side1, const PathSpec& side2) {
  std::string text1 = header_text(side1.full);
  std::string text2 = header_text(side2.full);
  // Padded by what the output shows, as the listing's names are.
  std::size_t shown = shown_width(text1);
  if (shown < 32) text1.append(32 - shown, ' ');
  if (run_options.quiet)
    show("    %s..   %s\n", text1.c_str(), text2.c_str());
  else
    show("\n    %s..   %s\n\n", text1.c_str(), text2.c_str());
}

// A walk that stopped because its directory could not be read any more.
// Returns false then: the rest of the pair, and all below it, is left alone.
bool report_walk_error(const PathSpec& side, const FindRecord& walk) {
  if (walk.error == 0) return true;
  std::string path = side.drive + side.dir;
  if (path.size() > 3) path.pop_back();
  skip_name(path, walk.error_text);
  return false;
}

// Hands a name that is only traced ("." and "..", hidden, system entries and
// directories) to handle_entry.
void trace_only(PathSpec& side1, PathSpec& side2, const char* name) {
  set_entry(side1, name);
  set_entry(side2, name);
  have1 = 1;
  have2 = 0;
  handle_entry(side1, side2);
}

// The pattern of `walked`'s walk, in `other`'s directory: what the other side
// is walked with, in step, to pair by merging.
const std::string& pattern_in(const PathSpec& other, const PathSpec& walked) {
  static std::string pattern;
  std::string_view full = walked.full;
  pattern.assign(other.drive).append(other.dir).append(full.substr(full.rfind('\\') + 1));
  return pattern;
}

// Copies what the walk in step gave for a name into the name's search record
// (which keeps its search's storage for the next lookup).
void take_entry(FindRecord& rec, const FindRecord& from) {
  rec.attrib = from.attrib;
  rec.wr_time = from.wr_time;
  rec.wr_date = from.wr_date;
  rec.size = from.size;
  rec.mtime_ns = from.mtime_ns;
  rec.shared = from.shared;
  std::memcpy(rec.name, from.name, sizeof rec.name);
  rec.left_out.clear();
  rec.error = 0;
  rec.error_text.clear();
}

// Closes a walk in step however the walk it follows ends. Kept for every
// directory: the walks in step are never nested (the descent comes after).
struct InStep {
  explicit InStep(PairingWalk& walk) : walk(walk) {}
  ~InStep() { pairing_walk_close(walk); }
  InStep(const InStep&) = delete;
  InStep& operator=(const InStep&) = delete;
  PairingWalk& walk;
};

// Every name of side 1, paired with side 2's namesake of the same spelling
// from a walk of side 2 in step; any other name is looked up on side 2.
bool walk_side1(PathSpec& side1, PathSpec& side2, const SideDir& dir2) {
  static PairingWalk side2_walk;
  int found = dos_find_first(side1.full, ATTR_ALL_KINDS, search1);
  InStep in_step(side2_walk);
  if (dir2.state == DirState::present)
    pairing_walk_open(side2_walk, pattern_in(side2, side1), false);
  report_left_out(side1, side2, search1);
  for (; found == 0; found = dos_find_next(search1)) {
    // "." and "..", and names hidden by their dot, are never paired.
    if (is_dot_name(search1.name)) {
      trace_only(side1, side2, search1.name);
      continue;
    }
    set_entry(side1, search1.name);
    set_entry(side2, search1.name);
    Partner partner;
    if (side2.entry.size() <= DOS_MAX_PATH && pairing_walk_reaches(side2_walk, search1.name)) {
      take_entry(search2, side2_walk.rec);
      partner.found = true;
    } else {
      partner = look_up(side2.entry, search2, dir2);
    }
    // A directory against a file of the same name: neither may stand in for
    // the other, and neither is to be copied over or erased for the other.
    if (partner.found && is_directory(search1) != is_directory(search2)) {
      track_report_present(search1.name);
      skip_name(side1.entry, MIXED_KINDS);
      continue;
    }
    if (search1.attrib & ATTR_NOT_A_FILE) {
      trace_only(side1, side2, search1.name);
      continue;
    }
    if (!partner.unusable.empty()) {
      track_report_present(search1.name);
      leave_unpaired(side1.entry, partner, side1, side2, search1.name);
      continue;
    }
    have2 = partner.found ? 1 : 0;
    // The other side's own spelling, so that prompts name the file overwritten.
    if (have2) set_entry(side2, search2.name);
    have1 = 1;
    handle_entry(side1, side2);
  }
  return report_walk_error(side1, search1);
}

// Side 2's "." and "..": paired with side 1's, unless side 1's directory is
// not there; then they are only traced on their own.
void trace_side2_dot(PathSpec& side1, PathSpec& side2, const FindRecord& walk) {
  set_entry(side1, walk.name);
  set_entry(side2, walk.name);
  search2.attrib = walk.attrib;
  search2.wr_time = walk.wr_time;
  search2.wr_date = walk.wr_date;
  have1 = 0;
  have2 = 1;
  handle_entry(side1, side2);
}

// The names of side 2 that side 1 does not have: those spelled alike in a
// walk of side 1's names in step are passed over, the others looked up. Only
// their names are taken from the walk: an entry is read once it shows to be
// missing on side 1.
bool walk_side2(PathSpec& side1, PathSpec& side2, const SideDir& dir1) {
  FindRecord walk;
  static PairingWalk side1_walk;
  int found = dos_find_name(side2.full, walk);
  InStep in_step(side1_walk);
  if (dir1.state == DirState::present)
    pairing_walk_open(side1_walk, pattern_in(side1, side2), true);
  report_left_out(side2, side1, walk);
  for (; found == 0; found = dos_find_next(walk)) {
    if (std::string_view(walk.name) == "." || std::string_view(walk.name) == "..") {
      if (dir1.state == DirState::missing) trace_side2_dot(side1, side2, walk);
      continue;
    }
    set_entry(side1, walk.name);
    if (side1.entry.size() <= DOS_MAX_PATH && pairing_walk_reaches(side1_walk, walk.name))
      continue;  // paired in the first walk
    Partner partner = name_exists(side1.entry, search1, dir1);
    if (partner.found) continue;  // paired in the first walk
    set_entry(side2, walk.name);
    if (!partner.unusable.empty()) {
      track_report_present(walk.name);
      leave_unpaired(side2.entry, partner, side1, side2, walk.name);
      continue;
    }
    // Removed since the walk began: nothing to pair.
    if (dos_find_first(side2.entry, ATTR_ALL_KINDS, search2) != 0) {
      if (search2.error != 0) skip_name(side2.entry, search2.error_text);
      continue;
    }
    have1 = 0;
    have2 = 1;
    handle_entry(side1, side2);
  }
  return report_walk_error(side2, walk);
}

// The longest directory path the descent can search: "\*.*" is added to it.
constexpr std::size_t DESCENT_DIR_MAX = DOS_MAX_PATH - 4;

// True when both directories of a subdirectory pair can be searched in DOS;
// else the first that cannot (the walked side's first) is left alone.
bool searchable_in_dos(const std::string& walked, const std::string& other) {
  for (const std::string* dir : {&walked, &other}) {
    if (dir->size() <= DESCENT_DIR_MAX) continue;
    skip_name(*dir, "path too long for DOS");
    return false;
  }
  return true;
}

bool on_descent_path(const std::vector<OpenDir>& open_dirs, const OpenDir& dir) {
  if (!dir.known) return false;
  for (const OpenDir& open : open_dirs)
    if (open.known && open.id == dir.id) return true;
  return false;
}

// A subdirectory that leads back to a directory being scanned is not entered:
// neither one of its own side's (a link loop) nor one of the other side's (one
// side inside the other, which would nest copies without end).
bool is_loop(const std::string& dir1, const std::string& dir2) {
  for (const std::string* dir : {&dir1, &dir2}) {
    const char* reason = nullptr;
    const auto& own = dir == &dir1 ? open_dirs1 : open_dirs2;
    const auto& other = dir == &dir1 ? open_dirs2 : open_dirs1;
    OpenDir candidate = open_dir_of(*dir);
    if (on_descent_path(own, candidate))
      reason = "directory loop";
    else if (on_descent_path(other, candidate))
      reason = "directory of the other side";
    if (reason) {
      if (listing_shown()) warn_skipped(*dir, reason);
      return true;
    }
  }
  return false;
}

// Set for the descent into a subdirectory pair whose missing side is not to
// be made before a file needs it.
bool next_erased_whole = false;

// A side of the descent into a subdirectory the walk found: all its names.
// False when its path is not one DOS takes as it stands.
bool descent_side(const std::string& dir, PathSpec& side) {
  side = PathSpec{};
  if (!dos_full_path(dir + "\\*.*", side.full) || side.full.size() > DOS_MAX_PATH) return false;
  split_into(side);
  return side.file == "*.*";
}

// `host_name`: the subdirectory's name on the side it was found on.
void descend(const std::string& dir1, const std::string& dir2, std::string_view host_name,
             bool erased_whole) {
  PathSpec next1;
  PathSpec next2;
  std::string message;
  // Both directories were just found (or one is missing): the sides are
  // theirs, without looking them up again. Traced as the arguments are.
  bool direct = !run_options.trace_on && descent_side(dir1, next1) && descent_side(dir2, next2);
  if (!direct && resolve_paths(dir1, dir2, next1, next2, message) == 1)
    fatal("%s", message.c_str());
  TrackDirStep step(host_name);
  next_erased_whole = erased_whole;
  scan_directories(next1, next2);
}

// A subdirectory on one side only that the last run had on both (erased as
// a whole on the other side since): its files are carried over as erased,
// and the other side's directory is made only when a file is copied into it.
// Below such a directory every level waits alike.
struct WaitingDir {
  const PathSpec* side;
  SideDir* dir;
  bool is_side1;
};
std::vector<WaitingDir> waiting_dirs;  // outermost first
bool waiting_declined = false;         // a directory of them was not made

bool erased_as_whole(std::string_view host_name) {
  return !check_pass && (!waiting_dirs.empty() || track_holds_below_dir(host_name));
}

// Keeps a level's missing directory waiting while the level is scanned.
struct WaitingGuard {
  WaitingGuard(const PathSpec& side, SideDir& dir, bool is_side1) {
    waiting_dirs.push_back(WaitingDir{&side, &dir, is_side1});
  }
  ~WaitingGuard() {
    waiting_dirs.pop_back();
    if (waiting_dirs.empty()) waiting_declined = false;
  }
  WaitingGuard(const WaitingGuard&) = delete;
  WaitingGuard& operator=(const WaitingGuard&) = delete;
};

void scan_subdirectories(PathSpec& side1, PathSpec& side2, const SideDir& dir1,
                         const SideDir& dir2) {
  trace("Subdir scan\n");
  FindRecord walk;
  FindRecord other;
  for (int found = dos_find_first_dir(side1.full, ATTR_ALL_KINDS, walk); found == 0;
       found = dos_find_next(walk)) {
    if (!(walk.attrib & ATTR_DIRECTORY) || is_dot_name(walk.name)) continue;
    set_entry(side1, walk.name);
    set_entry(side2, walk.name);
    Partner partner = look_up(side2.entry, other, dir2);
    if (partner.found) {
      // A file of that name on side 2 was warned about by the file walk.
      if (!is_directory(other)) continue;
      set_entry(side2, other.name);
    } else if (!partner.unusable.empty()) {
      skip_name(side1.entry, partner.unusable);
      continue;
    }
    if (!searchable_in_dos(side1.entry, side2.entry) || is_loop(side1.entry, side2.entry)) continue;
    trace("Recursal %s in %s and %s in %s\n", walk.name, side1.entry.c_str(), walk.name,
          side2.entry.c_str());
    std::string dir1 = side1.entry;
    std::string dir2 = side2.entry;
    std::string name = walk.name;
    bool erased_whole = !partner.found && erased_as_whole(name);
    // The next pair is read while this one is scanned.
    if (check_pass_reads_ahead()) dos_read_ahead_next_dir(walk, side2.drive + side2.dir);
    descend(dir1, dir2, name, erased_whole);
  }
  if (!report_walk_error(side1, walk) || !run_options.both_directions) return;
  for (int found = dos_find_first_dir(side2.full, ATTR_ALL_KINDS, walk); found == 0;
       found = dos_find_next(walk)) {
    if (!(walk.attrib & ATTR_DIRECTORY) || is_dot_name(walk.name)) continue;
    set_entry(side1, walk.name);
    // Entered from side 1, or (a file there) warned about by the file walk.
    Partner partner = name_exists(side1.entry, other, dir1);
    if (partner.found) continue;
    set_entry(side2, walk.name);
    if (!partner.unusable.empty()) {
      skip_name(side2.entry, partner.unusable);
      continue;
    }
    if (!searchable_in_dos(side2.entry, side1.entry) || is_loop(side1.entry, side2.entry)) continue;
    trace("New recursal %s, directories %s and %s\n", walk.name, side1.entry.c_str(),
          side2.entry.c_str());
    std::string dir1 = side1.entry;
    std::string dir2 = side2.entry;
    std::string name = walk.name;
    descend(dir1, dir2, name, erased_as_whole(name));
  }
  report_walk_error(side2, walk);
}

// The copy's signal handlers stay in place for the whole scan (held again
// by each level below, which costs nothing), not set and reset per file.
struct CopySignalsHeld {
  CopySignalsHeld() { dos_copy_signals_hold(); }
  ~CopySignalsHeld() { dos_copy_signals_release(); }
  CopySignalsHeld(const CopySignalsHeld&) = delete;
  CopySignalsHeld& operator=(const CopySignalsHeld&) = delete;
};

// Directory pairs being scanned, the outermost included.
int scan_depth = 0;

struct ScanDepthHeld {
  ScanDepthHeld() { ++scan_depth; }
  ~ScanDepthHeld() { --scan_depth; }
  ScanDepthHeld(const ScanDepthHeld&) = delete;
  ScanDepthHeld& operator=(const ScanDepthHeld&) = delete;
};

}  // namespace

bool waiting_directories_made() {
  if (waiting_declined) return false;
  for (const WaitingDir& waiting : waiting_dirs) {
    if (waiting.dir->state != DirState::missing) continue;
    if (!check_directory(*waiting.side, *waiting.dir, waiting.is_side1)) {
      waiting_declined = true;
      differs = 1;
      return false;
    }
  }
  return true;
}

namespace {

void scan_pair(PathSpec& side1, PathSpec& side2);

}  // namespace

// The copies of one directory go on landing while the next is scanned; the
// whole pass has them in place.
void scan_directories(PathSpec& side1, PathSpec& side2) {
  CopySignalsHeld signals_held;
  {
    ScanDepthHeld depth;
    scan_pair(side1, side2);
  }
  if (scan_depth == 0) copy_pool_settle();
}

namespace {

void scan_pair(PathSpec& side1, PathSpec& side2) {
  bool erased_whole = next_erased_whole;
  next_erased_whole = false;
  // A pair whose verdict stands without a walk: only its descent is made.
  bool leaf = false;
  if (dir_pair_known_same(side1, side2, leaf)) {
    OpenDirsGuard on_path(side1, side2);
    if (run_options.subdirs && !leaf) scan_subdirectories(side1, side2, SideDir{}, SideDir{});
    return;
  }
  // Both directories are looked at before anything is offered or done: a pair
  // with a side that cannot be read is left alone as a whole.
  SideDir dir1 = probe_directory(side1);
  SideDir dir2 = probe_directory(side2);
  if (dir1.state == DirState::unreadable || dir2.state == DirState::unreadable) {
    for (const SideDir* dir : {&dir1, &dir2})
      if (dir->state == DirState::unreadable) skip_name(dir->path, dir->reason);
    differs = 1;
    return;
  }
  std::optional<WaitingGuard> waiting;
  // A directory made now is filled by this run: a walk checks it best.
  bool both_there = dir1.state == DirState::present && dir2.state == DirState::present;
  if (!check_pass && erased_whole) {
    bool side1_missing = dir1.state == DirState::missing;
    waiting.emplace(side1_missing ? side1 : side2, side1_missing ? dir1 : dir2, side1_missing);
  } else if (!check_pass) {
    // A directory that is not there and is not made leaves the sides different.
    if (!check_directory(side1, dir1, true) || !check_directory(side2, dir2, false)) {
      differs = 1;
      return;
    }
  } else if (dir1.state == DirState::missing || dir2.state == DirState::missing) {
    differs = 1;
  }
  OpenDirsGuard on_path(side1, side2);
  // The first pair below is read while this pair's files are compared.
  if (run_options.subdirs && both_there && check_pass_reads_ahead())
    dos_read_ahead_first_dirs(side1.drive + side1.dir, side2.drive + side2.dir);
  if (listing_shown()) show_header(side1, side2);
  trace("File scan\n");
  CheckPassPair recorded = check_pass_pair_begin(
      side1, side2, both_there && dir1.left_out.empty() && dir2.left_out.empty());
  bool walked = walk_side1(side1, side2, dir2) && walk_side2(side1, side2, dir1);
  check_pass_pair_end(recorded, walked, side1, side2);
  if (walked) {
    track_report_dir_done();
    if (run_options.subdirs) scan_subdirectories(side1, side2, dir1, dir2);
  }
  // Erased as a whole on the other side, and not made again there for a copy.
  if (walked && waiting && waiting_dirs.back().dir->state == DirState::missing) {
    copy_pool_settle();
    remove_emptied_directory(waiting_dirs.back().is_side1 ? side2 : side1,
                             !waiting_dirs.back().is_side1);
  }
}

}  // namespace
