// The help topics viewer: finds KELDAR.HLP once, and shows one topic of it in
// a centred window until a key or click. It is also the library's help hook,
// so F1 in an input field shows the field's topic.
#include <string>

#include "host/dos/dos.h"
#include "menu/menu_internal.h"
#include "menu/menu_parts.h"
#include "winlib/controls/controls.h"
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

namespace {

// The full DOS path of the help file as found at start-up; empty when it was
// not found. Kept for the whole run of the program.
std::string found_path;

// What a shown topic changes, put back also when a break leaves the wait
// for a restart: the file closed, the pointer shown, the settings restored.
struct TopicScope {
  WinlibSettings saved;
  Window* window = nullptr;
  ~TopicScope() {
    if (window != nullptr && window_is_valid(window)) window_close(window);
    help_open(nullptr);
    pointer_show();
    winlib_restore_settings(saved);
  }
};

// Sizes the topic window to the topic with two blank columns at its right,
// centres it and shows it. Each failure is reported and the later steps do
// what they can with the window.
void place_and_show(Window* window) {
  const int content_w = window_get_info(window, 4);
  if (content_w < 0) report("Width read error");
  const int w = content_w + 2;
  const int h = window_get_info(window, 5);
  if (h < 0) report("Height read error");

  if (window_resize_content(window, w, h) != 0) report("Window size error");
  if (window_resize_view(window, w, h) != 0) report("Window viewsize error");
  if (window_move(window, 39 - w / 2, 12 - h / 2) != 0) report("Window move error");
  window_explode(window, 8, 4);
}

}  // namespace

void help_search_file() {
  found_path = dos_search_path("KELDAR.HLP");
  if (found_path.empty()) report("Oops! Can't find KELDAR.HLP help file in path");
}

void help_show_topic(const char* topic) {
  if (topic == nullptr) topic = "";
  // A copy by value: a message box shown from here saves and restores the
  // table too, and must not change what is put back at the end.
  TopicScope scope{*winlib_save_settings()};
  winlib_set(SET_SHOW_NOW, 0);
  winlib_set(SET_WINDOW_ATTR, 0x70);
  winlib_set(SET_BORDER_ATTR, 0x70);
  winlib_set(SET_BORDER_STYLE, -1);
  pointer_hide();

  if (help_open(found_path.c_str()) != 0) {
    report("Oops! Can't open help file '%s'", found_path.c_str());
    return;
  }
  scope.window = help_topic_window(topic, 0, 0, 0, 0);
  if (scope.window == nullptr) {
    report("Sorry. No help '%s' is available.", topic);
    return;
  }
  place_and_show(scope.window);
  wait_key_or_click();
}

void help_install_hook() {
  set_help_hook(help_show_topic);
}

void help_close_file() {
  help_open(nullptr);
}

void help_reopen_file() {
  if (!found_path.empty()) help_open(found_path.c_str());
}
