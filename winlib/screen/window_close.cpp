// Closing windows: window_close, destroying and releasing a window, and
// window_close_all.
#include <cstring>

#include "winlib/screen/windows_internal.h"

WindowListReleaser window_release_form_entries = nullptr;
WindowListReleaser window_release_regions = nullptr;
WindowListReleaser window_release_controls = nullptr;

namespace {
void release_title(const char* title) {
  if (title == nullptr) return;
  pc_near_free(std::strlen(title) + 1);
  delete[] title;
}

// Takes a child out of its parent's list; false when it is not there.
bool unlink_from_parent(Window* child) {
  Window* parent = child->parent;
  if (parent == nullptr) return false;
  Window** link = &parent->first_child;
  while (*link != nullptr && *link != child) link = &(*link)->next_sibling;
  if (*link == nullptr) return false;
  *link = child->next_sibling;
  child->next_sibling = nullptr;
  child->parent = nullptr;
  return true;
}
}  // namespace

bool window_unlink_child(Window* child) {
  return unlink_from_parent(child);
}

void window_release(Window* w) {
  stack_unlink(w);
  if (w->parent != nullptr) unlink_from_parent(w);
  // Children that were not closed with their parent lose it, rather than
  // keep a pointer to a released record.
  for (Window* c = w->first_child; c != nullptr;) {
    Window* next = c->next_sibling;
    c->parent = nullptr;
    c->next_sibling = nullptr;
    c = next;
  }
  w->first_child = nullptr;

  if (w->frame != nullptr) {
    release_title(w->frame->top_title);
    release_title(w->frame->bottom_title);
    release_title(w->frame->left_title);
    release_title(w->frame->right_title);
    delete w->frame;
    pc_near_free(sizeof(FrameTemplate));
    w->frame = nullptr;
  }
  far_free(w->content);
  far_free(w->save_buffer);
  if (w->form_entries != nullptr && window_release_form_entries != nullptr) {
    window_release_form_entries(w);
  }
  if (w->regions != nullptr && window_release_regions != nullptr) window_release_regions(w);
  if (w->controls != nullptr && window_release_controls != nullptr) window_release_controls(w);
  delete w->geometry;
  pc_near_free(sizeof(ViewGeometry));
  delete w;
  pc_near_free(sizeof(Window));
}

void window_destroy(Window* w) {
  // The only window needs no repair: the shutdown puts the screen back.
  bool only = winlib_state.bottom == w && winlib_state.top == w;
  if (w->geometry->visible && !only) window_hide_on_screen(w);
  if (winlib_state.cursor_window == w) winlib_state.cursor_window = nullptr;
  window_release(w);
  if (winlib_state.bottom == nullptr) library_shutdown();
}

int window_close(Window* window) {
  if (!window_check(OP_WINDOW_CLOSE, window)) return -1;
  int veto = send_event(window, WEV_CLOSE, WEV_BEFORE);
  if (veto != 0) return veto;
  int pointer_hidden = hook_pointer_guard(1);
  // A nonzero result in phase 0 keeps the window alive.
  if (send_event(window, WEV_CLOSE, WEV_AFTER) == 0 && window_is_valid(window)) {
    unlink_from_parent(window);
    window_destroy(window);
  }
  if (pointer_hidden != 0) hook_pointer_guard(0);
  return 0;
}

int window_close_all() {
  begin_operation(OP_WINDOW_CLOSE_ALL);
  if (winlib_state.bottom == nullptr) return 0;
  while (winlib_state.bottom != nullptr) window_release(winlib_state.bottom);
  winlib_state.cursor_window = nullptr;
  library_shutdown();
  return 0;
}
