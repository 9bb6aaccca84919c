// scrollcheck: a check of scroll bars in a real terminal. A bordered window at
// column 10, row 5 shows a view of 40 x 10 cells over a content of 40 x 100
// whose row n holds "row n", with a vertical scroll bar and the mouse on. Up,
// Down, PgUp, PgDn, Home and End scroll the view; the mouse works the bar.
// Row 24 shows "top N thumb M" (the first content row in view and the
// thumb's cell along the bar). Esc twice ends it with the terminal restored.
#include <cstdio>
#include <string>

#include "host/pc/pc.h"
#include "host/term/term.h"
#include "tests/programs/program_start.h"
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

namespace {

constexpr int CONTENT_ROWS = 100;

bool quit = false;
void on_ctrl_c(int) {
  quit = true;
}

// Scrolls the view by n rows (negative: up), stopping at the ends.
void scroll_by(Window* w, int n) {
  const ViewGeometry* g = w->geometry;
  const int top = g->origin_y;
  const int last = g->content_h - g->view_h;
  int target = top + n;
  if (target < 0) target = 0;
  if (target > last) target = last;
  if (target > top) window_scroll_view(w, SCROLL_DOWN, target - top);
  if (target < top) window_scroll_view(w, SCROLL_UP, top - target);
}

Window* status_window = nullptr;
Window* view_window = nullptr;
Window* bar_window = nullptr;
int shown_top = -1, shown_thumb = -1;

void show_status(Window* status, Window* view, Window* bar) {
  if (view->geometry->origin_y == shown_top && bar->geometry->cursor_y == shown_thumb) return;
  shown_top = view->geometry->origin_y;
  shown_thumb = bar->geometry->cursor_y;
  char text[81];
  std::snprintf(text, sizeof text, "top %d thumb %d", view->geometry->origin_y,
                bar->geometry->cursor_y);
  window_fill_chars(status, 0, 0, 79, 0, ' ');
  window_put_string(status, 0, 0, text);
}

// The mouse procedure of the bar runs inside next_event: the status follows
// from the idle hook, which runs on every empty poll.
void idle_status(std::uint32_t, std::uint32_t) {
  show_status(status_window, view_window, bar_window);
}

}  // namespace

int main() {
  reset_real_time_pc();
  if (!start_terminal("scrollcheck")) return 1;

  FrameTemplate frame;
  frame.style = BOX_SINGLE;
  frame.border_attr = 0x1F;
  Window* view = window_create(10, 5, 40, 10, 40, CONTENT_ROWS, &frame, 0x17, 1, 0);
  Window* status = window_create(0, 24, 80, 1, 80, 1, nullptr, 0x07, 1, 1);
  if (view == nullptr || status == nullptr) {
    term_stop();
    std::fprintf(stderr, "scrollcheck: cannot open the windows\n");
    return 1;
  }
  for (int row = 0; row < CONTENT_ROWS; ++row) {
    window_put_string(view, 0, row, ("row " + std::to_string(row)).c_str());
  }
  window_show(view);
  Window* bar = scrollbar_create(view, 1, nullptr);
  if (bar == nullptr) {
    window_close_all();
    term_stop();
    std::fprintf(stderr, "Can't create scrollbar\n");
    return 1;
  }
  mouse_init();
  hotkey_add(KEY_CTRL_C, on_ctrl_c, nullptr);
  status_window = status;
  view_window = view;
  bar_window = bar;
  show_status(status, view, bar);
  set_idle_hook(idle_status);

  int escapes = 0;
  InputEvent event;
  while (escapes < 2 && !quit) {
    const int code = next_event(&event);
    const int page = view->geometry->view_h;
    switch (code) {
      case KEY_UP:
        scroll_by(view, -1);
        break;
      case KEY_DOWN:
        scroll_by(view, 1);
        break;
      case KEY_PGUP:
        scroll_by(view, -page);
        break;
      case KEY_PGDN:
        scroll_by(view, page);
        break;
      case KEY_HOME:
        scroll_by(view, -CONTENT_ROWS);
        break;
      case KEY_END:
        scroll_by(view, CONTENT_ROWS);
        break;
      default:
        break;
    }
    escapes = code == KEY_ESC ? escapes + 1 : 0;
    show_status(status, view, bar);
  }
  mouse_shutdown();
  window_close_all();
  term_stop();
  return 0;
}
