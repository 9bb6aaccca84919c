// What the pieces of the windowed menu mode give each other: the message box,
// the wait for a key or click and the results bar (results_bar.cpp,
// report_box.cpp), the bars of buttons under the results (button_bar.cpp),
// and the help and documentation viewers (help_viewer.cpp, doc_viewer.cpp).
// Not for use outside menu/.
#pragma once

struct Window;
struct ControlItem;

// The message box: the formatted message (at most 259 characters) in a small
// centred window until a key or click; then passed to trace with a line feed.
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...);

// Waits for a key or a left-button press; a waiting event is dropped first.
void wait_key_or_click();

// The results scroll keys over `view` (Up, Down, PgUp, PgDn, Home, End):
// true when `key` was one of them and the view was moved (or could not move).
bool results_scroll_key(Window* view, int key);

// A bar of buttons in a window of its own under the results window: the
// question bar and the results bar.
struct BarButton {
  const char* label;
  int column;
  int key;  // the key the button stands for
};
constexpr int BAR_MOST_BUTTONS = 5;
struct ButtonBar {
  Window* window = nullptr;  // null when it could not be opened (reported)
  const BarButton* buttons = nullptr;
  int count = 0;
  ControlItem* items[BAR_MOST_BUTTONS] = {};
  int focus = 0;
};
// Opens the bar with `text` (code page 437; null for none) on its first row
// and the buttons (count of them, at most BAR_MOST_BUTTONS) on its second,
// the first in focus, and shows the pointer.
ButtonBar bar_open(const BarButton* buttons, int count, const char* text);
// Waits for the next key the bar does not take itself: the results scroll
// keys over `view`, the focus moves and F1 (the topic "buttwd") are taken
// here; Enter and Space give the key of the button in focus.
int bar_next_key(ButtonBar& bar, Window* view);
// The bell for a key that means nothing to the bar (a mouse report or a
// break mark rings nothing).
void bar_refuse(int key);
// Hides the pointer and closes the bar's window.
void bar_close(ButtonBar& bar);

// The results bar (" ~Esc~=Exit ", " ~F1~=Help ") under `view`: scroll keys,
// focus moves, F1 for the topic "buttwd"; returns when the user closes it.
void results_bar_run(Window* view);

// Looks for KELDAR.HLP in the current directory and along the DOS path and
// keeps its full path; reports when it is not found. Once, when the screen is
// first built.
void help_search_file();
// Shows a help topic ("dr1", "mainwd", "/B forced", ...) until a key or click.
void help_show_topic(const char* topic);
// Sets help_show_topic as the window library's help hook (F1 in a field).
void help_install_hook();
// The help file is closed while run_driver runs and opened again afterwards.
void help_close_file();
void help_reopen_file();

// The documentation viewer (F9): KELDAR.DOC in a scrolling view with a bar.
void doc_viewer_show();
