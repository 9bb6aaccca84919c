// Finding a name among a record's entries: by hash, or by byte order.
#include <algorithm>
#include <cstring>

#include "app/track/track_record.h"

namespace {

// A hash of the name eight bytes at a time: each word mixed in by a multiply,
// the tail's length in too.
std::uint64_t hash_of(std::string_view name) {
  constexpr std::uint64_t MULTIPLIER = 0x9e3779b97f4a7c15ull;
  std::uint64_t hash = 0x243f6a8885a308d3ull ^ name.size();
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    hash = (hash ^ word) * MULTIPLIER;
    hash ^= hash >> 32;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, name.data() + at, name.size() - at);
  hash = (hash ^ tail) * MULTIPLIER;
  return hash ^ (hash >> 29);
}

// Slots for this many names, at most seven in ten of them taken.
std::size_t slots_for(std::size_t names) {
  return names * 10 / 7 + 16;
}

}  // namespace

std::size_t TrackRecord::lower_bound(std::string_view name) const {
  auto at = std::lower_bound(entries.begin(), entries.end(), name,
                             [this](const TrackEntry& entry, std::string_view wanted) {
                               return this->name(entry) < wanted;
                             });
  return static_cast<std::size_t>(at - entries.begin());
}

std::size_t TrackRecord::slot_of(std::string_view name, std::uint64_t hash) const {
  // The hash's top half scaled to the table's size: any size will do. A slot
  // keeps the hash's low half beside the entry, so that only a name of the
  // same hash is compared.
  std::size_t count = slots.size();
  std::size_t slot = static_cast<std::size_t>(((hash >> 32) * count) >> 32);
  std::uint64_t tag = hash << 32;
  for (;; slot = slot + 1 == count ? 0 : slot + 1) {
    std::uint64_t held = slots[slot];
    if (held == 0) return slot;
    if ((held & ~std::uint64_t{UINT32_MAX}) == tag &&
        this->name(static_cast<std::uint32_t>(held) - 1) == name) {
      return slot;
    }
  }
}

long TrackRecord::find(std::string_view name) {
  if (entries.empty()) return -1;
  // The one after it first: a run meets most names in the record's order.
  for (std::size_t near : {last_found_ + 1, last_found_}) {
    if (near < entries.size() && this->name(near) == name) {
      last_found_ = near;
      return static_cast<long>(near);
    }
  }
  std::size_t number = entries.size();
  // A record read from its file is searched in byte order until its names
  // are looked up out of order often enough to pay for an index.
  if (slots.empty() && ++searches_ > entries.size() / 16 + 64) index();
  if (slots.empty()) {
    std::size_t at = lower_bound(name);
    if (at < entries.size() && this->name(at) == name) number = at;
  } else {
    std::uint64_t held = slots[slot_of(name, hash_of(name))];
    if (held != 0) number = static_cast<std::uint32_t>(held) - 1;
  }
  if (number == entries.size()) return -1;
  last_found_ = number;
  return static_cast<long>(number);
}

// Every name is held once: each goes into the first free slot from its own,
// with no name compared.
void TrackRecord::grow_index(std::size_t count) {
  slots.assign(slots_for(count), 0);
  std::size_t size = slots.size();
  for (std::size_t number = 0; number < entries.size(); ++number) {
    std::uint64_t hash = hash_of(name(number));
    std::size_t slot = static_cast<std::size_t>(((hash >> 32) * size) >> 32);
    while (slots[slot] != 0) slot = slot + 1 == size ? 0 : slot + 1;
    slots[slot] = (hash << 32) | (number + 1);
  }
}

void TrackRecord::index() {
  grow_index(entries.size());
}

std::uint32_t TrackRecord::add(std::string_view name) {
  if (slots.size() < slots_for(entries.size() + 1)) grow_index((entries.size() + 1) * 2);
  std::uint64_t hash = hash_of(name);
  std::size_t slot = slot_of(name, hash);
  if (slots[slot] != 0) return static_cast<std::uint32_t>(slots[slot]) - 1;
  names += name;
  TrackEntry entry;
  entry.name_end = static_cast<std::uint32_t>(names.size());
  entries.push_back(entry);
  slots[slot] = (hash << 32) | entries.size();
  return static_cast<std::uint32_t>(entries.size() - 1);
}
