// The hook table and the default routine of each slot.
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

// Supplies the routines the hook table starts with, so a call through a slot always finds one to
// run until the slot is replaced; most simply return 0.
int hook_default_set_mode(int, int) {
  return 0;
}
int hook_default_notify(Window*, int) {
  return 0;
}
// In phase 1 a nonzero result forbids the change, so a window without its own handler allows it.
int hook_default_change(Window* window, int op, int phase, int a, int b, int c, int d) {
  if (window == nullptr || window->geometry == nullptr) return 0;
  WindowEventRoutine own = window->geometry->own_handler;
  return own != nullptr ? own(window, op, phase, a, b, c, d) : 0;
}
int hook_default_get_event(InputEvent*) {
  return key_read();
}
int hook_default_event_ready() {
  return 0;
}
int hook_default_unget_event(InputEvent*) {
  return 0;
}
int hook_default_dispatch(InputEvent*) {
  return 0;
}
int hook_default_drag_scroll(InputEvent*) {
  return 0;
}
int hook_default_pointer_guard(int) {
  return 0;
}
FarPtr hook_default_screen_address(std::uint16_t segment) {
  return far_ptr(segment, 0);
}

// Entries go by position: slots 3, 5, 6 and 7 share one signature, so swapping them would still
// compile.
constexpr HookTable HOOK_DEFAULTS = {
    hook_default_set_mode,  hook_default_notify,         hook_default_change,
    hook_default_get_event, hook_default_event_ready,    hook_default_unget_event,
    hook_default_dispatch,  hook_default_drag_scroll,    hook_default_pointer_guard,
    drv_copy_cells,         hook_default_screen_address,
};

HookTable hooks = HOOK_DEFAULTS;
