// Entries of real directories kept for the lookups that follow their walk.
#include "host/dos/kept_entries.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace {

// Enough for the directories of a deep descent on both sides; beyond it the
// least recently used directory's entries go.
constexpr std::size_t MAX_DIRS = 64;
constexpr std::size_t MAX_ENTRIES = 16'384;

struct Kept {
  EntryInfo info;
  EntryId id;
  // The directory's own index when read; 0 when it had none: its attributes
  // are then given only once an index of it shows that its names are as
  // they were (see settled).
  std::uint64_t own_generation = 0;
  bool times_trusted = false;  // read clearly after its last change
};

// Names found without a copy of their own being made.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>()(name);
  }
};

struct KeptDir {
  std::uint64_t generation = 0;  // the parent's index when the entries were read
  std::uint64_t entry_epoch = 0;
  std::uint64_t path_epoch = 0;
  std::uint64_t last_use = 0;
  std::unordered_map<std::string, Kept, NameHash, std::equal_to<>> entries;
};

struct KeptEntries {
  std::unordered_map<DirKey, KeptDir, DirKeyHash> dirs;
  std::size_t total = 0;
  std::uint64_t tick = 0;
};

KeptEntries& kept() {
  static KeptEntries k;
  return k;
}

DirMark mark_of(const EntryId& id) {
  DirMark mark;
  mark.dev = id.dev;
  mark.ino = id.ino;
  return mark;
}

void forget(KeptEntries& k, std::unordered_map<DirKey, KeptDir, DirKeyHash>::iterator it) {
  k.total -= it->second.entries.size();
  k.dirs.erase(it);
}

void make_room(KeptEntries& k, const DirKey& keep) {
  while (k.dirs.size() > 1 && (k.dirs.size() > MAX_DIRS || k.total > MAX_ENTRIES)) {
    auto oldest = least_recent_dir(k.dirs, keep);
    if (oldest == k.dirs.end()) return;
    forget(k, oldest);
  }
}

// A change of a directory's names sets its last-write time to the moment of
// the change; a time of whole seconds is taken as kept in whole seconds.
bool clearly_before(std::int64_t mtime_ns, std::int64_t read_at) {
  return dir_index_clearly_before(mtime_ns, mtime_ns % 1'000'000'000 == 0, read_at);
}

// The directory of an entry read before it had an index: once an index of it
// read later holds the names as read then, with the last-write time the entry
// had (and that time lay clearly before the entry's read, so that any change
// since would show as a new one), nothing changed its names in between.
bool settled(Kept& entry) {
  std::int64_t mtime = 0;
  if (!entry.times_trusted || !dir_index_as_read(mark_of(entry.id), mtime) ||
      mtime != entry.info.mtime_ns)
    return false;
  entry.own_generation = dir_index_generation(mark_of(entry.id));
  return entry.own_generation != 0;
}

}  // namespace

void kept_entry_store(const DirMark& parent, std::string_view name, const EntryInfo& info,
                      const EntryId& id, std::int64_t read_at) {
  std::uint64_t generation = dir_index_generation(parent);
  std::uint64_t own = dir_index_generation(mark_of(id));
  if (generation == 0) return;
  KeptEntries& k = kept();
  DirKey key{parent.dev, parent.ino};
  KeptDir& dir = k.dirs[key];
  std::uint64_t epoch = dir_index_entry_epoch();
  std::uint64_t path_epoch = dir_index_known_path_epoch();
  if (dir.generation != generation || dir.entry_epoch != epoch || dir.path_epoch != path_epoch) {
    k.total -= dir.entries.size();
    dir.entries.clear();
    dir.generation = generation;
    dir.entry_epoch = epoch;
    dir.path_epoch = path_epoch;
  }
  dir.last_use = ++k.tick;
  auto [at, made] = dir.entries.insert_or_assign(
      std::string(name), Kept{info, id, own, clearly_before(info.mtime_ns, read_at)});
  if (made) ++k.total;
  make_room(k, key);
}

namespace {

// The kept entry of `name` in `parent` while the parent's names and the
// paths stand as they were when it was read; null otherwise.
Kept* standing(const DirMark& parent, std::string_view name) {
  KeptEntries& k = kept();
  if (k.dirs.empty()) return nullptr;
  auto it = k.dirs.find(DirKey{parent.dev, parent.ino});
  if (it == k.dirs.end()) return nullptr;
  KeptDir& dir = it->second;
  std::uint64_t generation = dir_index_generation(parent);
  if (generation == 0 || dir.generation != generation ||
      dir.entry_epoch != dir_index_entry_epoch() ||
      dir.path_epoch != dir_index_known_path_epoch()) {
    forget(k, it);
    return nullptr;
  }
  auto found = dir.entries.find(name);
  if (found == dir.entries.end()) return nullptr;
  dir.last_use = ++k.tick;
  return &found->second;
}

}  // namespace

bool kept_entry_find(const DirMark& parent, std::string_view name, EntryInfo& info, EntryId* id) {
  Kept* entry = standing(parent, name);
  if (!entry || (entry->own_generation == 0 && !settled(*entry)) ||
      dir_index_generation(mark_of(entry->id)) != entry->own_generation)
    return false;
  info = entry->info;
  if (id) *id = entry->id;
  return true;
}

bool kept_entry_id(const DirMark& parent, std::string_view name, EntryId& id) {
  const Kept* entry = standing(parent, name);
  if (!entry) return false;
  id = entry->id;
  return true;
}

void kept_entries_clear() {
  KeptEntries& k = kept();
  k.dirs.clear();
  k.total = 0;
}
