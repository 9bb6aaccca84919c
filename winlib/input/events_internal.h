// What the event files share: the two queues, the mouse layer's last cell,
// and the pointer's cell.
#pragma once

#include <cstdint>

#include "winlib/input/input.h"

// Every key and mouse event queued gets the next number of one count, so
// that the two queues give their events back in the order they were queued.
// A key or an event put back gets 0: it comes before everything.
std::uint32_t next_input_order();

// The key queue: a ring of KEY_QUEUE_SIZE codes. Head equal to tail means
// empty unless `full` is set.
struct KeyQueue {
  std::uint16_t keys[KEY_QUEUE_SIZE] = {};
  std::uint32_t order[KEY_QUEUE_SIZE] = {};
  int head = 0;  // next to read
  int tail = 0;  // next free
  bool full = false;
};
extern KeyQueue key_queue;

// The mouse queue, in the same convention, with the cell of the last queued
// mouse event (to tell a move to another cell).
struct MouseQueue {
  InputEvent events[MOUSE_QUEUE_SIZE] = {};
  std::uint32_t order[MOUSE_QUEUE_SIZE] = {};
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
// The key queue's head was queued before the mouse queue's (or the mouse queue
// is empty): it is the older event.
inline bool key_queued_first() {
  if (key_queue_empty()) return false;
  if (mouse_queue_empty()) return true;
  return key_queue.order[key_queue.head] < mouse_queue.order[mouse_queue.head];
}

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
