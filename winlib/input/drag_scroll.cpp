// Hook slot 7's mouse value: while a selection drag goes on outside a
// window's view, the view scrolls toward the pointer one line at a time.
#include "winlib/input/events_internal.h"

int drag_scroll(InputEvent* event) {
  Window* window = event != nullptr ? event->window : nullptr;
  if (window == nullptr || !window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  std::uint32_t last_step = event->time;
  for (;;) {
    if (!window_is_valid(window)) return 0;
    const ViewGeometry* g = window->geometry;
    std::int16_t x = 0, y = 0;
    const std::uint16_t buttons = mou_read(x, y);
    const int column = pointer_column(x);
    const int row = pointer_row(y);
    const std::uint32_t now = clock_ms();
    if (now < last_step) last_step = now;  // midnight
    if (now - last_step > static_cast<std::uint32_t>(setting(SET_BAR_REPEAT_MS))) {
      last_step = now;
      if (row < g->y && g->origin_y > 0) {
        window_scroll_view(window, SCROLL_UP, 1);
      } else if (row >= g->y + g->view_h && g->origin_y < g->content_h - g->view_h) {
        window_scroll_view(window, SCROLL_DOWN, 1);
      }
      if (column < g->x && g->origin_x > 0) {
        window_scroll_view(window, SCROLL_LEFT, 1);
      } else if (column >= g->x + g->view_w && g->origin_x < g->content_w - g->view_w) {
        window_scroll_view(window, SCROLL_RIGHT, 1);
      }
    }
    const bool outside =
        column < g->x || column >= g->x + g->view_w || row < g->y || row >= g->y + g->view_h;
    // With no button held the drag is over, even when the event said so
    // (the button came up between the poll and the queueing).
    if (buttons == 0 || buttons != event->buttons || !outside) return 0;
  }
}
