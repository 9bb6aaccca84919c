// Animated show and hide: the window grows from an edge, a corner or its
// centre, or shrinks back.
#include "winlib/screen/windows_internal.h"

namespace {
constexpr int LAST_STYLE = 10;

// Flags p, q, r, s of each style: anchored at the right, anchored at the
// bottom, starting at full width, starting at full height.
struct ExplodeStyle {
  bool right, bottom, full_width, full_height;
};
constexpr ExplodeStyle STYLES[LAST_STYLE + 1] = {
    {false, false, false, false}, {false, false, true, false}, {true, false, false, false},
    {true, false, false, true},   {true, true, false, false},  {true, true, true, false},
    {false, true, false, false},  {false, true, false, true},  {true, true, false, false},
    {true, false, false, true},   {false, true, true, false},
};

// The whole animation takes at most this long, whatever the window's size
// and the delay asked for: the steps share the time.
constexpr std::uint32_t LONGEST_ANIMATION_MS = 250;

// Waits for the next step by reading the clock, which lets the front end
// sleep and show the step just drawn (also with keys waiting, which end a
// console-status poll at once); a clock that does not move cannot hold it
// forever.
void wait_until(std::uint32_t deadline) {
  for (int reads = 0; reads < 1000 && clock_ms() < deadline; ++reads) {
  }
}

// One frame drawn straight onto the current screen.
void draw_frame_on_screen(Window* w) {
  if (!winlib_state.updates_on) return;
  FarPtr comp = winlib_startup.composition;
  std::uint16_t cells = static_cast<std::uint16_t>(winlib_state.columns * winlib_state.rows);
  hook_copy_cells(comp, winlib_state.screen, cells);
  draw_border(comp, w);
  draw_shadow(comp, w);
  hook_copy_cells(winlib_state.screen, comp, cells);
  window_repaint(w);
}

int animate(Window* window, int style, int delay, int direction) {
  if (!window_check(OP_WINDOW_EXPLODE, window)) return -1;
  if (style < 0 || style > LAST_STYLE) {
    set_error(ERR_ANIMATION_STYLE);
    return -1;
  }
  bool exploding = direction > 0;
  int op = exploding ? WEV_SHOW : WEV_HIDE;
  if (send_event(window, op, WEV_BEFORE) != 0) return -1;
  bool owns_cursor = winlib_state.cursor_window == window;
  if (owns_cursor) cursor_hide();

  ViewGeometry* g = window->geometry;
  const int X = g->x, Y = g->y, W = g->view_w, H = g->view_h, OX = g->origin_x, OY = g->origin_y;
  if (g->visible && exploding) {
    g->visible = 0;
    screen_redraw_plain();
    g->visible = 1;
  } else {
    g->visible = 1;
    overlap_recompute();
  }

  const ExplodeStyle& s = STYLES[style];
  bool centred = style >= 8;
  int fx = s.right ? W : 0, fy = s.bottom ? H : 0;
  int ex = s.full_width ? W - 1 : 0, ey = s.full_height ? H - 1 : 0;
  if (centred) {
    fx = (fx + 1) / 2;
    fy = (fy + 1) / 2;
  }
  int steps, rate_x, rate_y;
  if (H > W) {
    steps = H;
    rate_y = 100;
    rate_x = 100 * W / H;
  } else {
    steps = W;
    rate_x = 100;
    rate_y = 100 * H / W;
  }
  if (!exploding) {
    if (ex == W - 1) {
      rate_x = 0;
    } else {
      ex = W - 1;
    }
    if (ey == H - 1) {
      rate_y = 0;
    } else {
      ey = H - 1;
    }
  }

  std::uint32_t total = static_cast<std::uint32_t>(delay) * static_cast<std::uint32_t>(steps);
  if (total > LONGEST_ANIMATION_MS) total = LONGEST_ANIMATION_MS;
  const std::uint32_t start = clock_ms();
  int acc_x = 0, acc_y = 0;
  for (int i = 0; i < steps; ++i) {
    int vw = ex + 1 < W ? ex + 1 : W, vh = ey + 1 < H ? ey + 1 : H;
    if (vw < 1) vw = 1;
    if (vh < 1) vh = 1;
    g->view_w = static_cast<std::uint16_t>(vw);
    g->view_h = static_cast<std::uint16_t>(vh);
    int pw = centred ? (vw + 1) / 2 : vw, ph = centred ? (vh + 1) / 2 : vh;
    g->x = static_cast<std::uint16_t>(fx > pw ? X + fx - pw : X);
    g->y = static_cast<std::uint16_t>(fy > ph ? Y + fy - ph : Y);
    // The content stands still while the frame moves over it.
    g->origin_x = static_cast<std::uint16_t>(OX + g->x - X);
    g->origin_y = static_cast<std::uint16_t>(OY + g->y - Y);
    if (!exploding || g->overlap != 0) {
      screen_redraw_plain();
    } else {
      draw_frame_on_screen(window);
    }
    acc_x += rate_x;
    if (acc_x > 100) {
      ex += direction;
      acc_x -= 100;
    }
    acc_y += rate_y;
    if (acc_y > 100) {
      ey += direction;
      acc_y -= 100;
    }
    if (delay > 0) wait_until(start + total * static_cast<std::uint32_t>(i + 1) / steps);
  }

  g->x = static_cast<std::uint16_t>(X);
  g->y = static_cast<std::uint16_t>(Y);
  g->view_w = static_cast<std::uint16_t>(W);
  g->view_h = static_cast<std::uint16_t>(H);
  g->origin_x = static_cast<std::uint16_t>(OX);
  g->origin_y = static_cast<std::uint16_t>(OY);

  if (exploding) {
    g->visible = 0;
    window_show_on_screen(window);
    if (!far_is_null(window->save_buffer)) screen_redraw();
    send_event(window, WEV_SHOW, WEV_AFTER);
    if (owns_cursor) cursor_update();
  } else {
    if (!far_is_null(window->save_buffer)) {
      g->visible = 0;
      screen_redraw();
    }
    window_hide_on_screen(window);
    overlap_recompute();
    cursor_update();
    send_event(window, WEV_HIDE, WEV_AFTER);
  }
  return 0;
}
}  // namespace

int window_explode(Window* window, int style, int delay_ms) {
  return animate(window, style, delay_ms, +1);
}

int window_implode(Window* window, int style, int delay_ms) {
  return animate(window, style, delay_ms, -1);
}
