// The hashed name set.
#include "app/track/track_name_set.h"

namespace {

// Gives each distinct name a number, counted from 0 in order of adding. The bytes lie end to end
// in one string, and a hash table probed linearly holds the numbers. Views from name() point into
// that string, so a later add may invalidate them.
std::uint64_t hash_of(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash ^ (hash >> 29);
}

}  // namespace

// Needs a table with a free slot, or the probe would not end.
std::size_t TrackNameSet::slot_of(std::string_view name) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash_of(name)) & mask;
  while (slots_[slot] != 0 && this->name(slots_[slot] - 1) != name) slot = (slot + 1) & mask;
  return slot;
}

void TrackNameSet::grow() {
  std::vector<std::uint32_t> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
  for (std::uint32_t number : old) {
    if (number != 0) slots_[slot_of(name(number - 1))] = number;
  }
}

std::uint32_t TrackNameSet::add(std::string_view name) {
  // At most half full: the 33rd name doubles 64 slots to 128. Growing moves slots, so it comes
  // before slot_of.
  if ((names_.size() + 1) * 2 > slots_.size()) grow();
  std::size_t slot = slot_of(name);
  if (slots_[slot] != 0) return slots_[slot] - 1;
  names_.push_back(Name{bytes_.size(), static_cast<std::uint32_t>(name.size())});
  bytes_ += name;
  slots_[slot] = static_cast<std::uint32_t>(names_.size());
  return static_cast<std::uint32_t>(names_.size() - 1);
}

long TrackNameSet::find(std::string_view name) const {
  if (slots_.empty()) return -1;
  std::size_t slot = slot_of(name);
  return slots_[slot] == 0 ? -1 : static_cast<long>(slots_[slot] - 1);
}

void TrackNameSet::clear() {
  bytes_.clear();
  names_.clear();
  slots_.clear();
}
