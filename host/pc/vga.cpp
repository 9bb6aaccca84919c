// The EGA/VGA graphics controller and sequencer in front of the four planes.
#include "host/pc/machine.h"

namespace {

std::uint8_t rotate_right(std::uint8_t v, unsigned n) {
  n &= 7;
  if (n == 0) return v;
  // The cast drops what the left shift pushes past bit 7: 0x81 rotated by 1 gives 0xC0.
  return static_cast<std::uint8_t>((v >> n) | (v << (8 - n)));
}

// The function select of register 3, applied against the latch.
std::uint8_t logic(std::uint8_t data, std::uint8_t latch, std::uint8_t function) {
  switch (function & 3) {
    case 1:
      return data & latch;
    case 2:
      return data | latch;
    case 3:
      return data ^ latch;
    default:
      return data;
  }
}

}  // namespace

// Leaves write mode 0 with all planes and all bits enabled, so a plain write stores its byte in
// all four planes. Plane memory is untouched.
void vga_reset_registers() {
  VgaState& v = machine().vga;
  v.gc = {0, 0, 0, 0, 0, 0, 0x05, 0x0F, 0xFF};
  v.gc_index = 0;
  v.seq = {0x03, 0x01, 0x0F, 0x00, 0x06};
  v.seq_index = 0;
  v.latch = {};
}

std::uint8_t vga_read(std::uint16_t offset) {
  VgaState& v = machine().vga;
  // Both read modes load all four latches, which vga_write later combines with its data.
  for (int p = 0; p < 4; ++p) v.latch[p] = v.planes[p][offset];
  if (v.gc[5] & 0x08) {
    // Read mode 1: a bit is set where every plane that counts matches the colour.
    std::uint8_t result = 0xFF;
    for (int p = 0; p < 4; ++p) {
      // Planes left out by register 7 cannot clear a bit; with none selected the result is 0xFF.
      if (!(v.gc[7] & (1 << p))) continue;
      const std::uint8_t want = (v.gc[2] & (1 << p)) ? 0xFF : 0x00;
      result &= static_cast<std::uint8_t>(~(v.latch[p] ^ want));
    }
    return result;
  }
  return v.latch[v.gc[4] & 3];
}

void vga_write(std::uint16_t offset, std::uint8_t value) {
  VgaState& v = machine().vga;
  const unsigned write_mode = v.gc[5] & 3;
  const std::uint8_t function = (v.gc[3] >> 3) & 3;
  const std::uint8_t map_mask = v.seq[2] & 0x0F;
  std::uint8_t bit_mask = v.gc[8];
  const std::uint8_t rotated = rotate_right(value, v.gc[3] & 7);
  // In mode 3 the processor's byte only narrows the mask; the colour comes from register 0.
  if (write_mode == 3) bit_mask = rotated & v.gc[8];
  for (int p = 0; p < 4; ++p) {
    if (!(map_mask & (1 << p))) continue;
    const std::uint8_t latch = v.latch[p];
    std::uint8_t data = 0;
    switch (write_mode) {
      case 0:
        data = (v.gc[1] & (1 << p)) ? ((v.gc[0] & (1 << p)) ? 0xFF : 0x00) : rotated;
        break;
      case 1:
        v.planes[p][offset] = latch;
        // Skips the logic and the bit mask, so one read and one write copy all enabled planes.
        continue;
      case 2:
        data = (value & (1 << p)) ? 0xFF : 0x00;
        break;
      default:
        data = (v.gc[0] & (1 << p)) ? 0xFF : 0x00;
        break;
    }
    data = logic(data, latch, function);
    // Masked-out bits come from the latch, not from memory, so read the same offset first to
    // preserve them: data 0xFF, mask 0x80 and latch 0x01 store 0x81.
    v.planes[p][offset] = static_cast<std::uint8_t>((data & bit_mask) |
                                                    (latch & static_cast<std::uint8_t>(~bit_mask)));
  }
}
