// Pairing by merging: the other side's directory is walked in step with this
// side's walk. Both give their names in byte order, so the namesake spelled
// alike of each name is found by moving on, with no lookup of its own.
#include <string_view>

#include "app/engine/engine.h"

namespace {

// The walk it follows has just given its entry, having taken the file
// system's changes: this walk's entries are given as of that moment.
void step_on(PairingWalk& walk) {
  walk.at_entry = dos_find_next(walk.rec, true) == 0;
}

bool is_dot_or_dotdot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// What a walk gives before its names in byte order: "." and "..", and a
// drive's volume label.
bool out_of_order(const FindRecord& rec) {
  return is_dot_or_dotdot(rec.name) || (rec.attrib & ATTR_VOLUME) != 0;
}

}  // namespace

void pairing_walk_open(PairingWalk& walk, std::string_view pattern, bool names_only) {
  walk.at_entry = (names_only ? dos_find_name(pattern, walk.rec)
                              : dos_find_first(pattern, ATTR_ALL_KINDS, walk.rec)) == 0;
  // Passed over: a name asked for that only they could answer is looked up.
  while (walk.at_entry && out_of_order(walk.rec)) step_on(walk);
  walk.step = dos_search_step();
}

bool pairing_walk_reaches(PairingWalk& walk, std::string_view name) {
  if (!walk.at_entry) return false;
  // A key read or a change made since: what the walk gave may be out of date,
  // unless the change journal tells that nothing of this name changed.
  if (dos_search_step() != walk.step && !dos_find_unchanged(walk.rec, name)) {
    pairing_walk_close(walk);
    return false;
  }
  while (walk.at_entry && std::string_view(walk.rec.name) < name) step_on(walk);
  return walk.at_entry && std::string_view(walk.rec.name) == name;
}

void pairing_walk_close(PairingWalk& walk) {
  dos_find_close(walk.rec);
  walk.at_entry = false;
}
