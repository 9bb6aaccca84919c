// Hot keys: keys bound to procedures that run at read time, before the key
// reaches the queue.
#include "winlib/input/events_internal.h"

namespace {

bool in_list(const HotKey* entry) {
  for (const HotKey* h = winlib_state.hotkeys; h != nullptr; h = h->next) {
    if (h == entry) return true;
  }
  return false;
}

// A key bound to a window applies while no scope is set, or while the scope
// is that window or one of its ancestors: as with mouse regions, a scope
// admits its own family and keeps out the windows around it.
bool applies(const HotKey* entry) {
  if (entry->window == nullptr) return true;
  return within_scope(entry->window);
}

}  // namespace

int hotkey_add(int key, HotKeyProcedure procedure, Window* window) {
  begin_operation(OP_HOTKEY_ADD);
  if (key == -1) {
    ++winlib_state.hotkey_enable;
    return 0;
  }
  if (procedure == nullptr) {
    set_error(ERR_NULL_PROCEDURE);
    return -1;
  }
  if (window != nullptr && !window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  // The same procedure bound to the same key again (a program that builds its
  // screen afresh at a restart) keeps its one entry, now for the new window:
  // a second entry would run the procedure twice, and an entry left on a
  // closed window would never go.
  for (HotKey* h = winlib_state.hotkeys; h != nullptr; h = h->next) {
    if (h->key == static_cast<std::uint16_t>(key) && h->procedure == procedure &&
        (h->window == window || (h->window != nullptr && !window_is_valid(h->window)))) {
      h->window = window;
      return 0;
    }
  }
  if (!pc_near_alloc(sizeof(HotKey))) {
    set_error(ERR_NEAR_MEMORY);
    return -1;
  }
  HotKey* entry = new HotKey;
  entry->key = static_cast<std::uint16_t>(key);
  entry->procedure = procedure;
  entry->window = window;
  // Before the first entry whose key is equal or greater: the newest binding
  // of a key comes first.
  HotKey** link = &winlib_state.hotkeys;
  while (*link != nullptr && (*link)->key < entry->key) link = &(*link)->next;
  entry->next = *link;
  *link = entry;
  return 0;
}

int hotkey_remove(int key, Window* window) {
  begin_operation(OP_HOTKEY_REMOVE);
  if (key == -1) {
    --winlib_state.hotkey_enable;
    return 0;
  }
  for (HotKey** link = &winlib_state.hotkeys; *link != nullptr; link = &(*link)->next) {
    HotKey* entry = *link;
    if (entry->key == static_cast<std::uint16_t>(key) && entry->window == window) {
      *link = entry->next;
      delete entry;
      pc_near_free(sizeof(HotKey));
      return 0;
    }
  }
  set_error(ERR_HOTKEY_NOT_FOUND);
  return -1;
}

int hotkey_dispatch(int key) {
  if (winlib_state.hotkey_enable <= 0) return 0;
  const auto code = static_cast<std::uint16_t>(key);
  for (HotKey* entry = winlib_state.hotkeys; entry != nullptr && entry->key <= code;
       entry = entry->next) {
    if (entry->key != code || !applies(entry)) continue;
    // A busy entry ends the search: the key is not taken.
    if (entry->busy) return 0;
    if (entry->procedure == nullptr) return 1;
    entry->busy = 1;
    {
      // Clears the mark also when the procedure leaves by an exception (a
      // restart point); it may have removed its own entry.
      struct ClearBusy {
        HotKey* entry;
        ~ClearBusy() {
          if (in_list(entry)) entry->busy = 0;
        }
      } clear{entry};
      entry->procedure(key);
    }
    return 1;
  }
  return 0;
}
