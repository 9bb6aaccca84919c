// Finding a name among a record's entries: by hash, or by byte order.
#include <algorithm>

#include "app/track/track_record.h"

namespace {

std::uint64_t hash_of(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash ^ (hash >> 31);
}

// Slots for this many names, at most seven in ten of them taken.
std::size_t slots_for(std::size_t names) {
  std::size_t slots = 16;
  while (slots * 7 < names * 10) slots *= 2;
  return slots;
}

}  // namespace

std::size_t TrackRecord::lower_bound(std::string_view name) const {
  auto at = std::lower_bound(entries.begin(), entries.end(), name,
                             [this](const TrackEntry& entry, std::string_view wanted) {
                               return this->name(entry) < wanted;
                             });
  return static_cast<std::size_t>(at - entries.begin());
}

std::size_t TrackRecord::slot_of(std::string_view name) const {
  std::size_t mask = slots.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash_of(name)) & mask;
  while (slots[slot] != 0 && this->name(entries[slots[slot] - 1]) != name) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

long TrackRecord::find(std::string_view name) const {
  if (slots.empty()) {
    std::size_t at = lower_bound(name);
    if (at < entries.size() && this->name(entries[at]) == name) return static_cast<long>(at);
    return -1;
  }
  std::size_t slot = slot_of(name);
  return slots[slot] == 0 ? -1 : static_cast<long>(slots[slot] - 1);
}

void TrackRecord::grow_index(std::size_t count) {
  slots.assign(slots_for(count), 0);
  for (std::size_t number = 0; number < entries.size(); ++number) {
    slots[slot_of(name(entries[number]))] = static_cast<std::uint32_t>(number + 1);
  }
}

void TrackRecord::index() {
  grow_index(entries.size());
}

std::uint32_t TrackRecord::add(std::string_view name) {
  if (slots.size() < slots_for(entries.size() + 1)) grow_index((entries.size() + 1) * 2);
  std::size_t slot = slot_of(name);
  if (slots[slot] != 0) return slots[slot] - 1;
  TrackEntry entry;
  entry.name_at = static_cast<std::uint32_t>(names.size());
  entry.name_length = static_cast<std::uint32_t>(name.size());
  names += name;
  entries.push_back(entry);
  slots[slot] = static_cast<std::uint32_t>(entries.size());
  return static_cast<std::uint32_t>(entries.size() - 1);
}
