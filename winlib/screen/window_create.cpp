// Creating windows: the screen fit, window_create and window_open.
#include <cstring>

#include "winlib/screen/windows_internal.h"

// Builds a window record and links it on top of the stack. window_open gathers the settings into a
// frame and passes it to window_create, which starts the library if needed, tests the placement
// with geometry_fits, then makes the record, the content and its own copy of the frame. Failures
// go through create_failed, which releases what exists and shuts the library down when the stack
// is empty. x and y name the view's corner, so border and shadow must fit on the screen outside
// it.
int geometry_fits(const FrameTemplate* frame, int x, int y, int width, int height) {
  int b = frame != nullptr && frame->style != BORDER_NONE ? 1 : 0;
  int columns = winlib_state.columns;
  int rows = winlib_state.rows;
  if (x < b || y < b) return 0;
  // On 80 columns with a border, x = 1 and width = 78 just fit: 1 + 78 + 1 = 80.
  if (x + width + b > columns || y + height + b > rows) return 0;
  if (frame != nullptr && frame->shadow_sides != 0) {
    int top = frame->shadow_sides & SHADOW_ABOVE ? 1 : 0;
    int left = frame->shadow_sides & SHADOW_LEFT ? 1 : 0;
    if (x - b < left || y - b < top) return 0;
    // The shadow needs one column and one row beyond the border, on the right or below unless its
    // bit puts it left or above. With a border and a right-hand shadow on 80 columns, x = 1 leaves
    // a width of at most 77.
    if (x + width + b + (1 - left) > columns || y + height + b + (1 - top) > rows) return 0;
  }
  return 1;
}

namespace {
// The largest content whose byte size fits a 16-bit allocation.
constexpr long MAX_CONTENT_CELLS = 32767;

// A copy of a title on the near heap, or nullptr (with *failed set when the
// memory ran out).
const char* copy_title(const char* title, bool* failed) {
  if (title == nullptr) return nullptr;
  std::size_t size = std::strlen(title) + 1;
  // The size charged includes the terminator, matching the strlen + 1 that release_title gives
  // back.
  if (!pc_near_alloc(size)) {
    *failed = true;
    return nullptr;
  }
  char* copy = new char[size];
  std::memcpy(copy, title, size);
  return copy;
}

void set_cursor_shape_for_display(ViewGeometry* g) {
  if (winlib_startup.current_bios_mode == 7) {
    g->cursor_start = 11;
    g->cursor_end = 12;
  } else if (winlib_state.graphics != 0 && winlib_state.font != nullptr) {
    // The cursor takes the last two lines of the font's cell: a height of 16 gives 14 and 15.
    g->cursor_start = static_cast<std::uint8_t>(winlib_state.font->cell_height - 2);
    g->cursor_end = static_cast<std::uint8_t>(winlib_state.font->cell_height - 1);
  } else {
    g->cursor_start = 6;
    g->cursor_end = 7;
  }
}
// Releases what a failed creation made. The library was started for this
// window: with no window in the stack it shuts down again, so the screen is
// as the program found it.
Window* create_failed(Window* w, int code) {
  // The window is not in the stack yet; stack_unlink copes because both links are null and neither
  // stack end points to it.
  if (w != nullptr) window_release(w);
  set_error(code);
  if (winlib_state.bottom == nullptr && winlib_startup.started) library_shutdown();
  return nullptr;
}
}  // namespace

