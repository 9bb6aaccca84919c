// The keyboard layer: keys from DOS function 06h, hot keys at read time, and
// the queue of the keys that are left.
#include "winlib/input/events_internal.h"

KeyQueue key_queue;

namespace {
std::uint32_t input_order = 0;
}  // namespace

std::uint32_t next_input_order() {
  return ++input_order;
}

namespace {

// One byte of console input without waiting (function 06h, DL = FFh), or -1
// when no key is there. An empty poll lets the front end wait briefly.
int console_byte() {
  RegisterBlock regs;
  regs.ax = 0x0600;
  regs.dx = 0x00FF;
  drv_dos_call(regs);
  if (regs.flags & FLAG_ZERO) return -1;
  return reg_lo(regs.ax);
}

IdleHook idle_hook = nullptr;

void run_idle_hook() {
  std::int16_t& busy = winlib_state.module_words[WORD_IDLE_BUSY];
  if (idle_hook == nullptr || busy != 0) return;
  busy = 1;
  // Cleared also when the hook leaves by an exception (a restart point).
  struct ClearBusy {
    std::int16_t& busy;
    ~ClearBusy() { busy = 0; }
  } clear{busy};
  idle_hook(winlib_state.keys_read, winlib_state.mouse_events_queued);
}

}  // namespace

IdleHook set_idle_hook(IdleHook hook) {
  IdleHook previous = idle_hook;
  idle_hook = hook;
  return previous;
}

int key_queue_append(int key) {
  begin_operation(OP_KEY_APPEND);
  KeyQueue& q = key_queue;
  if (q.full) {
    set_error(ERR_KEY_QUEUE_FULL);
    return -1;
  }
  q.keys[q.tail] = static_cast<std::uint16_t>(key);
  q.order[q.tail] = next_input_order();
  q.tail = (q.tail + 1) % KEY_QUEUE_SIZE;
  if (q.tail == q.head) q.full = true;
  return 0;
}

namespace {

int put_back(int key, std::uint32_t order) {
  begin_operation(OP_KEY_UNGET);
  KeyQueue& q = key_queue;
  if (q.full) {
    set_error(ERR_KEY_QUEUE_FULL);
    return -1;
  }
  q.head = (q.head + KEY_QUEUE_SIZE - 1) % KEY_QUEUE_SIZE;
  q.keys[q.head] = static_cast<std::uint16_t>(key);
  q.order[q.head] = order;
  if (q.head == q.tail) q.full = true;
  return 0;
}

}  // namespace

int key_unget(int key) {
  return put_back(key, 0);
}

int key_queue_take() {
  KeyQueue& q = key_queue;
  const int key = q.keys[q.head];
  q.head = (q.head + 1) % KEY_QUEUE_SIZE;
  q.full = false;
  return key;
}

int key_queue_count() {
  const KeyQueue& q = key_queue;
  if (q.full) return KEY_QUEUE_SIZE;
  return (q.tail - q.head + KEY_QUEUE_SIZE) % KEY_QUEUE_SIZE;
}

namespace {

// The rows a wheel notch scrolls.
constexpr int WHEEL_ROWS = 3;

// One notch of the mouse wheel scrolls the window under the pointer (the
// window a scroll bar belongs to, over its bar) by three rows, as far as its
// content goes; a window that scrolls at its bottom is a log, and the wheel
// stops at its cursor's row, where its output left the view. True when the
// key was a wheel notch: it never reaches the program.
bool wheel_turn(int key) {
  if (key != PC_KEY_WHEEL_UP && key != PC_KEY_WHEEL_DOWN) return false;
  std::int16_t x = 0, y = 0;
  mou_read(x, y);
  const int per_col = mouse_state.units_per_col > 0 ? mouse_state.units_per_col : 8;
  const int per_row = mouse_state.units_per_row > 0 ? mouse_state.units_per_row : 8;
  Window* window = window_at_point(x / per_col, y / per_row);
  if (window != nullptr && (window->geometry->kind & 0x80) != 0 && window->parent != nullptr) {
    window = window->parent;
  }
  if (window == nullptr || !window_is_valid(window)) return true;
  const ViewGeometry* g = window->geometry;
  int bottom = g->content_h;
  if (g->scroll_at_bottom) {
    const int written = g->cursor_y + 1;  // down to the cursor's row, as output leaves it
    bottom = written > g->view_h ? written : g->view_h;
    if (bottom > g->content_h) bottom = g->content_h;
  }
  if (key == PC_KEY_WHEEL_UP) {
    const int n = g->origin_y < WHEEL_ROWS ? g->origin_y : WHEEL_ROWS;
    if (n > 0) window_scroll_view(window, SCROLL_UP, n);
  } else {
    const int room = bottom - g->view_h - g->origin_y;
    const int n = room < WHEEL_ROWS ? room : WHEEL_ROWS;
    if (n > 0) window_scroll_view(window, SCROLL_DOWN, n);
  }
  return true;
}

// The first part of a poll: the queued keys get their hot-key turn, and those taken
// are dropped. True when a key is left at the head.
bool queued_key_waits() {
  while (!key_queue_empty()) {
    const std::uint32_t order = key_queue.order[key_queue.head];
    const int key = key_queue_take();
    if (!hotkey_dispatch(key)) {
      put_back(key, order);  // it keeps its place among the mouse events
      return true;
    }
  }
  return false;
}

// One key from DOS: -1 when none was there, 0 when a wheel notch or a hot key
// took it, 1 when it went to the tail of the queue.
int console_key() {
  int byte = console_byte();
  if (byte < 0) return -1;
  int key = byte;
  if (byte == 0) {
    // An extended key: its scan code is the next byte.
    while ((byte = console_byte()) < 0) {
    }
    key = byte << 8;
  }
  ++winlib_state.keys_read;
  if (wheel_turn(key)) return 0;
  if (hotkey_dispatch(key)) return 0;
  // A full queue refuses the key (code 37); what is queued stays.
  key_queue_append(key);
  return 1;
}

}  // namespace

int key_poll() {
  if (queued_key_waits()) return 1;
  const int got = console_key();
  if (got < 0) {
    run_idle_hook();
    return 0;
  }
  return got;
}

int key_read_ahead() {
  queued_key_waits();
  while (console_key() >= 0) {
  }
  return key_queue_count();
}

int key_read() {
  for (;;) {
    while (key_queue_empty()) key_poll();
    const int key = key_queue_take();
    if (!hotkey_dispatch(key)) return key;
  }
}

void key_flush() {
  while (!key_queue_empty()) key_queue_take();
  // The DOS type-ahead: read while function 0Bh reports a key.
  for (;;) {
    RegisterBlock status;
    status.ax = 0x0B00;
    drv_dos_call(status);
    if (reg_lo(status.ax) == 0) break;
    console_byte();
  }
}
