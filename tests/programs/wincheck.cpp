// wincheck: a check of the window library in a real terminal. A background
// window over the whole screen carries a double-line joined box and a joined
// single line on row 2; window "One" (single border, shadow, "first window")
// and window "Two" (double box, shadow, ten numbered lines written by
// teletype output, so that its content scrolls) lie over it. Tab raises the
// window below the top one, the arrow keys move the top window by one cell,
// and Esc twice ends the program.
#include <cstdio>

#include "host/pc/pc.h"
#include "host/term/term.h"
#include "tests/programs/program_start.h"
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

namespace {

constexpr std::uint16_t KEY_TAB = 0x0009;

Window* open_background() {
  winlib_set(SET_BORDER_STYLE, -1);
  winlib_set(SET_SHADOW, 0);
  winlib_set(SET_WINDOW_ATTR, 0x1F);
  Window* w = window_open(0, 0, 80, 25);
  if (w == nullptr) return nullptr;
  window_draw_joined_box(w, BOX_DOUBLE, 0, 0, 79, 24);
  window_draw_joined_hline(w, BOX_SINGLE, 0, 79, 2);
  window_put_string(w, 2, 1, "KELDAR window check");
  return w;
}

FrameTemplate frame_of(std::uint16_t style, const char* title) {
  FrameTemplate f;
  f.style = style;
  f.border_attr = 0x1E;
  f.top_title = title;
  f.top_title_attr = 0x1F;
  f.shadow_sides = SHADOW_BELOW_RIGHT;
  f.shadow_attr = 0x08;
  return f;
}

Window* open_one() {
  FrameTemplate f = frame_of(BOX_SINGLE, " One ");
  Window* w = window_create(5, 4, 30, 8, 30, 8, &f, 0x70, 1, 1);
  if (w != nullptr) window_put_string(w, 0, 0, "first window");
  return w;
}

Window* open_two() {
  winlib_set(SET_SCROLL, 1);
  FrameTemplate f = frame_of(0x0F00, " Two ");
  Window* w = window_create(25, 8, 30, 8, 30, 8, &f, 0x30, 1, 1);
  if (w == nullptr) return nullptr;
  for (int i = 1; i <= 10; ++i) window_printf(w, i == 1 ? "Line %d" : "\nLine %d", i);
  return w;
}

void move_top(int dx, int dy) {
  Window* top = winlib_state.top;
  // A move that would leave the screen is refused; the window stays.
  window_move(top, window_get_info(top, 17) + dx, window_get_info(top, 18) + dy);
}

}  // namespace

int main() {
  reset_real_time_pc();
  if (!start_terminal("wincheck")) return 1;
  Window* background = open_background();
  if (background == nullptr || open_one() == nullptr || open_two() == nullptr) {
    window_close_all();
    term_stop();
    std::fprintf(stderr, "wincheck: the windows cannot be opened\n");
    return 1;
  }
  int escapes = 0;
  while (escapes < 2) {
    int key = key_read();
    escapes = key == KEY_ESC ? escapes + 1 : 0;
    switch (key) {
      case KEY_TAB: {
        Window* below = window_below(winlib_state.top);
        if (below != nullptr && below != background) window_raise(below);
        break;
      }
      case KEY_UP:
        move_top(0, -1);
        break;
      case KEY_DOWN:
        move_top(0, 1);
        break;
      case KEY_LEFT:
        move_top(-1, 0);
        break;
      case KEY_RIGHT:
        move_top(1, 0);
        break;
      default:
        break;
    }
  }
  window_close_all();
  term_stop();
  return 0;
}
