// Directory search: find first, find next, close.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/dos/dir_index.h"
#include "host/dos/host_fs.h"

struct FindState {
  std::string host_dir;
  std::uint8_t mask = 0;
  bool root = false;
  std::string label;                 // the volume label entry still to give, if any
  std::vector<std::string> dots;     // "." and ".." still to give
  std::vector<std::string> matches;  // byte order
  std::size_t next = 0;
};

namespace {

constexpr const char* CANNOT_STAND = "name cannot stand in a DOS path";
constexpr const char* ONLY_CASE = "name differs only in case from another name";

bool passes_mask(std::uint8_t attrib, std::uint8_t mask) {
  constexpr std::uint8_t filtering = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;
  return (attrib & filtering & ~mask) == 0;
}

void fill(FindRecord& rec, std::string_view name, const EntryInfo& info) {
  rec.attrib = info.attrib;
  rec.wr_time = info.stamp.time;
  rec.wr_date = info.stamp.date;
  rec.size = info.size;
  std::size_t n = std::min(name.size(), sizeof rec.name - 1);
  std::memcpy(rec.name, name.data(), n);
  rec.name[n] = '\0';
}

// Gives the next entry of the search into rec; false at the end.
bool advance(FindRecord& rec) {
  FindState& s = *rec.state;
  EntryInfo info;
  if (!s.label.empty()) {
    std::string label = std::move(s.label);
    s.label.clear();
    if (read_entry(s.host_dir, "", info)) {
      info.attrib = ATTR_VOLUME;
      info.size = 0;
      fill(rec, label, info);
      return true;
    }
  }
  while (!s.dots.empty()) {
    std::string dot = s.dots.front();
    s.dots.erase(s.dots.begin());
    std::string host = s.host_dir;
    if (dot == "..") {
      std::size_t slash = host.rfind('/');
      host.erase(slash == 0 ? 1 : slash);
    }
    if (read_entry(host, dot, info) && passes_mask(info.attrib, s.mask)) {
      fill(rec, dot, info);
      return true;
    }
  }
  while (s.next < s.matches.size()) {
    const std::string& name = s.matches[s.next++];
    // Entries are read when they are given: one removed meanwhile is skipped.
    if (read_entry(host_join(s.host_dir, name), name, info) && passes_mask(info.attrib, s.mask)) {
      fill(rec, name, info);
      return true;
    }
  }
  return false;
}

}  // namespace

int dos_find_first(std::string_view pattern, std::uint8_t attrib_mask, FindRecord& rec) {
  rec.left_out.clear();
  rec.state.reset();
  std::size_t cut = pattern.find_last_of("\\/");
  std::size_t last_at = cut == std::string_view::npos ? 0 : cut + 1;
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') last_at = 2;
  std::string_view last = pattern.substr(last_at);
  if (last.empty()) return 1;
  std::string dir(pattern.substr(0, last_at));
  if (dir.empty()) dir = std::string(1, '.');
  if (dir.size() == 2 && dir[1] == ':') dir += '.';

  std::string full, host;
  if (!dos_full_path(dir, full) || !dos_host_path(full, host)) return 1;
  // Null also when the directory is missing or not a directory.
  const DirNames* names = dir_index_get(host);
  if (!names) return 1;

  auto state = std::make_shared<FindState>();
  state->host_dir = host;
  state->mask = attrib_mask;
  state->root = full.size() == 3;
  const DriveEntry& drive = drive_table().drives[full[0] - 'A' + 1];
  if (state->root && (attrib_mask & ATTR_VOLUME) && !drive.label.empty() &&
      dos_wild_match(last, drive.label))
    state->label = drive.label;
  if (!state->root) {
    for (const char* dot : {".", ".."})
      if (dos_wild_match(last, dot) || last == dot) state->dots.push_back(dot);
  }

  // Takes the names of one case-folding that match.
  auto consider = [&](const std::vector<std::string>& group) {
    for (const std::string& name : group) {
      if (!dos_name_fits(name)) {
        rec.left_out.push_back({name, CANNOT_STAND});
      } else if (group.size() > 1) {
        rec.left_out.push_back({name, ONLY_CASE});
      } else {
        state->matches.push_back(name);
      }
    }
  };
  if (dos_has_wildcards(last)) {
    // Case-folded names match alike, so a group matches as a whole.
    for (const auto& [fold, group] : names->by_fold)
      if (dos_wild_match(last, group.front())) consider(group);
    std::sort(state->matches.begin(), state->matches.end());
    std::sort(rec.left_out.begin(), rec.left_out.end(),
              [](const LeftOutName& a, const LeftOutName& b) { return a.name < b.name; });
  } else if (last != "." && last != "..") {
    // One name: a hash probe, whatever the directory's size.
    if (const std::vector<std::string>* found = dir_names_find(*names, last)) consider(*found);
  }
  rec.state = std::move(state);
  if (advance(rec)) return 0;
  rec.state.reset();
  return 1;
}

int dos_find_next(FindRecord& rec) {
  if (!rec.state) return 1;
  if (advance(rec)) return 0;
  rec.state.reset();
  return 1;
}

void dos_find_close(FindRecord& rec) {
  rec.state.reset();
}
