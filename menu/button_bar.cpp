// The bars of buttons under the results window: opening one, its focus moves
// and keys, and closing it.
#include "app/front/front.h"
#include "menu/menu_internal.h"
#include "menu/menu_parts.h"
#include "winlib/controls/controls.h"

namespace {

// Runs a row of buttons in its own window. bar_open draws them with the focus on the first,
// bar_next_key handles scrolling, focus moves and F1 itself and returns other keys, and bar_close
// removes the window. The ButtonBar carries the focus between calls and refers to the caller's
// button table, which must outlive it.
constexpr int KEY_F1 = 0x3B00;

void show_focus(ButtonBar& bar, int to) {
  for (int i = 0; i < bar.count; ++i) {
    if (bar.items[i] == nullptr) continue;
    item_set_property(bar.items[i], PROP_FOCUSED, i == to ? 1 : 0, 1);
    item_set_property(bar.items[i], PROP_ATTR_FIRST + BATTR_HOTKEY, i == to ? 0x3F : 0x7F, 1);
  }
  bar.focus = to;
}

}  // namespace

ButtonBar bar_open(const BarButton* buttons, int count, const char* text) {
  ButtonBar bar;
  bar.buttons = buttons;
  // Buttons beyond BAR_MOST_BUTTONS are dropped.
  bar.count = count < BAR_MOST_BUTTONS ? count : BAR_MOST_BUTTONS;
  winlib_set(SET_WINDOW_ATTR, 0x07);
  bar.window = window_open(2, 21, 74, 3);
  if (bar.window == nullptr) {
    report("Unable to open button window");
  } else if (text != nullptr) {
    window_set_cursor(bar.window, 0, 0);
    window_printf(bar.window, "%s", text);
  }
  pointer_show();
  for (int i = 0; i < bar.count; ++i) {
    bar.items[i] = button_add(bar.window, buttons[i].label, buttons[i].column, 1, buttons[i].key, 0);
    // A missing item is fatal only when the window exists; without one the failure is already
    // reported.
    if (bar.window != nullptr && bar.items[i] == nullptr) fatal("Can't add control item %d", i);
  }
  show_focus(bar, 0);
  return bar;
}

int bar_next_key(ButtonBar& bar, Window* view) {
  for (;;) {
    InputEvent event;
    int key = menu_next_event(&event);
    if (results_scroll_key(view, key)) continue;
    const int to = bar_focus_move(bar.focus, bar.count, key);
    if (to >= 0) {
      show_focus(bar, to);
      continue;
    }
    // Comes before the F1 test, so Enter on a button whose key is F1 opens help too.
    if (key == 13 || key == ' ') key = bar.buttons[bar.focus].key;
    if (key == KEY_F1) {
      help_show_topic("buttwd");
      continue;
    }
    return key;
  }
}

void bar_refuse(int key) {
  if (is_mouse_code(key) || key == KEY_BREAK_MARK) return;
  menu_bell_once();
}

void bar_close(ButtonBar& bar) {
  pointer_hide();
  if (bar.window != nullptr) window_close(bar.window);
  bar.window = nullptr;
}
