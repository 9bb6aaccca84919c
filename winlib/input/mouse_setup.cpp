// Starting, enabling and ending the mouse layer: the swap of hook slots 3-8,
// the pointer guard, confining the pointer, and saved driver states.
#include "winlib/input/events_internal.h"

InputEvent current_event;

namespace {

struct SavedMouseState {
  int id = 0;
  FarPtr buffer{};
  SavedMouseState* next = nullptr;  // the state saved before this one
};
SavedMouseState* saved_states = nullptr;
int next_state_id = 1;

void release_state(SavedMouseState* s) {
  far_free(s->buffer);
  delete s;
  pc_near_free(sizeof(SavedMouseState));
}

// Hook slots 3 to 8 with the mouse enabled; the other slots are not used.
const HookTable MOUSE_SLOTS = {
    .get_event = read_event,
    .event_ready = mouse_poll,
    .unget_event = mouse_unget_event,
    .dispatch = region_dispatch,
    .drag_scroll = drag_scroll,
    .pointer_guard = mouse_pointer_guard,
};

// Puts slots 3 to 8 of a table into the live hook table.
void install_event_slots(const HookTable& from) {
  hooks.get_event = from.get_event;
  hooks.event_ready = from.event_ready;
  hooks.unget_event = from.unget_event;
  hooks.dispatch = from.dispatch;
  hooks.drag_scroll = from.drag_scroll;
  hooks.pointer_guard = from.pointer_guard;
}

int screen_columns() {
  if (winlib_state.columns > 0) return winlib_state.columns;
  return driver_state.columns > 0 ? driver_state.columns : 80;
}
int screen_rows() {
  if (winlib_state.rows > 0) return winlib_state.rows;
  return driver_state.rows > 0 ? driver_state.rows : 25;
}

}  // namespace

int mouse_pointer_guard(int hide) {
  if (hide) {
    if (winlib_state.graphics && mouse_state.enabled) {
      mou_hide();
      return 1;
    }
    return 0;
  }
  mou_show();
  return 0;
}

int mouse_init() {
  const int buttons = mou_reset();
  if (buttons < 0) return -1;
  mouse_state.buttons = static_cast<std::uint16_t>(buttons);
  mouse_state.present = 1;
  mouse_state.enabled = 1;
  const int rows = winlib_state.rows;
  mouse_state.units_per_row = rows > 0 && winlib_state.graphics
                                  ? static_cast<std::uint16_t>(winlib_state.pixel_height / rows)
                                  : 8;
  const int columns = winlib_state.columns;
  mouse_state.units_per_col =
      columns > 0 ? static_cast<std::uint16_t>(winlib_state.pixel_width / columns) : 8;
  if (mouse_state.units_per_row == 0) mouse_state.units_per_row = 8;
  if (mouse_state.units_per_col == 0) mouse_state.units_per_col = 8;
  mouse_enable();
  current_event = InputEvent{};
  current_event.buttons = mou_read(current_event.x, current_event.y);
  current_event.col = -1;
  current_event.row = -1;
  // Moves are told from the pointer's cell now, so that a pointer that has
  // not moved gives no event.
  mouse_queue.last_col = pointer_column(current_event.x);
  mouse_queue.last_row = pointer_row(current_event.y);
  return 0;
}

int mouse_enable() {
  if (!mouse_state.present) return -1;
  mouse_state.enabled = 1;
  driver_state.pointer_on = 1;
  install_event_slots(MOUSE_SLOTS);
  mou_show();
  return 0;
}

int mouse_disable() {
  // The pointer was shown by mouse_enable; hiding it once more than it was
  // shown would leave it hidden after the next mouse_enable.
  const bool was_enabled = mouse_state.enabled != 0;
  mouse_state.enabled = 0;
  driver_state.pointer_on = 0;
  install_event_slots(HOOK_DEFAULTS);
  if (!mouse_state.present) return -1;
  if (was_enabled) mou_hide();
  return 0;
}

void mouse_shutdown() {
  mou_reset();
  mouse_state.enabled = 0;
  driver_state.pointer_on = 0;
  while (saved_states != nullptr) {
    SavedMouseState* next = saved_states->next;
    release_state(saved_states);
    saved_states = next;
  }
}

int confine_pointer(Window* window) {
  const int per_col = mouse_state.units_per_col;
  const int per_row = mouse_state.units_per_row;
  if (window == nullptr) {
    mou_set_limits(0, static_cast<std::int16_t>((screen_columns() - 1) * per_col), 0,
                   static_cast<std::int16_t>((screen_rows() - 1) * per_row));
    return 0;
  }
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  const ViewGeometry* g = window->geometry;
  mou_set_limits(static_cast<std::int16_t>(g->x * per_col),
                 static_cast<std::int16_t>((g->x + g->view_w - 1) * per_col),
                 static_cast<std::int16_t>(g->y * per_row),
                 static_cast<std::int16_t>((g->y + g->view_h - 1) * per_row));
  return 0;
}

int mouse_push_state() {
  const std::uint16_t size = mou_state_size();
  const FarPtr buffer = far_alloc(size);
  if (far_is_null(buffer)) {
    set_error(ERR_FAR_MEMORY);
    return -1;
  }
  if (!pc_near_alloc(sizeof(SavedMouseState))) {
    far_free(buffer);
    set_error(ERR_NEAR_MEMORY);
    return -1;
  }
  auto* s = new SavedMouseState;
  s->id = next_state_id++;
  if (next_state_id > 0x7FFF) next_state_id = 1;
  s->buffer = buffer;
  s->next = saved_states;
  saved_states = s;
  mou_save_state(buffer);
  return s->id;
}

int mouse_pop_state(int id) {
  SavedMouseState* found = saved_states;
  if (id != 0) {
    while (found != nullptr && found->id != id) found = found->next;
  }
  if (found == nullptr) {
    set_error(ERR_MOUSE_STATE);
    return -1;
  }
  mou_restore_state(found->buffer);
  // The state and every state saved after it leave the list.
  while (saved_states != found) {
    SavedMouseState* next = saved_states->next;
    release_state(saved_states);
    saved_states = next;
  }
  saved_states = found->next;
  release_state(found);
  return 0;
}
