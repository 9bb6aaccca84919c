// The results window: the scrolling output window of a run, its scroll keys,
// the run itself (in the window, or on the plain console for /b) and the bar
// under the results.
#include <cstdio>
#include <string>

#include "app/front/front.h"
#include "host/dos/dos.h"
#include "menu/menu_internal.h"
#include "menu/menu_parts.h"
#include "winlib/controls/controls.h"

namespace {

constexpr int KEY_F1 = 0x3B00;

// Scrolls the view by n rows (n > 0 down), when n is not 0.
void scroll_by(Window* view, int n) {
  if (n > 0) window_scroll_view(view, SCROLL_DOWN, n);
  if (n < 0) window_scroll_view(view, SCROLL_UP, -n);
}

// A key for a question on the plain console; a break typed at it (Ctrl+C
// raises the interrupt signal) ends the program as a break anywhere in the
// run does. A break that came before the read (while the question was being
// written, or since the run last looked) acts before any key is awaited.
int plain_console_key() {
  poll_break_now();
  int key = dos_read_key();
  poll_break_now();
  return key;
}

// The run on the plain console (/b): the windows go, the run talks on the
// standard streams, the any-key line, and the whole screen is built again.
[[noreturn]] void run_on_plain_console() {
  begin_plain_console();
  help_close_file();
  int (*const read_key)() = console_read_key;
  console_read_key = plain_console_key;
  try {
    run_driver();
  } catch (...) {
    console_read_key = read_key;
    throw;
  }
  console_read_key = read_key;
  help_reopen_file();
  std::fflush(stdout);
  std::fputs("\n  ******** Any key or click ********\n", stderr);
  std::fflush(stderr);
  plain_wait_key_or_click();
  end_plain_console();
  throw RestartScreen{};
}

// Closes the bar and its pointer.
}  // namespace

void results_create() {
  winlib_set(SET_WINDOW_ATTR, 0x07);
  winlib_set(SET_BORDER_ATTR, 0x07);
  winlib_set(SET_SCROLL, 1);
  // 74 columns: a listing line with a file on both sides fits on its row (the
  // year has three digits from 2000 on); the scroll bar stands beside it,
  // one column left of the frame.
  Window* w = window_open(2, 3, RESULTS_WIDTH, 18);
  menu_state.results = w;
  if (w == nullptr || window_resize_content(w, RESULTS_WIDTH, 400) != 0) {
    fatal("Can't resize scroll window");
  }
  if (scrollbar_create(w, 1, nullptr) == nullptr) fatal("Can't create scrollbar");
  // Shown only while a run is read: the form does not cover the scroll bar.
  window_hide(w);
  results_new_window();
}

void results_hide() {
  Window* w = menu_state.results;
  if (w == nullptr || !window_is_valid(w) || window_get_info(w, 16) == 0) return;
  window_hide(w);
  if (menu_state.form != nullptr && window_is_valid(menu_state.form)) {
    confine_pointer(menu_state.form);
  }
}

namespace {

// While the results are read the pointer reaches their scroll bar, one
// column right of the form's area, and the bars below them.
void confine_to_results() {
  const int per_col = mouse_state.units_per_col, per_row = mouse_state.units_per_row;
  constexpr int LEFT = 2, RIGHT = 2 + RESULTS_WIDTH, TOP = 3, BOTTOM = 23;
  mou_set_limits(
      static_cast<std::int16_t>(LEFT * per_col), static_cast<std::int16_t>(RIGHT * per_col),
      static_cast<std::int16_t>(TOP * per_row), static_cast<std::int16_t>(BOTTOM * per_row));
}

}  // namespace

bool results_scroll_key(Window* view, int key) {
  if (view == nullptr) return false;
  const int top = window_get_info(view, 1);
  const int height = window_get_info(view, 3);
  const int total = window_get_info(view, 5);
  const int rest = total - top - height;
  switch (key) {
    case KEY_UP:
      scroll_by(view, -1);
      return true;
    case KEY_DOWN:
      scroll_by(view, 1);
      return true;
    case KEY_PGUP:
      scroll_by(view, top > height ? -height : -top);
      return true;
    case KEY_PGDN:
      scroll_by(view, rest > height ? height : rest > 0 ? rest : 0);
      return true;
    case KEY_HOME:
      scroll_by(view, -top);
      return true;
    case KEY_END:
      scroll_by(view, rest > 0 ? rest : 0);
      return true;
    default:
      return false;
  }
}

void results_bar_run(Window* view) {
  ScreenNow shown;
  static constexpr BarButton BUTTONS[2] = {{" ~Esc~=Exit ", 22, KEY_ESC},
                                           {" ~F1~=Help ", 42, KEY_F1}};
  ButtonBar bar = bar_open(BUTTONS, 2, nullptr);
  try {
    for (;;) {
      const int key = bar_next_key(bar, view);
      if (key == KEY_ESC) break;
      bar_refuse(key);
    }
  } catch (...) {
    bar_close(bar);
    throw;
  }
  bar_close(bar);
}

namespace {

// Only the "!" answer turns prompting off during a run (on the console of a
// /b run as in the question bar). However the run ends, the form then shows
// box /Y ticked, so that nothing stays automatic unseen.
class AutomaticWatch {
 public:
  AutomaticWatch() : prompting_(run_options.prompting != 0) {}
  ~AutomaticWatch() {
    if (prompting_ && run_options.prompting == 0) note_automatic_chosen();
  }
  AutomaticWatch(const AutomaticWatch&) = delete;
  AutomaticWatch& operator=(const AutomaticWatch&) = delete;

 private:
  bool prompting_;
};

}  // namespace

void run_and_show() {
  AutomaticWatch watch;
  if (run_options.command_mode) run_on_plain_console();
  Window* results = menu_state.results;
  window_hide(menu_state.form);
  window_show(results);
  window_raise(results);
  confine_to_results();
  window_take_cursor(results);
  pointer_hide();
  help_close_file();
  poll_break_later();
  menu_state.running = true;
  try {
    run_driver();
  } catch (...) {
    menu_state.running = false;
    results_flush();
    help_reopen_file();
    throw;
  }
  menu_state.running = false;
  results_flush();
  forget_command_errors();
  help_reopen_file();
  results_bar_run(results);
  if (menu_state.immediate_run) program_exit(0);
}
