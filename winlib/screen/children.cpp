// Child windows: attaching and detaching, the family queries, and the routine
// of hook slot 2 through which children follow their parent.
#include "winlib/screen/windows_internal.h"

int window_is_family(const Window* window, const Window* other) {
  if (window == nullptr || other == nullptr) return 0;
  if (window == other) return 1;
  return other->parent == window && window_is_valid(other) ? 1 : 0;
}

namespace {
// Whether `w` is `ancestor` or lies below it in its family.
bool in_family_of(const Window* w, const Window* ancestor) {
  for (; w != nullptr; w = w->parent) {
    if (w == ancestor) return true;
  }
  return false;
}
}  // namespace

int window_attach(Window* parent, Window* child, WindowEventRoutine parent_handler) {
  begin_operation(OP_WINDOW_ATTACH);
  // A window cannot become a child of itself or of one of its own children:
  // the events would go round the family for ever.
  if (!window_is_valid(parent) || !window_is_valid(child) || in_family_of(parent, child)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  if (child->parent != nullptr) {
    set_error(ERR_ALREADY_CHILD);
    return -1;
  }
  child->next_sibling = parent->first_child;
  parent->first_child = child;
  child->parent = parent;
  child->geometry->parent_handler = parent_handler;
  hooks.change = window_child_propagation;
  return 0;
}

int window_detach(Window* child) {
  if (!window_check(OP_WINDOW_DETACH, child)) return -1;
  if (!window_unlink_child(child)) {
    set_error(ERR_NO_PARENT);
    return -1;
  }
  return 0;
}

Window* window_parent(Window* window) {
  return window_check(OP_WINDOW_PARENT, window) ? window->parent : nullptr;
}

Window* window_first_child(Window* window) {
  return window_check(OP_WINDOW_FIRST_CHILD, window) ? window->first_child : nullptr;
}

Window* window_next_sibling(Window* window) {
  return window_check(OP_WINDOW_NEXT_SIBLING, window) ? window->next_sibling : nullptr;
}

namespace {
int call_own_handler(Window* w, int op, int phase, int a, int b, int c, int d) {
  WindowEventRoutine own = w->geometry->own_handler;
  return own != nullptr ? own(w, op, phase, a, b, c, d) : 0;
}

// Whether a child and its own children still fit the screen after the
// parent's change.
bool child_change_fits(Window* child, int op, int a, int b, int c, int d) {
  const ViewGeometry* g = child->geometry;
  int x = g->x, y = g->y, w = g->view_w, h = g->view_h;
  switch (op) {
    case WEV_MOVE:
      x += a;
      y += b;
      break;
    case WEV_RESIZE_VIEW:
      w += a;
      h += b;
      break;
    case WEV_MOVE_RESIZE:
      x += a;
      y += b;
      w += c;
      h += d;
      break;
    default:
      return true;
  }
  return geometry_fits(child->frame, x, y, w, h) != 0;
}

int propagate(Window* parent, int op, int phase, int a, int b, int c, int d);

// Phase 0: the parent's change applied to one child; the operation's result.
int apply_to_child(Window* child, int op, int a, int b) {
  switch (op) {
    case WEV_CLOSE:
      return window_close(child);
    case WEV_RAISE:
      return window_raise(child);
    case WEV_LOWER:
      return window_lower(child);
    case WEV_HIDE:
      return window_hide(child);
    case WEV_SHOW:
      return window_show(child);
    case WEV_MOVE:
    case WEV_MOVE_RESIZE:
      return window_move(child, child->geometry->x + a, child->geometry->y + b);
    default:
      return 0;
  }
}

int propagate(Window* parent, int op, int phase, int a, int b, int c, int d) {
  int result = 0;
  for (Window* child = parent->first_child; child != nullptr;) {
    // Closing a child takes it out of the list: go on from its sibling.
    Window* next = child->next_sibling;
    WindowEventRoutine handler = child->geometry->parent_handler;
    if (handler != nullptr) {
      result = handler(child, op, phase, a, b, c, d);
      if (result < 0) return -1;
      if (result != 0) {
        child = next;
        continue;
      }
    }
    if (phase == WEV_BEFORE) {
      if (!child_change_fits(child, op, a, b, c, d)) return -1;
      if (propagate(child, op, phase, a, b, c, d) != 0) return -1;
    } else {
      result = apply_to_child(child, op, a, b);
    }
    child = next;
  }
  // Phase 1 only checks; phase 0 gives the last result seen.
  return phase == WEV_BEFORE ? 0 : result;
}
}  // namespace

int window_child_propagation(Window* window, int op, int phase, int a, int b, int c, int d) {
  if (!window_is_valid(window)) return 0;
  if (phase == WEV_BEFORE) {
    if (propagate(window, op, phase, a, b, c, d) != 0) return -1;
    if (call_own_handler(window, op, phase, a, b, c, d) != 0) return -1;
    return 0;
  }
  if (op == WEV_RAISE) {
    if (call_own_handler(window, op, phase, a, b, c, d) < 0) return -1;
    if (propagate(window, op, phase, a, b, c, d) < 0) return -1;
    return 0;
  }
  if (propagate(window, op, phase, a, b, c, d) < 0) return -1;
  if (call_own_handler(window, op, phase, a, b, c, d) < 0) return -1;
  return 0;
}
