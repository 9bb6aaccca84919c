// Where a window lies on the screen: its view, border and shadow, and the
// zone of a screen cell within it.
#include "winlib/screen/windows_internal.h"

FrameSides frame_sides(const Window* w) {
  FrameSides s;
  s.b = w->geometry->has_border ? 1 : 0;
  s.s = w->geometry->has_shadow && w->frame != nullptr ? 1 : 0;
  if (s.s) {
    s.top = w->frame->shadow_sides & SHADOW_ABOVE ? 1 : 0;
    s.left = w->frame->shadow_sides & SHADOW_LEFT ? 1 : 0;
  }
  return s;
}

CellRect view_rect(const Window* w) {
  const ViewGeometry* g = w->geometry;
  return CellRect{g->x, g->y, g->x + g->view_w, g->y + g->view_h};
}

CellRect bordered_rect(const Window* w) {
  CellRect r = view_rect(w);
  int b = w->geometry->has_border ? 1 : 0;
  return CellRect{r.left - b, r.top - b, r.right + b, r.bottom + b};
}

CellRect extent_rect(const Window* w) {
  CellRect r = bordered_rect(w);
  FrameSides s = frame_sides(w);
  if (s.s) {
    if (s.left) {
      r.left -= 1;
    } else {
      r.right += 1;
    }
    if (s.top) {
      r.top -= 1;
    } else {
      r.bottom += 1;
    }
  }
  return r;
}

int window_cell_zone(const Window* w, int column, int row) {
  CellRect extent = extent_rect(w);
  if (!extent.contains(column, row)) return -1;
  CellRect bordered = bordered_rect(w);
  if (bordered.contains(column, row)) return ZONE_COVERED;
  // The rest of the extent is the shadow's column and row.
  FrameSides s = frame_sides(w);
  const FrameTemplate* f = w->frame;
  int shadow_column = s.left ? bordered.left - 1 : bordered.right;
  int shadow_row = s.top ? bordered.top - 1 : bordered.bottom;
  // The gaps: the far ends of the column and the row, beside the border's
  // corners, where the offset shadow leaves the cell underneath alone.
  int gap_row = s.top ? bordered.bottom - 1 : bordered.top;
  int gap_column = s.left ? bordered.right - 1 : bordered.left;
  if (column == shadow_column && row == shadow_row) {
    return f->shadow_corner_char != 0 ? ZONE_COVERED : ZONE_SHADOW_CORNER + f->shadow_attr;
  }
  if (column == shadow_column) {
    if (row == gap_row) return ZONE_GAP;
    return f->shadow_col_char != 0 ? ZONE_COVERED : ZONE_SHADOW_COLUMN + f->shadow_attr;
  }
  if (row == shadow_row) {
    if (column == gap_column) return ZONE_GAP;
    return f->shadow_row_char != 0 ? ZONE_COVERED : ZONE_SHADOW_ROW + f->shadow_attr;
  }
  return -1;
}
