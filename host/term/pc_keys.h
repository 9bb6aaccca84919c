// The PC's extended keys as the input decoder and the terminfo key table name
// them: each key's scan codes plain, with Shift, with Ctrl and with Alt.
// Private to host/term.
#pragma once

#include <cstdint>

struct ExtendedKey {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr ExtendedKey KEY_HOME = {0x47, 0x47, 0x77, 0x97};
constexpr ExtendedKey KEY_UP = {0x48, 0x48, 0x8D, 0x98};
constexpr ExtendedKey KEY_PGUP = {0x49, 0x49, 0x84, 0x99};
constexpr ExtendedKey KEY_LEFT = {0x4B, 0x4B, 0x73, 0x9B};
constexpr ExtendedKey KEY_RIGHT = {0x4D, 0x4D, 0x74, 0x9D};
constexpr ExtendedKey KEY_END = {0x4F, 0x4F, 0x75, 0x9F};
constexpr ExtendedKey KEY_DOWN = {0x50, 0x50, 0x91, 0xA0};
constexpr ExtendedKey KEY_PGDN = {0x51, 0x51, 0x76, 0xA1};
constexpr ExtendedKey KEY_INS = {0x52, 0x52, 0x92, 0xA2};
constexpr ExtendedKey KEY_DEL = {0x53, 0x53, 0x93, 0xA3};
constexpr ExtendedKey KEY_F11 = {0x85, 0x87, 0x89, 0x8B};
constexpr ExtendedKey KEY_F12 = {0x86, 0x88, 0x8A, 0x8C};

// F1 to F10.
constexpr ExtendedKey function_key(int n) {
  return {static_cast<std::uint8_t>(0x3B + n - 1), static_cast<std::uint8_t>(0x54 + n - 1),
          static_cast<std::uint8_t>(0x5E + n - 1), static_cast<std::uint8_t>(0x68 + n - 1)};
}

// The key code with xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
constexpr std::uint16_t extended_code(const ExtendedKey& key, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  std::uint8_t scan = key.plain;
  if (bits & 4) {
    scan = key.ctrl;
  } else if (bits & 2) {
    scan = key.alt;
  } else if (bits & 1) {
    scan = key.shift;
  }
  return static_cast<std::uint16_t>(scan << 8);
}
