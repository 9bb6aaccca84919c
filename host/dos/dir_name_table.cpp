// The names of a directory by their case-folding, held compactly: the names
// side by side in blocks, the groups side by side, and a table of the
// groups' places probed in order from the folding's hash.
#include <algorithm>
#include <cstring>

#include "host/dos/dir_index.h"
#include "host/dos/dos.h"

namespace {

// The first block a table stores changed names in; each next one is twice
// the size, up to the largest.
constexpr std::size_t FIRST_BLOCK = 256;
constexpr std::size_t LARGEST_BLOCK = 65'536;
// The table is kept at most three quarters full.
constexpr std::size_t FIRST_SLOTS = 8;

std::size_t fold_hash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  for (char ch : name) {
    h ^= static_cast<unsigned char>(dos_upper(ch));
    h *= 1099511628211ull;
  }
  return static_cast<std::size_t>(h ^ (h >> 29));
}

bool fold_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && dos_upper(a[i]) != dos_upper(b[i])) return false;
  return true;
}

bool name_less(const DirName& a, std::string_view b) {
  return a.name < b;
}

}  // namespace

DirNameTable& DirNameTable::operator=(DirNameTable&& other) noexcept {
  if (this == &other) return *this;
  groups_ = std::move(other.groups_);
  slots_ = std::move(other.slots_);
  blocks_ = std::move(other.blocks_);
  free_at_ = other.free_at_;
  free_left_ = other.free_left_;
  next_block_ = other.next_block_;
  stored_bytes_ = other.stored_bytes_;
  held_bytes_ = other.held_bytes_;
  other.clear();
  return *this;
}

std::size_t DirNameTable::slot_of(std::string_view name) const {
  std::size_t mask = slots_.size() - 1;
  for (std::size_t at = fold_hash(name) & mask;; at = (at + 1) & mask) {
    std::uint32_t place = slots_[at];
    if (place == 0 || fold_equal(groups_[place - 1].front().name, name)) return at;
  }
}

const DirNameGroup* DirNameTable::find(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  std::uint32_t place = slots_[slot_of(name)];
  return place == 0 ? nullptr : &groups_[place - 1];
}

std::string_view DirNameTable::store(std::string_view name) {
  std::size_t need = name.size() + 1;
  if (free_left_ < need) {
    next_block_ = std::min(LARGEST_BLOCK, next_block_ == 0 ? FIRST_BLOCK : next_block_ * 2);
    reserve_text(std::max(need, next_block_));
  }
  char* at = free_at_;
  std::memcpy(at, name.data(), name.size());
  at[name.size()] = '\0';
  free_at_ += need;
  free_left_ -= need;
  stored_bytes_ += need;
  return std::string_view(at, name.size());
}

void DirNameTable::reserve_text(std::size_t bytes) {
  if (free_left_ >= bytes) return;
  blocks_.push_back(std::make_unique<char[]>(bytes));
  free_at_ = blocks_.back().get();
  free_left_ = bytes;
}

char* DirNameTable::text_room(std::size_t bytes) {
  blocks_.push_back(std::make_unique<char[]>(bytes));
  stored_bytes_ += bytes;
  return blocks_.back().get();
}

void DirNameTable::rehash(std::size_t slots) {
  slots_.assign(slots, 0);
  for (std::size_t i = 0; i < groups_.size(); ++i)
    slots_[slot_of(groups_[i].front().name)] = static_cast<std::uint32_t>(i + 1);
}

void DirNameTable::reserve(std::size_t groups) {
  groups_.reserve(groups);
  std::size_t slots = FIRST_SLOTS;
  while (groups * 4 > slots * 3) slots *= 2;
  if (slots > slots_.size()) rehash(slots);
}

std::size_t DirNameTable::add(std::string_view name, unsigned char type) {
  if ((groups_.size() + 1) * 4 > slots_.size() * 3)
    rehash(slots_.empty() ? FIRST_SLOTS : slots_.size() * 2);
  std::size_t slot = slot_of(name);
  if (slots_[slot] != 0) {
    // Stored only when it is a new spelling.
    for (const DirName& n : groups_[slots_[slot] - 1])
      if (n.name == name) {
        n.type = type;
        return 0;
      }
  }
  return add_stored(store(name), type);
}

