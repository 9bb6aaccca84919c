// What the window files share among themselves: cell access to far buffers,
// the stack links, window extents and zones, the event and cursor helpers,
// and the composition steps.
#pragma once

#include <cstdint>

#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

// ---------------------------------------------------------------------------
// Cells of plain far buffers (contents, composition, save-under buffers).

inline Cell buffer_cell(FarPtr buffer, int x, int y, int width) {
  const std::uint8_t* p = pc_plain_ptr(cell_address(buffer, x, y, width), 2);
  return p != nullptr ? static_cast<Cell>(p[0] | (p[1] << 8)) : 0;
}
inline void buffer_put(FarPtr buffer, int x, int y, int width, Cell cell) {
  std::uint8_t* p = pc_plain_ptr(cell_address(buffer, x, y, width), 2);
  if (p == nullptr) return;
  p[0] = static_cast<std::uint8_t>(cell & 0xFF);
  p[1] = static_cast<std::uint8_t>(cell >> 8);
}
inline std::uint8_t cell_char(Cell cell) {
  return static_cast<std::uint8_t>(cell & 0xFF);
}
inline std::uint8_t cell_attr(Cell cell) {
  return static_cast<std::uint8_t>(cell >> 8);
}

inline Cell content_cell(const Window* w, int x, int y) {
  return buffer_cell(w->content, x, y, w->geometry->content_w);
}
inline void content_put(const Window* w, int x, int y, Cell cell) {
  buffer_put(w->content, x, y, w->geometry->content_w, cell);
}

// One screen cell, written through hook slot 9. The composition buffer, which
// holds nothing between redraws, stages the cell at the same place.
void screen_write_cell(int column, int row, Cell cell);
// One screen cell read back through hook slot 9.
Cell screen_read_cell(int column, int row);

// ---------------------------------------------------------------------------
// Checks and events.

// Stores the operation number and checks the handle (code 8 when invalid).
bool window_check(int op, const Window* w);
// Hook slot 2.
inline int send_event(Window* w, int op, int phase, int a = 0, int b = 0, int c = 0, int d = 0) {
  return hook_change(w, op, phase, a, b, c, d);
}
// Hook slot 1.
inline void notify_cursor(Window* w, int what) {
  hook_notify(w, what);
}

// Hides the mouse pointer once around bulk drawing into a visible window.
class PointerBracket {
 public:
  explicit PointerBracket(const Window* w);
  ~PointerBracket();
  PointerBracket(const PointerBracket&) = delete;
  PointerBracket& operator=(const PointerBracket&) = delete;

 private:
  bool active_ = false;
  std::uint16_t saved_pointer_on_ = 0;
};

// ---------------------------------------------------------------------------
// The stack.
void stack_unlink(Window* w);
void stack_put_top(Window* w);
void stack_put_bottom(Window* w);
// Hides, unlinks and releases a window; shuts the library down when the stack
// is empty afterwards.
void window_destroy(Window* w);
// Releases a window's records and buffers (the window is unlinked first).
void window_release(Window* w);

// ---------------------------------------------------------------------------
// Rectangles of a window on the screen. Right and bottom are exclusive.
struct CellRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool contains(int column, int row) const {
    return column >= left && column < right && row >= top && row < bottom;
  }
  bool meets(const CellRect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};
struct FrameSides {
  int b = 0;     // 1 with a border
  int s = 0;     // 1 with a shadow
  int top = 0;   // shadow above
  int left = 0;  // shadow on the left
};
FrameSides frame_sides(const Window* w);
CellRect view_rect(const Window* w);
CellRect bordered_rect(const Window* w);  // the view and its border
CellRect extent_rect(const Window* w);    // with the shadow's row and column
// The zone of a screen cell in one window: -1 outside its extent, else as
// hit_test gives it (ZONE_COVERED for the view, the border and shadow parts
// drawn with their own character).
int window_cell_zone(const Window* w, int column, int row);

// ---------------------------------------------------------------------------
// Composition.
void overlap_recompute();
void window_show_on_screen(Window* w);  // does nothing when visible already
void window_hide_on_screen(Window* w);  // does nothing when hidden already
void screen_redraw_plain();             // a redraw without saving under windows
// Drawing into a cell buffer `columns` wide (the composition buffer).
void draw_border(FarPtr buffer, const Window* w);
void draw_shadow(FarPtr buffer, const Window* w);
void draw_view(FarPtr buffer, const Window* w);
// Sets updates_on and the driver's suspend field, nothing else; returns the
// previous value.
int screen_updates_quiet(int flag);

// ---------------------------------------------------------------------------
// Cursor primitives.
void cursor_hide();
void cursor_show(const Window* w);
void cursor_place(int column, int row);
// The view follows the cursor; true when the origin changed.
bool view_follow_cursor(Window* w);
// After a cursor move: the view follows (setting 37), a moved view is
// repainted and reported (op 8), the hardware cursor is updated.
void cursor_move_finish(Window* w);

// Checks an inclusive rectangle of content cells: code 21 when it leaves the
// content, then `order_code` when its corners are out of order.
bool content_rect_ok(const Window* w, int x1, int y1, int x2, int y2, int order_code);

// Teletype output of a string inside the pointer bracket, without the cursor
// update; returns its length.
int teletype_text(Window* w, const char* text);
// Teletype: one character step.
void teletype_step(Window* w, int ch);
// Scrolls the content up one row, blanking the last row.
void content_scroll_up(Window* w);

// Takes a child out of its parent's child list; false when it is not there.
bool window_unlink_child(Window* child);

// In the BIOS display mode the driver leaves the hardware cursor where its
// last write began: output that reached the screen puts it back.
inline void cursor_after_output() {
  if (driver_state.mode == MODE_BIOS && winlib_state.cursor_shown) cursor_update();
}

// Shuts the library down when its last window is gone. A suspension of
// screen output ends with it, so that the screen found at start-up is put
// back and the next start draws again.
inline void library_shutdown() {
  if (!winlib_state.updates_on) screen_updates_quiet(1);
  winlib_shutdown();
}
