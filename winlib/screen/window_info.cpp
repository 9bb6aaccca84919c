// Reading a window's geometry and flags by selector.
#include "winlib/screen/windows_internal.h"

// Maps a selector number to one field of the window's geometry and returns it as an int. An
// invalid handle gives -1 with the error set by window_check; a selector without a case, such as
// 10, also gives -1 but sets no error here.
int window_get_info(Window* window, int selector) {
  if (!window_check(OP_WINDOW_GET_INFO, window)) return -1;
  const ViewGeometry* g = window->geometry;
  switch (selector) {
    case 0:
      return g->origin_x;
    case 1:
      return g->origin_y;
    case 2:
      return g->view_w;
    case 3:
      return g->view_h;
    case 4:
      return g->content_w;
    case 5:
      return g->content_h;
    case 6:
      return g->cursor_x;
    case 7:
      return g->cursor_y;
    case 8:
      return g->has_border;
    case 9:
      return g->overlap;
    case 16:
      return g->visible;
    case 17:
      return g->x;
    case 18:
      return g->y;
    case 19:
      return g->attr;
    case 20:
      return g->has_shadow;
    case 21:
      return g->spare;
    case 22:
      return g->scroll_at_bottom;
    default:
      return -1;
  }
}
