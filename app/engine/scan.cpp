// The scan of one pair of directories: the directory check, the listing
// header, the two walks that pair the names, and the /s descent. Nothing is
// listed or sorted in memory: each directory is walked with find-first /
// find-next and every name is looked up on the other side directly.
#include <string>
#include <vector>

#include "app/engine/engine.h"

namespace {

// The directories of the descent on each side, outermost first: a
// subdirectory that is one of them (on either side) is not entered. Grows
// with the depth of the descent only.
std::vector<std::string> open_dirs1;
std::vector<std::string> open_dirs2;

// Keeps this level's pair of directories on the descent's path while it runs.
struct OpenDirsGuard {
  OpenDirsGuard(const PathSpec& side1, const PathSpec& side2) {
    open_dirs1.push_back(side1.drive + side1.dir);
    open_dirs2.push_back(side2.drive + side2.dir);
  }
  ~OpenDirsGuard() {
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
// counted as a difference, since nothing can vouch that it is the same.
void skip_name(std::string_view path, std::string_view reason) {
  if (listing_shown()) warn_skipped(path, reason);
  if (check_pass) differs = 1;
}

std::string in_dir(const PathSpec& side, std::string_view name) {
  std::string path = side.drive + side.dir;
  path += name;
  return path;
}

// Warns about the names of a walk that the host layer does not give out.
void report_left_out(const PathSpec& side, const FindRecord& walk) {
  for (const LeftOutName& left : walk.left_out) skip_name(in_dir(side, left.name), left.reason);
}

// Looks one name up on a side. Returns 1 when found; `ambiguous` is set when
// the side holds the name only in spellings that the host layer leaves out
// (e.g. two names that differ only in case), so that it cannot be paired.
std::uint16_t look_up(const std::string& path, FindRecord& rec, bool& ambiguous) {
  bool found = dos_find_first(path, ATTR_ALL_KINDS, rec) == 0;
  ambiguous = !found && !rec.left_out.empty();
  return found ? 1 : 0;
}

// The same answer where only the name matters: the entry itself is not read,
// only rec.name (the side's own spelling) is set.
std::uint16_t name_exists(const std::string& path, FindRecord& rec, bool& ambiguous) {
  bool found = dos_find_name(path, rec) == 0;
  ambiguous = !found && !rec.left_out.empty();
  return found ? 1 : 0;
}

constexpr const char* AMBIGUOUS_PARTNER = "its name on the other side is left out";

bool is_dot_name(const char* name) {
  return name[0] == '.';
}

// Offers to create a side's missing directory. Returns false when this pair
// of directories is to be left alone.
bool check_directory(const PathSpec& side, bool is_side1) {
  if (side.dir == "\\") return true;
  std::string path = side.drive + side.dir;
  trace("Directory '%s' modified to ", path.c_str());
  path.pop_back();
  trace("'%s'\n", path.c_str());
  FindRecord rec;
  if (dos_find_first(path, ATTR_ALL_KINDS, rec) == 0 || !rec.left_out.empty()) return true;
  if (is_side1 && !run_options.both_directions) return false;
  if (ask_yn("yn", "\nThere is no directory %s, create it? [yn!]", path.c_str()) != 'y')
    return false;
  if (dos_make_dir(path) != 0) fatal("Cannot create directory '%s'", path.c_str());
  if (!run_options.prompting || window_output) show("\n ...directory %s created\n", path.c_str());
  return true;
}

std::string header_text(const std::string& full) {
  return full.size() > 31 ? ".." + full.substr(full.size() - 29) : full;
}

void show_header(const PathSpec& side1, const PathSpec& side2) {
  std::string text1 = header_text(side1.full);
  std::string text2 = header_text(side2.full);
  if (run_options.quiet)
    show("    %-32s..   %s\n", text1.c_str(), text2.c_str());
  else
    show("\n    %-32s..   %s\n\n", text1.c_str(), text2.c_str());
}

// Every name of side 1, paired with side 2 by a direct search.
void walk_side1(PathSpec& side1, PathSpec& side2) {
  int found = dos_find_first(side1.full, ATTR_ALL_KINDS, search1);
  report_left_out(side1, search1);
  for (; found == 0; found = dos_find_next(search1)) {
    std::string entry1 = in_dir(side1, search1.name);
    if (search1.attrib & ATTR_NOT_A_FILE) {
      // Only traced: the other side does not matter.
      side1.entry = entry1;
      side2.entry = in_dir(side2, search1.name);
      have1 = 1;
      have2 = 0;
      handle_entry(side1, side2);
      continue;
    }
    bool ambiguous = false;
    have2 = look_up(in_dir(side2, search1.name), search2, ambiguous);
    if (ambiguous) {
      skip_name(entry1, AMBIGUOUS_PARTNER);
      continue;
    }
    // The other side's own spelling, so that prompts name the file overwritten.
    side2.entry = in_dir(side2, have2 ? search2.name : search1.name);
    side1.entry = entry1;
    have1 = 1;
    handle_entry(side1, side2);
  }
}

// The names of side 2 that side 1 does not have. Only their names are taken
// from the walk: an entry is read once it shows to be missing on side 1.
void walk_side2(PathSpec& side1, PathSpec& side2) {
  FindRecord walk;
  int found = dos_find_name(side2.full, walk);
  report_left_out(side2, walk);
  for (; found == 0; found = dos_find_next(walk)) {
    if (std::string_view(walk.name) == "." || std::string_view(walk.name) == "..") continue;
    bool ambiguous = false;
    side1.entry = in_dir(side1, walk.name);
    have1 = name_exists(side1.entry, search1, ambiguous);
    if (have1) continue;  // paired in the first walk
    side2.entry = in_dir(side2, walk.name);
    if (ambiguous) {
      skip_name(side2.entry, AMBIGUOUS_PARTNER);
      continue;
    }
    // Removed since the walk began: nothing to pair.
    if (dos_find_first(side2.entry, ATTR_ALL_KINDS, search2) != 0) continue;
    have2 = 1;
    handle_entry(side1, side2);
  }
}

bool on_descent_path(const std::vector<std::string>& open_dirs, const std::string& dir) {
  for (const std::string& open : open_dirs)
    if (dos_same_directory(dir, open)) return true;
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
    if (on_descent_path(own, *dir))
      reason = "directory loop";
    else if (on_descent_path(other, *dir))
      reason = "directory of the other side";
    if (reason) {
      if (listing_shown()) warn_skipped(*dir, reason);
      return true;
    }
  }
  return false;
}

void descend(const std::string& dir1, const std::string& dir2) {
  PathSpec next1;
  PathSpec next2;
  std::string message;
  if (resolve_paths(dir1, dir2, next1, next2, message) == 1) fatal("%s", message.c_str());
  scan_directories(next1, next2);
}

void scan_subdirectories(PathSpec& side1, PathSpec& side2) {
  trace("Subdir scan\n");
  FindRecord walk;
  FindRecord other;
  bool ambiguous = false;
  for (int found = dos_find_first_dir(side1.full, ATTR_ALL_KINDS, walk); found == 0;
       found = dos_find_next(walk)) {
    if (!(walk.attrib & ATTR_DIRECTORY) || is_dot_name(walk.name)) continue;
    side1.entry = in_dir(side1, walk.name);
    side2.entry = in_dir(side2, walk.name);
    if (name_exists(side2.entry, other, ambiguous)) {
      side2.entry = in_dir(side2, other.name);
    } else if (ambiguous) {
      skip_name(side1.entry, AMBIGUOUS_PARTNER);
      continue;
    }
    if (is_loop(side1.entry, side2.entry)) continue;
    trace("Recursal %s in %s and %s in %s\n", walk.name, side1.entry.c_str(), walk.name,
          side2.entry.c_str());
    std::string dir1 = side1.entry;
    std::string dir2 = side2.entry;
    descend(dir1, dir2);
  }

  if (!run_options.both_directions) return;
  for (int found = dos_find_first_dir(side2.full, ATTR_ALL_KINDS, walk); found == 0;
       found = dos_find_next(walk)) {
    if (!(walk.attrib & ATTR_DIRECTORY) || is_dot_name(walk.name)) continue;
    side1.entry = in_dir(side1, walk.name);
    if (name_exists(side1.entry, other, ambiguous)) continue;  // entered from side 1
    side2.entry = in_dir(side2, walk.name);
    if (ambiguous) {
      skip_name(side2.entry, AMBIGUOUS_PARTNER);
      continue;
    }
    if (is_loop(side1.entry, side2.entry)) continue;
    trace("New recursal %s, directories %s and %s\n", walk.name, side1.entry.c_str(),
          side2.entry.c_str());
    std::string dir1 = side1.entry;
    std::string dir2 = side2.entry;
    descend(dir1, dir2);
  }
}

}  // namespace

void scan_directories(PathSpec& side1, PathSpec& side2) {
  if (!check_pass) {
    if (!check_directory(side1, true)) return;
    if (!check_directory(side2, false)) return;
  }
  OpenDirsGuard on_path(side1, side2);
  if (listing_shown()) show_header(side1, side2);
  trace("File scan\n");
  walk_side1(side1, side2);
  walk_side2(side1, side2);
  if (run_options.subdirs) scan_subdirectories(side1, side2);
}
