// The program's event calls: next_event and read_event merge the mouse queue
// and the keyboard, and the scope window limits hot keys and regions.
#include "winlib/input/events_internal.h"

namespace {

// Waits for the next event; with `dispatch` a mouse event taken by a region
// is not returned. Keys and mouse events come back in the order they were
// queued: a key read ahead (by a check for the break key, say) goes before a
// click that came after it.
int wait_event(InputEvent* event, bool dispatch) {
  for (;;) {
    mouse_poll();
    if (!key_queued_first() && mouse_take_event(event)) {
      if (!dispatch || !region_dispatch(event)) return event->code;
    }
    // Every empty poll lets the front end wait a little: no spinning.
    if (key_poll() == 1) break;
  }
  const int key = key_read();
  *event = InputEvent{};
  event->code = static_cast<std::uint16_t>(key);
  event->window = winlib_state.scope_window;
  event->time = clock_ms();
  event->x = -1;
  return key;
}

}  // namespace

int next_event(InputEvent* event) {
  return wait_event(event, true);
}

int read_event(InputEvent* event) {
  return wait_event(event, false);
}

Window* set_scope_window(Window* window) {
  Window* previous = winlib_state.scope_window;
  winlib_state.scope_window = window;
  return previous;
}

bool within_scope(const Window* window) {
  const Window* scope = winlib_state.scope_window;
  if (scope == nullptr) return true;
  for (const Window* w = window; w != nullptr; w = w->parent) {
    if (w == scope) return true;
    if (!window_is_valid(w)) break;
  }
  return false;
}
