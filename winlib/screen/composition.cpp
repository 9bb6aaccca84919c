// Keeping the screen a true picture of the stack: overlap levels, showing and
// hiding, the whole-screen redraw and the repaint of one window.
#include <cstring>

#include "winlib/screen/windows_internal.h"

namespace {
int screen_cells() {
  return winlib_state.columns * winlib_state.rows;
}

// The level that window q, lying above, gives window p.
int windows_overlap(const Window* p, const Window* q) {
  // Level 0 means the extents are apart, 1 that q reaches only the part of p outside its view, and
  // 2 that it reaches the view itself. Below 2 the whole view can be copied straight to the
  // screen.
  if (!extent_rect(p).meets(extent_rect(q))) return 0;
  return extent_rect(q).meets(view_rect(p)) ? 2 : 1;
}

// Plain memory to plain memory, as memmove.
void copy_plain(FarPtr dst, FarPtr src, int cells) {
  // draw_view passes a negative count when a view starts beyond the right edge; cast to size_t, it
  // would become an enormous length.
  if (cells <= 0) return;
  std::uint8_t* d = pc_plain_ptr(dst, 2 * static_cast<std::size_t>(cells));
  std::uint8_t* s = pc_plain_ptr(src, 2 * static_cast<std::size_t>(cells));
  if (d != nullptr && s != nullptr) std::memmove(d, s, 2 * static_cast<std::size_t>(cells));
}

// The save-under buffer: the window's extent, row by row.
struct SaveArea {
  int left, top, width, height;
};
SaveArea save_area(const Window* w) {
  CellRect e = extent_rect(w);
  // Right and bottom are exclusive: an extent from column 3 to 13 is 10 cells wide.
  return SaveArea{e.left, e.top, e.right - e.left, e.bottom - e.top};
}

// Copies what lies under the window's extent from a buffer `columns` wide.
void save_under(Window* w, FarPtr source) {
  SaveArea a = save_area(w);
  // The buffer is made on the first save and reused afterwards, so it fits only the extent of that
  // moment. Code that changes the extent for good must free it, as reshape_done does.
  if (far_is_null(w->save_buffer)) {
    w->save_buffer = far_alloc(static_cast<std::uint16_t>(2 * a.width * a.height));
    if (far_is_null(w->save_buffer)) {
      // The buffer stays null here, and window_hide_on_screen then falls back to a full redraw.
      set_error(ERR_FAR_MEMORY);
      return;
    }
  }
  for (int r = 0; r < a.height; ++r) {
    // The buffer's rows are packed at the extent's width, while the source's rows are a whole
    // screen line apart.
    copy_plain(cell_address(w->save_buffer, 0, r, a.width),
               cell_address(source, a.left, a.top + r, winlib_state.columns), a.width);
  }
}

// Puts the saved area back on the screen and clears `visible`. Windows above
// keep their cells.
void restore_under(Window* w) {
  ViewGeometry* g = w->geometry;
  // Cleared before the check for suspended updates, so the window counts as hidden even when
  // nothing may be drawn.
  g->visible = 0;
  if (!winlib_state.updates_on) return;
  SaveArea a = save_area(w);
  // With no visible window above touching the extent, whole rows can go straight to the screen;
  // otherwise each cell has to be tested against the windows above.
  if (g->overlap == 0) {
    for (int r = 0; r < a.height; ++r) {
      hook_copy_cells(cell_address(winlib_state.screen, a.left, a.top + r, winlib_state.columns),
                      cell_address(w->save_buffer, 0, r, a.width),
                      static_cast<std::uint16_t>(a.width));
    }
    return;
  }
  for (int r = 0; r < a.height; ++r) {
    for (int c = 0; c < a.width; ++c) {
      Cell cell = buffer_cell(w->save_buffer, c, r, a.width);
      screen_put_clipped(w, a.left + c, a.top + r, cell_char(cell), cell_attr(cell), 1);
    }
  }
}

// The background of a whole-screen redraw.
void compose_background(FarPtr comp) {
  const StartupState& s = winlib_startup;
  int columns = winlib_state.columns, rows = winlib_state.rows;
  if (!far_is_null(s.saved_screen) && setting(SET_PLAIN_BACKGROUND) == 0) {
    // The saved screen has the initial size; what it does not cover gets
    // the plain background.
    int w = s.initial_columns < columns ? s.initial_columns : columns;
    int h = s.initial_rows < rows ? s.initial_rows : rows;
    // If the screen grew from 80x25 to 100x30, w is 80 and h is 25, so the fill comes first and
    // the saved part goes over it. If it shrank in both directions, the copy covers everything and
    // no fill is needed.
    if (w < columns || h < rows) {
      fill_cells(comp, screen_cells(), static_cast<std::uint8_t>(setting(SET_BACKGROUND_CHAR)),
                 static_cast<std::uint8_t>(setting(SET_BACKGROUND_ATTR)));
    }
    for (int r = 0; r < h; ++r) {
      copy_plain(cell_address(comp, 0, r, columns),
                 cell_address(s.saved_screen, 0, r, s.initial_columns), w);
    }
    return;
  }
  fill_cells(comp, screen_cells(), static_cast<std::uint8_t>(setting(SET_BACKGROUND_CHAR)),
             static_cast<std::uint8_t>(setting(SET_BACKGROUND_ATTR)));
}
}  // namespace

