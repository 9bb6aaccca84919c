// What the event files share: the two queues, the mouse layer's last cell,
// and the pointer's cell.
#pragma once

#include <cstdint>

#include "winlib/input/input.h"

// The key queue: a ring of KEY_QUEUE_SIZE codes. Head equal to tail means
// empty unless `full` is set.
struct KeyQueue {
  std::uint16_t keys[KEY_QUEUE_SIZE] = {};
  int head = 0;  // next to read
  int tail = 0;  // next free
  bool full = false;
};
extern KeyQueue key_queue;

// The mouse queue, in the same convention, with the cell of the last queued
// mouse event (to tell a move to another cell).
struct MouseQueue {
  InputEvent events[MOUSE_QUEUE_SIZE] = {};
  int head = 0;
  int tail = 0;
  bool full = false;
  int last_col = -1;
  int last_row = -1;
};
extern MouseQueue mouse_queue;

inline bool key_queue_empty() {
  return !key_queue.full && key_queue.head == key_queue.tail;
}
inline bool mouse_queue_empty() {
  return !mouse_queue.full && mouse_queue.head == mouse_queue.tail;
}
// Takes the key at the head; the queue must not be empty.
int key_queue_take();

// The screen cell of a pointer position in mouse units.
inline int pointer_column(int x) {
  const int per = mouse_state.units_per_col > 0 ? mouse_state.units_per_col : 8;
  return x / per;
}
inline int pointer_row(int y) {
  const int per = mouse_state.units_per_row > 0 ? mouse_state.units_per_row : 8;
  return y / per;
}

// The scope window applies to a window: none is set, or the window is it or
// lies below it through parent links.
bool within_scope(const Window* window);
