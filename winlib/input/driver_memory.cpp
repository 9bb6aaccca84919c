// Plain cell fills and byte moves.
#include "winlib/input/driver_internal.h"

void drv_fill_cells(FarPtr dst, std::uint16_t cell, std::uint16_t count) {
  for (std::uint32_t i = 0; i < count; ++i)
    pc_poke16(far_add(dst, static_cast<std::uint16_t>(2 * i)), cell);
}

void drv_move_bytes(FarPtr dst, FarPtr src, std::uint16_t count) {
  if (count == 0) return;
  // Copies from the end when the destination lies higher in the same segment. Moving 3 bytes from
  // offset 0 to 1 forwards would overwrite byte 1 before it was read.
  if (dst.seg == src.seg && dst.off > src.off) {
    for (std::uint32_t i = count; i-- > 0;) {
      const auto k = static_cast<std::uint16_t>(i);
      pc_poke8(far_add(dst, k), pc_peek8(far_add(src, k)));
    }
    return;
  }
  const std::uint32_t words = count / 2u;
  for (std::uint32_t i = 0; i < words; ++i) {
    const auto k = static_cast<std::uint16_t>(2 * i);
    pc_poke16(far_add(dst, k), pc_peek16(far_add(src, k)));
  }
  // The byte left over by the word loop: a count of 5 moves two words, then byte 4.
  if (count & 1u) {
    const auto k = static_cast<std::uint16_t>(count - 1);
    pc_poke8(far_add(dst, k), pc_peek8(far_add(src, k)));
  }
}