// Gives each window the highest level that a visible window above it causes. It must run after
// every change of visibility, position, size or stacking, since painting and the cursor choose
// their path by this level.
void overlap_recompute() {
  for (Window* p = winlib_state.bottom; p != nullptr; p = p->above) {
    int level = 0;
    // Level 2 is the highest there is, so the search stops once it is reached.
    for (const Window* q = p->above; q != nullptr && level < 2; q = q->above) {
      if (!q->geometry->visible) continue;
      int l = windows_overlap(p, q);
      if (l > level) level = l;
    }
    p->geometry->overlap = static_cast<std::uint8_t>(level);
  }
}

void draw_view(FarPtr buffer, const Window* w) {
  const ViewGeometry* g = w->geometry;
  int columns = winlib_state.columns, rows = winlib_state.rows;
  int width = g->view_w;
  // A view of width 20 at column 70 of an 80-column screen is cut to 10 cells; the loop condition
  // cuts the rows at the bottom in the same way.
  if (g->x + width > columns) width = columns - g->x;
  for (int r = 0; r < g->view_h && g->y + r < rows; ++r) {
    copy_plain(cell_address(buffer, g->x, g->y + r, columns),
               cell_address(w->content, g->origin_x, g->origin_y + r, g->content_w), width);
  }
}

void screen_write_cell(int column, int row, Cell cell) {
  FarPtr comp = winlib_startup.composition;
  int columns = winlib_state.columns;
  if (far_is_null(comp) || column < 0 || row < 0 || column >= columns || row >= winlib_state.rows) {
    return;
  }
  // The cell goes into the composition buffer first, because the hook copies from an address and
  // that buffer supplies it.
  buffer_put(comp, column, row, columns, cell);
  hook_copy_cells(cell_address(winlib_state.screen, column, row, columns),
                  cell_address(comp, column, row, columns), 1);
}

Cell screen_read_cell(int column, int row) {
  FarPtr comp = winlib_startup.composition;
  int columns = winlib_state.columns;
  if (far_is_null(comp) || column < 0 || row < 0 || column >= columns || row >= winlib_state.rows) {
    return 0;
  }
  // Reading also refreshes this cell of the composition buffer from the screen. Off the screen, or
  // without the buffer, the result is 0.
  hook_copy_cells(cell_address(comp, column, row, columns),
                  cell_address(winlib_state.screen, column, row, columns), 1);
  return buffer_cell(comp, column, row, columns);
}

