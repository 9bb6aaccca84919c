// The question bar: the windowed side of the yes/no prompt, with the buttons
// Yes, No, Auto, Cancel and Help.
#include <string>

#include "app/front/front.h"
#include "menu/menu_internal.h"
#include "menu/menu_parts.h"
#include "winlib/controls/controls.h"

namespace {

constexpr int KEY_F1 = 0x3B00;

constexpr BarButton BUTTONS[5] = {{" ~Yes ", 9, 'y'},
                                  {" ~No ", 19, 'n'},
                                  {" ~!Auto ", 28, '!'},
                                  {"~ESC~=Cancel", 39, KEY_ESC},
                                  {" ~F1~=Help ", 54, KEY_F1}};

int folded(int key) {
  return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
}

// The answer for a key, or 0 while the bar goes on waiting.
int answer_for(int key) {
  for (const BarButton& b : BUTTONS) {
    if (b.key != KEY_F1 && folded(key) == b.key) return b.key;
  }
  return 0;
}

}  // namespace

int question_bar_ask(const std::string& question) {
  ScreenNow screen_now;
  ButtonBar bar = bar_open(BUTTONS, 5, to_cp437(bar_question(question)).c_str());
  int answer = 0;
  try {
    while (answer == 0) {
      const int key = bar_next_key(bar, menu_state.results);
      answer = answer_for(key);
      if (answer == 0) bar_refuse(key);
    }
  } catch (...) {
    bar_close(bar);
    throw;
  }
  bar_close(bar);
  if (answer == '!') {
    run_options.prompting = 0;
    return 'y';
  }
  if (answer == KEY_ESC) throw RestartLoop{};
  return answer;
}