Window* window_create(int x, int y, int view_w, int view_h, int content_w, int content_h,
                      const FrameTemplate* frame, int attr, int keep_cursor, int show_now) {
  // Must come first, since geometry_fits reads the screen size from winlib_state.
  if (!winlib_startup.started) winlib_start();
  if (!geometry_fits(frame, x, y, view_w, view_h)) return create_failed(nullptr, ERR_OFF_SCREEN);
  if (view_w <= 0 || view_h <= 0 || content_w <= 0 || content_h <= 0) {
    return create_failed(nullptr, ERR_SIZE);
  }
  // A content smaller than the view would show cells that do not exist.
  if (content_w < view_w || content_h < view_h) return create_failed(nullptr, ERR_VIEW_TOO_LARGE);
  // At the limit, 2 * 32767 = 65534 bytes still fit the 16-bit size given to far_alloc; 32768
  // cells would wrap to 0.
  if (long{content_w} * content_h > MAX_CONTENT_CELLS) {
    return create_failed(nullptr, ERR_CONTENT_TOO_LARGE);
  }

  if (!pc_near_alloc(sizeof(Window))) return create_failed(nullptr, ERR_NEAR_MEMORY);
  if (!pc_near_alloc(sizeof(ViewGeometry))) {
    // No record exists yet for window_release to account for, so the first charge is returned by
    // hand.
    pc_near_free(sizeof(Window));
    return create_failed(nullptr, ERR_NEAR_MEMORY);
  }
  Window* w = new Window{};
  ViewGeometry* g = new ViewGeometry{};
  w->geometry = g;
  g->x = static_cast<std::uint16_t>(x & 0xFF);
  g->y = static_cast<std::uint16_t>(y & 0xFF);
  g->view_w = static_cast<std::uint16_t>(view_w);
  g->view_h = static_cast<std::uint16_t>(view_h);
  g->content_w = static_cast<std::uint16_t>(content_w);
  g->content_h = static_cast<std::uint16_t>(content_h);
  g->attr = static_cast<std::uint8_t>(attr);
  g->scroll_at_bottom = setting(SET_SCROLL) != 0 ? 1 : 0;
  set_cursor_shape_for_display(g);
  if (frame != nullptr) {
    g->has_border = frame->style != BORDER_NONE ? 1 : 0;
    g->has_shadow = frame->shadow_sides != 0 ? 1 : 0;
  }

  int cells = content_w * content_h;
  w->content = far_alloc(static_cast<std::uint16_t>(2 * cells));
  if (far_is_null(w->content)) return create_failed(w, ERR_FAR_MEMORY);
  fill_cells(w->content, cells, static_cast<std::uint8_t>(setting(SET_FILL_CHAR)),
             static_cast<std::uint8_t>(attr));

  if (frame != nullptr) {
    if (!pc_near_alloc(sizeof(FrameTemplate))) return create_failed(w, ERR_NEAR_MEMORY);
    // The struct copy still holds the caller's title pointers. Each must become an own copy or
    // nullptr, because window_release deletes the titles it finds.
    w->frame = new FrameTemplate(*frame);
    w->frame->top_title = w->frame->bottom_title = nullptr;
    w->frame->left_title = w->frame->right_title = nullptr;
    bool failed = false;
    w->frame->top_title = copy_title(frame->top_title, &failed);
    w->frame->bottom_title = copy_title(frame->bottom_title, &failed);
    w->frame->left_title = copy_title(frame->left_title, &failed);
    w->frame->right_title = copy_title(frame->right_title, &failed);
    // Testing once after all four is enough: a title that failed is nullptr, which release_title
    // skips.
    if (failed) return create_failed(w, ERR_NEAR_MEMORY);
  }

  // Linked only after the last failure path, so a first window that fails leaves the stack empty
  // and create_failed can shut down.
  stack_put_top(w);
  if (show_now != 0) window_show_on_screen(w);
  if (keep_cursor == 0) cursor_hide();
  return w;
}

Window* window_open(int x, int y, int width, int height) {
  begin_operation(OP_WINDOW_OPEN);
  FrameTemplate frame;
  // Only a border style of -1 together with no shadow gives a window without a frame.
  bool with_frame = setting(SET_BORDER_STYLE) != -1 || setting(SET_SHADOW) != 0;
  if (with_frame) {
    frame.style = static_cast<std::uint16_t>(setting(SET_BORDER_STYLE));
    frame.border_attr = static_cast<std::uint8_t>(setting(SET_BORDER_ATTR));
    frame.top_title_attr = static_cast<std::uint8_t>(setting(SET_TOP_TITLE_ATTR));
    frame.bottom_title_attr = static_cast<std::uint8_t>(setting(SET_BOTTOM_TITLE_ATTR));
    frame.left_title_attr = static_cast<std::uint8_t>(setting(SET_LEFT_TITLE_ATTR));
    frame.right_title_attr = static_cast<std::uint8_t>(setting(SET_RIGHT_TITLE_ATTR));
    frame.top_align = static_cast<std::uint8_t>(setting(SET_TOP_TITLE_ALIGN));
    frame.bottom_align = static_cast<std::uint8_t>(setting(SET_BOTTOM_TITLE_ALIGN));
    frame.left_align = static_cast<std::uint8_t>(setting(SET_LEFT_TITLE_ALIGN));
    frame.right_align = static_cast<std::uint8_t>(setting(SET_RIGHT_TITLE_ALIGN));
    // Any nonzero value draws a shadow; bits 0 and 1 choose its sides.
    int shadow = setting(SET_SHADOW);
    // A setting of 0x100 is nonzero but its low byte is 0, so it becomes SHADOW_BELOW_RIGHT
    // instead of losing the shadow.
    frame.shadow_sides = static_cast<std::uint8_t>(shadow == 0            ? 0
                                                   : (shadow & 0xFF) != 0 ? shadow & 0xFF
                                                                          : SHADOW_BELOW_RIGHT);
    frame.shadow_attr = static_cast<std::uint8_t>(setting(SET_SHADOW_ATTR));
  }
  // View and content get the same size. The frame is a local, which works because window_create
  // copies it.
  return window_create(x, y, width, height, width, height, with_frame ? &frame : nullptr,
                       setting(SET_WINDOW_ATTR), 1, setting(SET_SHOW_NOW));
}