void window_show_on_screen(Window* w) {
  ViewGeometry* g = w->geometry;
  if (g->visible) return;
  // Set before the recompute, which skips hidden windows; otherwise the windows below would not
  // learn that they are now covered.
  g->visible = 1;
  overlap_recompute();
  // Something above touches this window, so the stack is drawn again from the bottom up to keep
  // the upper windows on top.
  if (g->overlap != 0) {
    screen_redraw();
  } else if (winlib_state.updates_on) {
    // Drawn onto a copy of the screen, written back in one call: the driver
    // and the terminal then see only the cells that changed.
    FarPtr comp = winlib_startup.composition;
    std::uint16_t cells = static_cast<std::uint16_t>(screen_cells());
    hook_copy_cells(comp, winlib_state.screen, cells);
    // This has to precede the drawing, or the buffer would hold the window itself instead of what
    // lies beneath it.
    if (winlib_startup.save_under_on) save_under(w, comp);
    draw_view(comp, w);
    draw_border(comp, w);
    draw_shadow(comp, w);
    hook_copy_cells(winlib_state.screen, comp, cells);
  }
  cursor_update();
}

void window_hide_on_screen(Window* w) {
  ViewGeometry* g = w->geometry;
  if (!g->visible) return;
  if (winlib_startup.save_under_on && !far_is_null(w->save_buffer)) {
    restore_under(w);
  } else {
    // screen_redraw leaves out hidden windows, so the flag must fall before the call.
    g->visible = 0;
    screen_redraw();
  }
  // The windows below may now be uncovered. This comes after restore_under, which still works with
  // the level from before the hiding.
  overlap_recompute();
  cursor_update();
}

void screen_redraw() {
  // A redraw asked for while updates are off is dropped, not queued; set_screen_updates draws the
  // screen when they come back on.
  if (!winlib_state.updates_on || !winlib_startup.started) return;
  FarPtr comp = winlib_startup.composition;
  if (far_is_null(comp)) return;
  compose_background(comp);
  for (Window* w = winlib_state.bottom; w != nullptr; w = w->above) {
    if (!w->geometry->visible) continue;
    // At this point the buffer holds just the background and the visible windows below w, which is
    // exactly what hiding w has to bring back.
    if (winlib_startup.save_under_on) save_under(w, comp);
    draw_border(comp, w);
    draw_shadow(comp, w);
    draw_view(comp, w);
  }
  hook_copy_cells(winlib_state.screen, comp, static_cast<std::uint16_t>(screen_cells()));
}

void screen_redraw_plain() {
  std::uint8_t saved = winlib_startup.save_under_on;
  // The animation calls this with a view size that changes at every step. Saving then would write
  // an extent of one size into a buffer made for another, so saving is off for the duration of the
  // redraw.
  winlib_startup.save_under_on = 0;
  screen_redraw();
  winlib_startup.save_under_on = saved;
}

void window_repaint(Window* window) {
  if (!winlib_state.updates_on || !window_is_valid(window)) return;
  const ViewGeometry* g = window->geometry;
  if (!g->visible) return;
  int columns = winlib_state.columns;
  // Repaints the view alone, not the border or shadow. Below level 2 nothing visible lies over the
  // view, so its rows are copied whole.
  if (g->overlap < 2) {
    for (int r = 0; r < g->view_h; ++r) {
      hook_copy_cells(cell_address(winlib_state.screen, g->x, g->y + r, columns),
                      cell_address(window->content, g->origin_x, g->origin_y + r, g->content_w),
                      g->view_w);
    }
    return;
  }
  for (int r = 0; r < g->view_h; ++r) {
    for (int c = 0; c < g->view_w; ++c) {
      Cell cell = content_cell(window, g->origin_x + c, g->origin_y + r);
      screen_put_clipped(window, g->x + c, g->y + r, cell_char(cell), cell_attr(cell), 2);
    }
  }
}

int screen_updates_quiet(int flag) {
  int previous = winlib_state.updates_on;
  winlib_state.updates_on = flag != 0 ? 1 : 0;
  // The driver's suspend flag moves together with updates_on. Nothing is redrawn here; the caller
  // does that, and can use the returned old state to restore it.
  driver_state.suspend = flag != 0 ? 0 : OUTPUT_SUSPENDED;
  return previous;
}

int set_screen_updates(int flag) {
  int previous = winlib_state.updates_on;
  if (flag == 0) {
    screen_updates_quiet(0);
  } else if (!winlib_state.updates_on) {
    // Updates must be on before the redraw, which otherwise returns at once. If they were on
    // already, nothing is redrawn.
    screen_updates_quiet(1);
    screen_redraw();
    cursor_update();
  }
  return previous;
}