std::size_t DirNameTable::add_stored(std::string_view name, unsigned char type) {
  if ((groups_.size() + 1) * 4 > slots_.size() * 3)
    rehash(slots_.empty() ? FIRST_SLOTS : slots_.size() * 2);
  std::size_t slot = slot_of(name);
  if (slots_[slot] == 0) {
    groups_.emplace_back(DirName{name, type});
    slots_[slot] = static_cast<std::uint32_t>(groups_.size());
    held_bytes_ += name.size() + 1;
    return 1;
  }
  DirNameGroup& group = groups_[slots_[slot] - 1];
  if (!group.many_) {
    if (group.one_.name == name) {
      group.one_.type = type;
      return 0;
    }
    group.many_ = std::make_unique<std::vector<DirName>>(1, group.one_);
    group.one_ = DirName{};
  }
  std::vector<DirName>& many = *group.many_;
  auto at = std::lower_bound(many.begin(), many.end(), name, name_less);
  if (at != many.end() && at->name == name) {
    at->type = type;
    return 0;
  }
  many.insert(at, DirName{name, type});
  held_bytes_ += name.size() + 1;
  return 1;
}

// Empties a slot, moving up the places probed past it so that each stays
// reachable from its hash.
void DirNameTable::erase_slot(std::size_t slot) {
  std::size_t mask = slots_.size() - 1;
  slots_[slot] = 0;
  for (std::size_t at = (slot + 1) & mask; slots_[at] != 0; at = (at + 1) & mask) {
    std::size_t home = fold_hash(groups_[slots_[at] - 1].front().name) & mask;
    bool stays = slot <= at ? (slot < home && home <= at) : (slot < home || home <= at);
    if (stays) continue;
    slots_[slot] = slots_[at];
    slots_[at] = 0;
    slot = at;
  }
}

bool DirNameTable::remove(std::string_view name) {
  if (slots_.empty()) return false;
  std::size_t slot = slot_of(name);
  if (slots_[slot] == 0) return false;
  std::size_t place = slots_[slot] - 1;
  DirNameGroup& group = groups_[place];
  if (group.many_ && group.many_->size() > 1) {
    std::vector<DirName>& many = *group.many_;
    auto at = std::lower_bound(many.begin(), many.end(), name, name_less);
    if (at == many.end() || at->name != name) return false;
    many.erase(at);
  } else {
    if (group.front().name != name) return false;
    erase_slot(slot);
    // The last group takes the place of the one removed.
    std::size_t last = groups_.size() - 1;
    if (place != last) {
      slots_[slot_of(groups_[last].front().name)] = static_cast<std::uint32_t>(place + 1);
      groups_[place] = std::move(groups_[last]);
    }
    groups_.pop_back();
  }
  held_bytes_ -= name.size() + 1;
  // The names removed are given back once they outweigh those still there.
  if (stored_bytes_ > 2 * held_bytes_ + LARGEST_BLOCK) compact();
  return true;
}

// Stores the names there now in one block, the removed ones left behind.
void DirNameTable::compact() {
  std::vector<std::unique_ptr<char[]>> old;
  old.swap(blocks_);
  std::size_t bytes = held_bytes_;
  free_at_ = nullptr;
  free_left_ = 0;
  next_block_ = 0;
  stored_bytes_ = 0;
  reserve_text(bytes);
  for (DirNameGroup& group : groups_)
    for (std::size_t i = 0; i < group.size(); ++i) {
      DirName& n = group.names()[i];
      n.name = store(n.name);
    }
}

void DirNameTable::clear() {
  groups_.clear();
  slots_.clear();
  blocks_.clear();
  free_at_ = nullptr;
  free_left_ = 0;
  next_block_ = 0;
  stored_bytes_ = held_bytes_ = 0;
}
