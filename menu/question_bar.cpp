// The question bar: the windowed side of the yes/no prompt, with the buttons
// Yes, No, Auto, Cancel and Help.
#include <string>

#include "app/front/front.h"
#include "menu/menu_internal.h"
#include "menu/menu_parts.h"
#include "winlib/controls/controls.h"

namespace {

constexpr int KEY_F1 = 0x3B00;

struct Button {
  const char* label;
  int column;
  int key;
};
constexpr Button BUTTONS[5] = {{" ~Yes ", 9, 'y'},
                               {" ~No ", 19, 'n'},
                               {" ~!Auto ", 28, '!'},
                               {"~ESC~=Cancel", 39, KEY_ESC},
                               {" ~F1~=Help ", 54, KEY_F1}};

int folded(int key) {
  return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
}

// The answer for a key, or 0 while the bar goes on waiting.
int answer_for(int key) {
  for (const Button& b : BUTTONS) {
    if (b.key != KEY_F1 && folded(key) == b.key) return b.key;
  }
  return 0;
}

}  // namespace

int question_bar_ask(const std::string& question) {
  ScreenNow screen_now;
  winlib_set(SET_WINDOW_ATTR, 0x07);
  Window* bar = window_open(2, 21, 74, 3);
  if (bar == nullptr) {
    report("Unable to open button window");
  } else {
    window_set_cursor(bar, 0, 0);
    window_printf(bar, "%s", to_cp437(bar_question(question)).c_str());
  }
  pointer_show();
  ControlItem* items[5] = {};
  for (int i = 0; i < 5; ++i) {
    items[i] = button_add(bar, BUTTONS[i].label, BUTTONS[i].column, 1, BUTTONS[i].key, 0);
    if (bar != nullptr && items[i] == nullptr) fatal("Can't add control item %d", i);
  }
  int focus = 0;
  auto show_focus = [&](int to) {
    for (int i = 0; i < 5; ++i) {
      if (items[i] == nullptr) continue;
      item_set_property(items[i], PROP_FOCUSED, i == to ? 1 : 0, 1);
      item_set_property(items[i], PROP_ATTR_FIRST + BATTR_HOTKEY, i == to ? 0x3F : 0x7F, 1);
    }
    focus = to;
  };
  show_focus(0);
  int answer = 0;
  try {
    while (answer == 0) {
      InputEvent event;
      int key = menu_next_event(&event);
      if (results_scroll_key(menu_state.results, key)) continue;
      const int to = bar_focus_move(focus, 5, key);
      if (to >= 0) {
        show_focus(to);
        continue;
      }
      if (key == 13 || key == ' ') key = BUTTONS[focus].key;
      if (key == KEY_F1) {
        help_show_topic("buttwd");
        continue;
      }
      answer = answer_for(key);
      if (answer != 0 || is_mouse_code(key) || key == KEY_BREAK_MARK) continue;
      menu_bell_once();
    }
  } catch (...) {
    pointer_hide();
    if (bar != nullptr) window_close(bar);
    throw;
  }
  pointer_hide();
  if (bar != nullptr) window_close(bar);
  if (answer == '!') {
    run_options.prompting = 0;
    note_automatic_chosen();
    return 'y';
  }
  if (answer == KEY_ESC) throw RestartLoop{};
  return answer;
}
