// Helpers shared by the files of the video and mouse driver.
#pragma once

#include <cstdint>

#include "winlib/input/input.h"

// Issues a BIOS video call; the registers come back in the result.
RegisterBlock drv_bios(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                       std::uint16_t dx = 0);
// Issues a mouse driver call.
RegisterBlock drv_mouse(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                        std::uint16_t dx = 0, std::uint16_t es = 0);
// The segment that names the screen in the current mode (0 in MODE_DIRECT,
// where every copy is a plain memory copy).
std::uint16_t drv_screen_segment();
// Hercules page offset one scan line further down.
inline std::uint16_t hercules_next_line(std::uint16_t offset) {
  offset = static_cast<std::uint16_t>(offset + 0x2000);
  if (offset >= 0x8000) offset = static_cast<std::uint16_t>(offset - 0x7FA6);
  return offset;
}
