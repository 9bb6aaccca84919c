// The windowed side of the console routines, installed from the program's
// entry: the start of the mode, output into the windows, the question bar,
// the ways out, the break, and the plain-console moments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/front/front.h"
#include "host/dos/dos.h"
#include "host/term/term.h"
#include "menu/menu.h"
#include "menu/menu_internal.h"
#include "menu/menu_parts.h"
#include "winlib/controls/controls.h"

MenuState menu_state;

namespace {

bool plain_console = false;
// The presenter was put away for a command that pages through MORE.
bool command_suspended = false;
bool stderr_caught = false;
// What the last command wrote to standard error: shown again on the plain
// screen when that command's failure closes the windows.
std::string last_command_errors;

[[noreturn]] void start(int path_count) {
  std::string error;
  if (!dos_stream_is_terminal(stdin)) {
    error = "standard input is not a terminal";
  } else if (!term_start(error)) {
    // error says why
  } else {
    main_form_run(path_count);
  }
  std::fflush(stdout);
  std::fprintf(stderr, "The windowed menu mode needs a terminal: %s\n", error.c_str());
  std::exit(1);
}

void write_at(Window* window, int column, int row, int attr, std::string_view text) {
  if (window == nullptr || !window_is_valid(window)) return;
  if (attr != -1) window_set_attr(window, attr);
  if (column != -1 && row != -1) window_set_cursor(window, column, row);
  // The text is the window's own (code page 437): callers convert host names.
  window_write(window, std::string(text).c_str());
}

void write_output(std::string_view text) {
  results_write(std::string(text));
}

int ask(std::string_view question) {
  int answer = question_bar_ask(std::string(question));
  dos_user_answered();
  return answer;
}

void close_windows() {
  results_flush();
  pointer_hide();
  window_close_all();
  if (!plain_console) {
    term_suspend();
    plain_console = true;
  }
  if (!last_command_errors.empty()) {
    std::fflush(stdout);
    std::fwrite(last_command_errors.data(), 1, last_command_errors.size(), stderr);
    last_command_errors.clear();
  }
}

void end_input() {
  mouse_shutdown();
}

[[noreturn]] void restart_form() {
  throw RestartScreen{};
}

// Commands under the windows: a command paged through MORE gets the terminal
// in its usual mode; every other command's standard error is caught and shown
// in the results window.
void command_begin(std::string_view line) {
  last_command_errors.clear();
  results_flush();
  if (!window_output || plain_console || !term_active()) return;
  if (line.find("| more") != std::string_view::npos ||
      line.find("|more") != std::string_view::npos) {
    term_suspend();
    command_suspended = true;
    return;
  }
  stderr_caught = term_capture_stderr_begin();
}

void command_end() {
  if (command_suspended) {
    // What the command showed stays readable until the user is done with it.
    command_suspended = false;
    std::fflush(stdout);
    std::fputs("\n  ******** Any key or click ********\n", stderr);
    std::fflush(stderr);
    term_plain_wait_key_or_click();
    term_resume();
  }
  if (stderr_caught) {
    stderr_caught = false;
    std::string text = term_capture_stderr_end();
    if (!text.empty()) results_write(text);
    last_command_errors = text;
  }
}

}  // namespace

void forget_command_errors() {
  last_command_errors.clear();
}

void note_break(int) {
  menu_state.break_seen = true;
  key_queue_append(KEY_BREAK_MARK);
}

void act_on_break() {
  if (!menu_state.break_seen) return;
  menu_state.break_seen = false;
  // What was typed before the break (its mark included) goes with the run.
  if (winlib_started()) key_flush();
  results_flush();
  on_break();
}

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto BREAK_INTERVAL = std::chrono::milliseconds(250);
Clock::time_point next_break_check;
}  // namespace

void poll_break() {
  const Clock::time_point now = Clock::now();
  if (now < next_break_check) return;
  next_break_check = now + BREAK_INTERVAL;
  poll_break_now();
}

void poll_break_later() {
  next_break_check = Clock::now() + BREAK_INTERVAL;
}

void poll_break_now() {
  if (plain_console) {
    if (term_take_interrupt()) menu_state.break_seen = true;
  } else if (window_output && winlib_started()) {
    // Everything typed so far is read, so that a break typed behind keys
    // kept for a later question is seen now.
    key_read_ahead();
  }
  act_on_break();
}

int menu_next_event(InputEvent* event) {
  results_flush();
  int code = next_event(event);
  act_on_break();
  return code;
}

void menu_bell_once() {
  term_bell();
}

void pointer_show() {
  if (mouse_state.present && mouse_state.visibility < 0) mou_show();
}

void pointer_hide() {
  if (mouse_state.present && mouse_state.visibility >= 0) mou_hide();
}

bool in_plain_console() {
  return plain_console;
}

void begin_plain_console() {
  results_flush();
  pointer_hide();
  window_close_all();
  mouse_shutdown();
  window_output = 0;
  term_suspend();
  plain_console = true;
}

void end_plain_console() {
  plain_console = false;
  term_resume();
}

void plain_wait_key_or_click() {
  term_plain_wait_key_or_click();
}

void menu_install() {
  window_seams.start = start;
  window_seams.write_output = write_output;
  window_seams.write_at = write_at;
  window_seams.ask = ask;
  window_seams.close_windows = close_windows;
  window_seams.wait_key_or_click = wait_key_or_click;
  window_seams.end_input = end_input;
  window_seams.restart_form = restart_form;
  window_seams.poll_break = poll_break;
  window_seams.command_begin = command_begin;
  window_seams.command_end = command_end;
}
