// The window stack: handle checks, links, raise, lower, hide and show.
#include "winlib/screen/windows_internal.h"

int window_is_valid(const Window* handle) {
  if (handle == nullptr) return 0;
  for (const Window* w = winlib_state.bottom; w != nullptr; w = w->above) {
    if (w == handle) return 1;
  }
  return 0;
}

bool window_check(int op, const Window* w) {
  begin_operation(op);
  if (window_is_valid(w)) return true;
  set_error(ERR_NOT_WINDOW);
  return false;
}

void stack_unlink(Window* w) {
  if (w->below != nullptr) w->below->above = w->above;
  if (w->above != nullptr) w->above->below = w->below;
  if (winlib_state.bottom == w) winlib_state.bottom = w->above;
  if (winlib_state.top == w) winlib_state.top = w->below;
  w->above = nullptr;
  w->below = nullptr;
}

void stack_put_top(Window* w) {
  w->below = winlib_state.top;
  w->above = nullptr;
  if (winlib_state.top != nullptr) winlib_state.top->above = w;
  winlib_state.top = w;
  if (winlib_state.bottom == nullptr) winlib_state.bottom = w;
}

void stack_put_bottom(Window* w) {
  w->above = winlib_state.bottom;
  w->below = nullptr;
  if (winlib_state.bottom != nullptr) winlib_state.bottom->below = w;
  winlib_state.bottom = w;
  if (winlib_state.top == nullptr) winlib_state.top = w;
}

namespace {
// Puts a window at its new place in the stack. A visible window is hidden
// and shown again; without save-under that is one whole-screen redraw of
// the new order, which leaves the same picture for less work.
void restack(Window* window, void (*put)(Window*)) {
  bool was_visible = window->geometry->visible != 0;
  if (!was_visible || winlib_startup.save_under_on) {
    if (was_visible) window_hide_on_screen(window);
    stack_unlink(window);
    put(window);
    if (was_visible) window_show_on_screen(window);
    return;
  }
  stack_unlink(window);
  put(window);
  overlap_recompute();
  screen_redraw();
  cursor_update();
}
}  // namespace

Window* window_below(Window* window) {
  return window_is_valid(window) ? window->below : nullptr;
}

int window_raise(Window* window) {
  if (!window_check(OP_WINDOW_RAISE, window)) return -1;
  if (window == winlib_state.top) return 0;
  if (send_event(window, WEV_RAISE, WEV_BEFORE) != 0) return -1;
  restack(window, stack_put_top);
  send_event(window, WEV_RAISE, WEV_AFTER);
  return 0;
}

int window_lower(Window* window) {
  if (!window_check(OP_WINDOW_LOWER, window)) return -1;
  if (window == winlib_state.bottom) return 0;
  if (send_event(window, WEV_LOWER, WEV_BEFORE) != 0) return -1;
  // Sent before anything moves: children are lowered first and the parent
  // ends below them.
  send_event(window, WEV_LOWER, WEV_AFTER);
  if (!window_is_valid(window)) return 0;
  restack(window, stack_put_bottom);
  return 0;
}

int window_hide(Window* window) {
  if (!window_check(OP_WINDOW_HIDE, window)) return -1;
  if (send_event(window, WEV_HIDE, WEV_BEFORE) != 0) return -1;
  window_hide_on_screen(window);
  send_event(window, WEV_HIDE, WEV_AFTER);
  return 0;
}

int window_show(Window* window) {
  if (!window_check(OP_WINDOW_SHOW, window)) return -1;
  if (send_event(window, WEV_SHOW, WEV_BEFORE) != 0) return -1;
  window_show_on_screen(window);
  send_event(window, WEV_SHOW, WEV_AFTER);
  return 0;
}
