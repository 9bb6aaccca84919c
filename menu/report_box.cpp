// The message box and the wait for a key or click.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "app/front/front.h"
#include "menu/menu_internal.h"
#include "menu/menu_parts.h"
#include "winlib/controls/controls.h"

// Formats a message, shows it in a temporary window and holds the caller until a key or left
// press, using a wait that works on its own too and turns to the terminal when the windows are
// down.
void report(const char* format, ...) {
  char buffer[260];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer - 1, format, args);
  va_end(args);
  std::string message = buffer;
  // A box wider than the screen cannot open: the message is cut to fit.
  if (message.size() > 76) message.resize(76);
  const std::string shown = to_cp437(message);
  ScreenNow screen_now;

  const WinlibSettings saved = *winlib_save_settings();
  winlib_set(SET_SHOW_NOW, 0);
  winlib_set(SET_WINDOW_ATTR, 0x70);
  winlib_set(SET_BORDER_ATTR, 0x70);
  winlib_set(SET_BORDER_STYLE, -1);
  const BoxGeometry box = message_box_geometry(static_cast<int>(message.size()));
  Window* w = window_open(box.column, box.row, box.width, box.height);
  if (w != nullptr) {
    window_put_string(w, 2, 1, shown.c_str());
    window_explode(w, 8, 4);
  }
  // A break during the wait can leave by exception, so the window and the saved settings are put
  // back on that path too.
  try {
    wait_key_or_click();
  } catch (...) {
    if (w != nullptr && window_is_valid(w)) window_close(w);
    winlib_restore_settings(saved);
    throw;
  }
  if (w != nullptr && window_is_valid(w)) window_close(w);
  winlib_restore_settings(saved);
  // The trace gets the uncut buffer: a 100-character message shows 76 characters but is traced
  // whole.
  trace("%s\n", buffer);
}

void wait_key_or_click() {
  if (in_plain_console()) {
    plain_wait_key_or_click();
    return;
  }
  InputEvent event;
  // One event at most is dropped, and the polls run only when both queues are empty.
  if (key_queue_count() > 0 || mouse_queue_count() > 0 || key_poll() || mouse_poll()) {
    read_event(&event);
  }
  for (;;) {
    int code = menu_next_event(&event);
    // menu_next_event has already acted on the break, so a leftover mark must not count as a key.
    if (code == KEY_BREAK_MARK) continue;
    if (!is_mouse_code(code) || code == MOUSE_LEFT_PRESS) return;
  }
}
