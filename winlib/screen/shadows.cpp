// The shadow of a window: a row and a column, offset by one cell, that either
// recolour what lies under them or draw characters of their own.
#include "winlib/screen/windows_internal.h"

namespace {
// Cells off the screen are skipped, so callers need not clip a shadow that hangs over an edge. A
// ch of 0 keeps the character already in the buffer and changes only its attribute.
void shadow_cell(FarPtr buffer, const FrameTemplate* f, int column, int row, std::uint8_t ch) {
  if (column < 0 || row < 0 || column >= winlib_state.columns || row >= winlib_state.rows) return;
  int columns = winlib_state.columns;
  if (ch != 0) {
    buffer_put(buffer, column, row, columns, make_cell(ch, f->shadow_attr));
    return;
  }
  Cell old = buffer_cell(buffer, column, row, columns);
  // Mask bits that are set come from shadow_attr, the rest from the old cell: mask 0x88 with
  // shadow_attr 0 turns 0x1F into 0x17.
  std::uint8_t attr = f->shadow_mask == 0xFF
                          ? f->shadow_attr
                          : static_cast<std::uint8_t>((f->shadow_attr & f->shadow_mask) |
                                                      (cell_attr(old) & ~f->shadow_mask));
  buffer_put(buffer, column, row, columns, make_cell(cell_char(old), attr));
}
}  // namespace

void draw_shadow(FarPtr buffer, const Window* w) {
  const FrameTemplate* f = w->frame;
  if (f == nullptr || f->shadow_sides == 0 || !w->geometry->has_shadow) return;
  FrameSides s = frame_sides(w);
  const ViewGeometry* g = w->geometry;
  int x = g->x, y = g->y, vw = g->view_w, vh = g->view_h, b = s.b;
  int column = s.left ? x - b - 1 : x + vw + b;
  // Starting one row in shifts the strip away from the window. With y 5, vh 4, b 1 and s.top
  // unset, the frame covers rows 4-9, the strip rows 5-9, and the corner lands on row 10.
  for (int r = y - b - s.top + 1; r < y + vh + b - s.top; ++r) {
    shadow_cell(buffer, f, column, r, f->shadow_col_char);
  }
  int row = s.top ? y - b - 1 : y + vh + b;
  for (int c = x - b - s.left + 1; c < x + vw + b - s.left; ++c) {
    shadow_cell(buffer, f, c, row, f->shadow_row_char);
  }
  shadow_cell(buffer, f, column, row, f->shadow_corner_char);
}
