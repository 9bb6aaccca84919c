// The far heap over free conventional and upper memory, and the near budget.
#include <cstdint>
#include <iterator>

#include "host/pc/machine.h"

namespace {

// Free conventional memory above the system area, and upper memory that is
// neither video memory nor ROM.
constexpr std::uint16_t LOW_START = 0x0800, LOW_END = 0xA000;
constexpr std::uint16_t HIGH_START = 0xC800, HIGH_END = 0xF000;

}  // namespace

// Both maps go from a block's first segment to its length in 16-byte paragraphs. The low area is
// 0x9800 of them, 608 KB. The budgets are left as they are.
void heap_reset() {
  FarHeap& h = machine().heap;
  h.free.clear();
  h.used.clear();
  h.free[LOW_START] = LOW_END - LOW_START;
  h.free[HIGH_START] = HIGH_END - HIGH_START;
  h.far_in_use = 0;
  h.near_in_use = 0;
}

// First fit by address. Sizes round up to paragraphs: 20 bytes take 2, which is 32 bytes against
// the budget. Size 0 still takes one, so its block has a segment of its own. A null FarPtr means
// over budget or no gap large enough.
FarPtr pc_far_alloc(std::uint16_t size) {
  Machine& m = machine();
  FarHeap& h = m.heap;
  const std::uint32_t paras = size == 0 ? 1u : (static_cast<std::uint32_t>(size) + 15u) / 16u;
  const std::size_t bytes = static_cast<std::size_t>(paras) * 16u;
  // Subtracting from the budget avoids an overflowing sum, and the first test keeps that
  // difference from going below zero.
  if (bytes > m.config.far_budget || h.far_in_use > m.config.far_budget - bytes) return FarPtr{};
  for (auto it = h.free.begin(); it != h.free.end(); ++it) {
    if (it->second < paras) continue;
    const std::uint16_t seg = it->first;
    const std::uint32_t left = it->second - paras;
    h.free.erase(it);
    if (left > 0) h.free[static_cast<std::uint16_t>(seg + paras)] = left;
    h.used[seg] = paras;
    h.far_in_use += bytes;
    return far_ptr(seg, 0);
  }
  return FarPtr{};
}

// Accepts only the exact start of a block in use; anything else returns false and changes nothing.
bool pc_far_free(FarPtr block) {
  FarHeap& h = machine().heap;
  if (block.off != 0) return false;
  auto it = h.used.find(block.seg);
  if (it == h.used.end()) return false;
  std::uint16_t seg = it->first;
  std::uint32_t paras = it->second;
  h.far_in_use -= static_cast<std::size_t>(paras) * 16u;
  h.used.erase(it);
  // Join the neighbours on either side.
  auto next = h.free.lower_bound(seg);
  if (next != h.free.end() && static_cast<std::uint32_t>(seg) + paras == next->first) {
    paras += next->second;
    // Erase returns the entry after the joined one, so the entry before `next` is still the free
    // block below `seg`.
    next = h.free.erase(next);
  }
  if (next != h.free.begin()) {
    auto prev = std::prev(next);
    // Free 0x0800 with 4 paragraphs meets a block at 0x0804 with 2: the lower entry grows to 6 and
    // no new one is needed.
    if (static_cast<std::uint32_t>(prev->first) + prev->second == seg) {
      prev->second += paras;
      return true;
    }
  }
  h.free[seg] = paras;
  return true;
}

void pc_set_far_budget(std::size_t bytes) {
  machine().config.far_budget = bytes;
}
std::size_t pc_far_in_use() {
  return machine().heap.far_in_use;
}
std::size_t pc_far_blocks() {
  return machine().heap.used.size();
}

// Only keeps count against the budget; no memory is handed out.
bool pc_near_alloc(std::size_t bytes) {
  Machine& m = machine();
  if (bytes > m.config.near_budget || m.heap.near_in_use > m.config.near_budget - bytes)
    return false;
  m.heap.near_in_use += bytes;
  return true;
}

void pc_near_free(std::size_t bytes) {
  FarHeap& h = machine().heap;
  // Giving back more than was taken stops at 0 instead of wrapping round.
  h.near_in_use = bytes > h.near_in_use ? 0 : h.near_in_use - bytes;
}

void pc_set_near_budget(std::size_t bytes) {
  machine().config.near_budget = bytes;
}
std::size_t pc_near_in_use() {
  return machine().heap.near_in_use;
}
