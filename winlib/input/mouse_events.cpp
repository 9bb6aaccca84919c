// The mouse layer's events: the queue of 16 records, posting and putting
// back, and the poll that turns the driver's counters into events.
#include "winlib/input/events_internal.h"

// Turns the driver's press and release counts and the pointer position into event records, held in
// a ring that the rest of the input layer reads. A poll posts presses, then releases, then drags
// or a move; each posted record is located in a window and stamped before the tail advances. Head
// and tail are equal both when the ring is empty and when it is filled up, so the full flag tells
// the two apart and has to change together with them. Records can also be put back at the head, to
// be taken next.
MouseQueue mouse_queue;

namespace {

constexpr std::uint16_t BUTTONS[3] = {BUTTON_LEFT, BUTTON_RIGHT, BUTTON_MIDDLE};

// The buttons the driver has: left always, right with 2, middle with 3.
int buttons_present() {
  const int n = mouse_state.buttons;
  return n >= 3 ? 3 : (n >= 2 ? 2 : 1);
}

// Publishes the record already written at the tail; callers check the full flag first, or the
// oldest record would be overwritten.
void advance_tail() {
  MouseQueue& q = mouse_queue;
  q.order[q.tail] = next_input_order();
  q.tail = (q.tail + 1) % MOUSE_QUEUE_SIZE;
  if (q.tail == q.head) q.full = true;
}

// Fills the window and content cell of a record from its pointer position.
void locate(InputEvent& e) {
  const int column = pointer_column(e.x);
  const int row = pointer_row(e.y);
  e.window = winlib_started() ? window_at_point(column, row) : nullptr;
  if (e.window != nullptr) {
    content_cell_of(e.window, column, row, &e.col, &e.row);
  } else {
    e.col = -1;
    e.row = -1;
  }
}

}  // namespace

// Maps one screen cell to content coordinates, axis by axis. With a view 10 wide, origin 5 and
// content 40, offset 3 gives 8, offset -1 stays -1, and offset 10, the right border, gives 40.
void content_cell_of(const Window* window, int column, int row, std::int16_t* col,
                     std::int16_t* row_out) {
  const ViewGeometry* g = window->geometry;
  auto one_axis = [](int d, int view, int origin, int content) {
    if (d < 0) return d;              // left or top border: -1
    if (d < view) return d + origin;  // inside the view
    return d + content - view;        // right or bottom border: the content size
  };
  *col = static_cast<std::int16_t>(one_axis(column - g->x, g->view_w, g->origin_x, g->content_w));
  *row_out = static_cast<std::int16_t>(one_axis(row - g->y, g->view_h, g->origin_y, g->content_h));
}

int post_mouse_event(int code, int count, int x, int y) {
  MouseQueue& q = mouse_queue;
  if (q.full) return -1;
  InputEvent& e = q.events[q.tail];
  e = InputEvent{};
  e.time = clock_ms();
  e.x = static_cast<std::int16_t>(x);
  e.y = static_cast<std::int16_t>(y);
  locate(e);
  e.code = static_cast<std::uint16_t>(code);
  e.count = static_cast<std::uint16_t>(count);
  std::int16_t px = 0, py = 0;
  e.buttons = mou_read(px, py);
  // Every posted event moves the remembered cell, so a press in a new cell is not followed by a
  // move to that same cell. A post refused by a full queue leaves it alone, and the next poll sees
  // the movement again.
  q.last_col = pointer_column(x);
  q.last_row = pointer_row(y);
  advance_tail();
  ++winlib_state.mouse_events_queued;
  return code;
}

int post_event_record(const InputEvent* event) {
  MouseQueue& q = mouse_queue;
  if (event == nullptr || q.full) return -1;
  InputEvent& e = q.events[q.tail];
  e = *event;
  // A zero time asks for the current one; window and cell are taken as the caller gave them.
  if (e.time == 0) e.time = clock_ms();
  advance_tail();
  ++winlib_state.mouse_events_queued;
  return e.code;
}

