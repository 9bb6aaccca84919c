// Filling cell buffers, and the screen through hook slot 9.
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

namespace {
constexpr int STAGING_CELLS = 128;
// The staging buffer is the library's own static data: it lies in the 256
// bytes just below the far heap (0800h:0), which nothing else allocates, so it
// stays valid whatever the heaps do.
constexpr FarPtr STAGING_BUFFER = {0, 0x07F0};
}  // namespace

void fill_cells(FarPtr buffer, int count, std::uint8_t ch, std::uint8_t attr) {
  if (count <= 0) return;
  Cell cell = make_cell(ch, attr);
  if (buffer.seg != winlib_state.screen.seg) {
    drv_fill_cells(buffer, cell, static_cast<std::uint16_t>(count));
    return;
  }
  // The screen is written only through the driver: stage one piece of equal
  // cells and copy it out piece by piece.
  int staged = count < STAGING_CELLS ? count : STAGING_CELLS;
  drv_fill_cells(STAGING_BUFFER, cell, static_cast<std::uint16_t>(staged));
  FarPtr to = buffer;
  while (count > 0) {
    int piece = count < STAGING_CELLS ? count : STAGING_CELLS;
    hook_copy_cells(to, STAGING_BUFFER, static_cast<std::uint16_t>(piece));
    to = far_add(to, static_cast<std::uint16_t>(2 * piece));
    count -= piece;
  }
}
