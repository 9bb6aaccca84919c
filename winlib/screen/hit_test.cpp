// What covers a screen cell: the hit test with the shadow zones and gaps, the
// window at a point, and the one-cell write that respects the stack.
#include "winlib/screen/windows_internal.h"

Window* hit_test(int column, int row, Window* start, int* zone) {
  Window* remembered = nullptr;
  int remembered_zone = 0;
  for (Window* w = start; w != nullptr; w = w->above) {
    if (!w->geometry->visible) continue;
    int z = window_cell_zone(w, column, row);
    if (z < 0) continue;
    if (z == ZONE_COVERED) {
      if (zone != nullptr) *zone = ZONE_COVERED;
      return w;
    }
    if (remembered == nullptr) {
      remembered = w;
      remembered_zone = z;
    }
  }
  if (zone != nullptr) *zone = remembered != nullptr ? remembered_zone : 0;
  return remembered;
}

Window* window_at_point(int column, int row) {
  // A gap shows the window below it: the answer is then the last window hit
  // before the gap.
  Window* found = nullptr;
  for (Window* start = winlib_state.bottom; start != nullptr;) {
    int zone = 0;
    Window* hit = hit_test(column, row, start, &zone);
    if (hit == nullptr) break;
    if (zone != ZONE_GAP) found = hit;
    start = hit->above;
  }
  return found;
}

namespace {
// Stores a cell in a covering window's save-under buffer, at its place in that
// window's extent.
void save_under_cell(const Window* w, int column, int row, Cell cell) {
  if (far_is_null(w->save_buffer)) return;
  CellRect e = extent_rect(w);
  buffer_put(w->save_buffer, column - e.left, row - e.top, e.right - e.left, cell);
}

std::uint8_t shadow_colour(const Window* w, std::uint8_t attr) {
  const FrameTemplate* f = w->frame;
  if (f->shadow_mask == 0xFF) return f->shadow_attr;
  return static_cast<std::uint8_t>((attr & ~f->shadow_mask) | (f->shadow_attr & f->shadow_mask));
}
}  // namespace

void screen_put_clipped(Window* window, int column, int row, std::uint8_t ch, std::uint8_t attr,
                        int level) {
  if (window->geometry->overlap < level) {
    screen_write_cell(column, row, make_cell(ch, attr));
    return;
  }
  // Every window above has its say, bottom to top, as a redraw would paint
  // them: a window cell hides the cell, a shadow recolours it, a gap lets it
  // through.
  Cell cell = make_cell(ch, attr);
  bool save_under_on = winlib_startup.save_under_on != 0;
  for (Window* w = window->above; w != nullptr; w = w->above) {
    if (!w->geometry->visible) continue;
    int zone = window_cell_zone(w, column, row);
    if (zone < 0) continue;
    if (save_under_on) save_under_cell(w, column, row, cell);
    if (zone == ZONE_COVERED) return;
    if (zone == ZONE_GAP) continue;
    cell = make_cell(cell_char(cell), shadow_colour(w, cell_attr(cell)));
  }
  screen_write_cell(column, row, cell);
}