int mouse_unget_event(InputEvent* event) {
  MouseQueue& q = mouse_queue;
  if (event == nullptr || q.full) return -1;
  // Adding the size first keeps the index from going negative: head 0 steps back to 15.
  q.head = (q.head + MOUSE_QUEUE_SIZE - 1) % MOUSE_QUEUE_SIZE;
  q.events[q.head] = *event;
  q.order[q.head] = 0;
  if (q.head == q.tail) q.full = true;
  return event->code;
}

int mouse_take_event(InputEvent* event) {
  MouseQueue& q = mouse_queue;
  if (mouse_queue_empty()) return 0;
  *event = q.events[q.head];
  q.head = (q.head + 1) % MOUSE_QUEUE_SIZE;
  q.full = false;
  return 1;
}

int mouse_queue_count() {
  const MouseQueue& q = mouse_queue;
  if (q.full) return MOUSE_QUEUE_SIZE;
  // With tail 2 and head 14 this gives (2 - 14 + 16) % 16 = 4.
  return (q.tail - q.head + MOUSE_QUEUE_SIZE) % MOUSE_QUEUE_SIZE;
}

void mouse_flush() {
  mouse_queue.head = mouse_queue.tail = 0;
  mouse_queue.full = false;
}

int mouse_poll() {
  if (mouse_state.enabled) {
    const int present = buttons_present();
    for (int b = 0; b < present; ++b) {
      std::uint16_t count = 0;
      std::int16_t x = 0, y = 0;
      mou_press_info(BUTTONS[b], count, x, y);
      if (count > 0) post_mouse_event(MOUSE_PRESS | BUTTONS[b], count, x, y);
    }
    for (int b = 0; b < present; ++b) {
      std::uint16_t count = 0;
      std::int16_t x = 0, y = 0;
      mou_release_info(BUTTONS[b], count, x, y);
      if (count > 0) post_mouse_event(MOUSE_RELEASE | BUTTONS[b], count, x, y);
    }
    std::int16_t x = 0, y = 0;
    const std::uint16_t held = mou_read(x, y);
    // Moves count only from cell to cell, not per mickey.
    if (pointer_column(x) != mouse_queue.last_col || pointer_row(y) != mouse_queue.last_row) {
      bool any = false;
      // Each held button gets its own drag record; a plain move is posted only when none is held.
      for (std::uint16_t button : BUTTONS) {
        if (held & button) {
          post_mouse_event(MOUSE_DRAG | button, 0, x, y);
          any = true;
        }
      }
      if (!any) post_mouse_event(MOUSE_MOVE, 0, x, y);
    }
  }
  // Records queued earlier count too, even while the mouse is disabled.
  return mouse_queue_empty() ? 0 : 1;
}

Window* pointer_window(int* col, int* row) {
  InputEvent e;
  mouse_snapshot(&e);
  if (col != nullptr) *col = e.col;
  if (row != nullptr) *row = e.row;
  return e.window;
}

// Reads the live pointer without touching the queue or the remembered cell.
void mouse_snapshot(InputEvent* event) {
  InputEvent e;
  e.buttons = mou_read(e.x, e.y);
  e.time = clock_ms();
  locate(e);
  *event = e;
}

// Reading a button's counts resets them in the driver, so the results are simply dropped.
void mouse_clear_counts() {
  for (std::uint16_t button : BUTTONS) {
    std::uint16_t count = 0;
    std::int16_t x = 0, y = 0;
    mou_press_info(button, count, x, y);
    mou_release_info(button, count, x, y);
  }
}

int mouse_double_press(int button, int wait_ms, int first_count) {
  // The driver had already counted two presses before the first was read, so no wait is needed.
  if (first_count > 1) return 1;
  if (!mouse_state.enabled) return 0;
  std::uint32_t start = clock_ms();
  for (;;) {
    std::uint16_t count = 0;
    std::int16_t x = 0, y = 0;
    mou_press_info(static_cast<std::uint16_t>(button), count, x, y);
    if (count > 0) return 1;
    const std::uint32_t now = clock_ms();
    if (now < start) start = now;  // midnight
    // Tested after the driver is read, so a wait of zero or less still checks once.
    if (now - start >= static_cast<std::uint32_t>(wait_ms < 0 ? 0 : wait_ms)) return 0;
  }
}
