// Segment:offset memory access, with video memory reached through the adapters.
#include <cstring>

#include "host/pc/machine.h"

namespace {

// Moves bytes between the program and the machine's memory, sending accesses to video memory
// through a counted path. Far pointers become linear addresses first. read_byte and write_byte
// then decide for each byte: the planes go to vga_read and vga_write, all else to the raw array.
// The block functions check the whole range before touching anything, take a fast library call
// when no byte is video memory, and otherwise go byte by byte and notify the front end once after
// writing.
bool in_range(std::uint32_t linear, std::size_t n) {
  // Testing n first keeps the subtraction from wrapping below zero, and subtracting avoids a sum
  // that could overflow.
  return n <= PC_MEMORY_SIZE && linear <= PC_MEMORY_SIZE - n;
}
bool is_video(std::uint32_t linear) {
  return linear >= PLANES_START && linear < VIDEO_END;
}
// True for a range that only straddles an edge: 2 bytes from 9FFFFh count as video. An empty range
// never does.
bool touches_video(std::uint32_t linear, std::size_t n) {
  return n > 0 && linear < VIDEO_END && linear + n > PLANES_START;
}

std::uint8_t read_byte(std::uint32_t linear) {
  if (!is_video(linear)) return raw8(linear);
  ++machine().counts.video_reads;
  if (linear < PLANES_END) return vga_read(static_cast<std::uint16_t>(linear - PLANES_START));
  return raw8(linear);
}

void write_byte(std::uint32_t linear, std::uint8_t value) {
  if (!is_video(linear)) {
    raw_poke8(linear, value);
    return;
  }
  ++machine().counts.video_writes;
  if (linear < PLANES_END)
    vga_write(static_cast<std::uint16_t>(linear - PLANES_START), value);
  else
    raw_poke8(linear, value);
}

}  // namespace

std::uint8_t pc_peek8(FarPtr p) {
  return read_byte(far_linear(p));
}

std::uint16_t pc_peek16(FarPtr p) {
  const std::uint32_t a = far_linear(p);
  // The low byte is read first, as a separate access. The second address is linear, so at offset
  // FFFFh it runs on past the segment instead of wrapping to its start.
  const std::uint8_t lo = read_byte(a);
  return static_cast<std::uint16_t>(lo | (read_byte(a + 1) << 8));
}

void pc_poke8(FarPtr p, std::uint8_t value) {
  const std::uint32_t a = far_linear(p);
  write_byte(a, value);
  if (is_video(a)) notify_screen_changed();
}

void pc_poke16(FarPtr p, std::uint16_t value) {
  const std::uint32_t a = far_linear(p);
  write_byte(a, static_cast<std::uint8_t>(value & 0xFF));
  write_byte(a + 1, static_cast<std::uint8_t>(value >> 8));
  if (touches_video(a, 2)) notify_screen_changed();
}

bool pc_read_block(FarPtr src, void* dst, std::size_t n) {
  const std::uint32_t a = far_linear(src);
  if (!in_range(a, n)) return false;
  auto* out = static_cast<std::uint8_t*>(dst);
  if (!touches_video(a, n)) {
    if (n > 0) std::memcpy(out, machine().memory.data() + a, n);
    return true;
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = read_byte(a + static_cast<std::uint32_t>(i));
  return true;
}

bool pc_write_block(FarPtr dst, const void* src, std::size_t n) {
  const std::uint32_t a = far_linear(dst);
  if (!in_range(a, n)) return false;
  const auto* in = static_cast<const std::uint8_t*>(src);
  if (!touches_video(a, n)) {
    if (n > 0) std::memcpy(machine().memory.data() + a, in, n);
    return true;
  }
  for (std::size_t i = 0; i < n; ++i) write_byte(a + static_cast<std::uint32_t>(i), in[i]);
  notify_screen_changed();
  return true;
}

bool pc_copy(FarPtr dst, FarPtr src, std::size_t n) {
  const std::uint32_t d = far_linear(dst);
  const std::uint32_t s = far_linear(src);
  if (!in_range(d, n) || !in_range(s, n)) return false;
  if (!touches_video(d, n) && !touches_video(s, n)) {
    if (n > 0) std::memmove(machine().memory.data() + d, machine().memory.data() + s, n);
    return true;
  }
  // With overlapping ranges the direction matters: moving 4 bytes from 0 to 2 in ascending order
  // would overwrite byte 2 before it is read. Each read is followed at once by its write, so a VGA
  // latch copy writes the byte just latched.
  if (d <= s) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::uint32_t>(i);
      write_byte(d + k, read_byte(s + k));
    }
  } else {
    for (std::size_t i = n; i-- > 0;) {
      const auto k = static_cast<std::uint32_t>(i);
      write_byte(d + k, read_byte(s + k));
    }
  }
  if (touches_video(d, n)) notify_screen_changed();
  return true;
}

bool pc_fill(FarPtr dst, std::uint8_t value, std::size_t n) {
  const std::uint32_t a = far_linear(dst);
  if (!in_range(a, n)) return false;
  if (!touches_video(a, n)) {
    if (n > 0) std::memset(machine().memory.data() + a, value, n);
    return true;
  }
  for (std::size_t i = 0; i < n; ++i) write_byte(a + static_cast<std::uint32_t>(i), value);
  notify_screen_changed();
  return true;
}

bool pc_fill16(FarPtr dst, std::uint16_t value, std::size_t count) {
  const std::uint32_t a = far_linear(dst);
  // The first test keeps count * 2 from overflowing before the range check uses it.
  if (count > PC_MEMORY_SIZE / 2 || !in_range(a, count * 2)) return false;
  const auto lo = static_cast<std::uint8_t>(value & 0xFF);
  const auto hi = static_cast<std::uint8_t>(value >> 8);
  const bool video = touches_video(a, count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    const auto k = a + static_cast<std::uint32_t>(2 * i);
    if (video) {
      write_byte(k, lo);
      write_byte(k + 1, hi);
    } else {
      raw_poke8(k, lo);
      raw_poke8(k + 1, hi);
    }
  }
  if (video) notify_screen_changed();
  return true;
}

// The pointer is good for n bytes only. Writes through it are neither counted nor reported to the
// front end.
std::uint8_t* pc_plain_ptr(FarPtr p, std::size_t n) {
  const std::uint32_t a = far_linear(p);
  if (!in_range(a, n) || touches_video(a, n)) return nullptr;
  return machine().memory.data() + a;
}
