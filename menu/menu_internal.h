// What the pieces of the windowed mode share among themselves: the windows
// that live for the whole mode, the two ways back to the form, the break flag,
// and the pure rules the form applies (tested on their own). Not for use
// outside menu/.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Window;
struct InputEvent;

// ---------------------------------------------------------------------------
// The two ways back. Thrown, never jumped to: every frame between the throw
// and the catch unwinds normally.
//
// Back to the start of the windowed mode: the whole screen is built again.
struct RestartScreen {};
// Back to the form's loop: the running scan is abandoned, the form stays.
struct RestartLoop {};

// ---------------------------------------------------------------------------
// The windows and flags of the windowed mode.
struct MenuState {
  Window* background = nullptr;
  Window* form = nullptr;
  Window* results = nullptr;  // the output window of the run routines
  int immediate_run = 0;      // the command line held paths with /w
  bool break_seen = false;    // a break (Ctrl+C or the interrupt signal) not yet acted on
  bool running = false;       // run_driver is running inside the windows
};
extern MenuState menu_state;

// The code the break hot key puts in the key queue, so that a loop waiting for
// input wakes up and sees menu_state.break_seen. No key produces it.
constexpr std::uint16_t KEY_BREAK_MARK = 0xE0FF;

// Hot key procedure for Ctrl+C: only notes the break (a throw from inside the
// library's dispatch would leave its busy marks set).
void note_break(int key);
// Acts on a break noted since the last check: back to the start of the
// windowed mode (RestartScreen) while the windows are up, else the program
// ends with the break message.
void act_on_break();
// Looks for a break at most every few tenths of a second: the key queue
// (Ctrl+C), and the interrupt signal on the terminal; then act_on_break.
void poll_break();
// The same check at once.
void poll_break_now();
// The next check comes a whole interval from now: a run begins, and the keys
// typed until now were the form's (each look at the keys can wait a little
// for the terminal).
void poll_break_later();
// next_event, then act_on_break. Every wait of the windowed mode goes
// through it.
int menu_next_event(InputEvent* event);

// ---------------------------------------------------------------------------
// The results window and the run.
constexpr int RESULTS_WIDTH = 74;
// Opens the results window (hidden until a run shows it) with its scroll bar.
void results_create();
// Hides the results window while the form is shown.
void results_hide();
// Writes run output at the results window's cursor (teletype, scrolling).
void results_write(const std::string& text);
// Brings the screen up to date with what results_write held back; before
// every wait for input and every hand-over of the terminal.
void results_flush();
// Writes text at the window's cursor as a terminal would: a line feed right
// after a row filled to its last column only ends the line (the row was
// already left), and a text that scrolls the content is written after one
// scroll of the whole content by as many rows.
void results_put_text(Window* window, std::string_view text);
// The results window was opened again: nothing held, no row filled.
void results_new_window();
// How a text written at `column` of a row `width` wide goes into rows: the
// text without the line feeds that follow a filled row, the rows it moves
// down by, and whether it ends on a filled row. `filled`: the row before
// the text was filled.
struct TextLayout {
  std::string text;
  int rows = 0;
  bool filled = false;
};
TextLayout lay_out_text(std::string_view text, int width, int column, bool filled);
// Where row `row` (0: the cursor's) of such a laid-out text begins.
std::size_t text_row_start(std::string_view text, int width, int column, int row);
// While one lives, output is not held back (a bar, a message box, a viewer).
struct ScreenNow {
  ScreenNow();
  ~ScreenNow();
  ScreenNow(const ScreenNow&) = delete;
  ScreenNow& operator=(const ScreenNow&) = delete;
};
// Runs the engine with the options and paths parse_arguments left, into the
// results window (or on the plain console for /b), then lets the user read
// the results. Returns when they are closed.
void run_and_show();
// The question bar: 'y', 'n' or another key; Esc throws RestartLoop.
int question_bar_ask(const std::string& question);

// The form (its loop never returns; restarts are caught inside).
[[noreturn]] void main_form_run(int path_count);
// The run turned automatic by the "!" answer: box /Y is ticked, so the next
// Go is automatic too, visibly, until the user clears the box.
void note_automatic_chosen();

// The mouse pointer shown or hidden (once, whatever the count was).
void pointer_show();
void pointer_hide();

// The standard error of the last command is not needed again (the run ended).
void forget_command_errors();

// The bell, once, on the terminal.
void menu_bell_once();

// The plain console: the windows are down and the terminal is in its usual
// mode; end_plain_console takes it back for the windows.
void begin_plain_console();
bool in_plain_console();
void end_plain_console();
// Any key or click on the plain console (raw mode, mouse reporting on).
void plain_wait_key_or_click();

// ---------------------------------------------------------------------------
// Pure rules of the form.

// The texts of the five fields (padded to their lengths) as the two path
// arguments: each cut at its first blank; a directory that does not end in a
// backslash gets one in the blank's place.
struct FormPaths {
  std::string path1;
  std::string path2;
};
FormPaths form_paths(const std::array<std::string, 5>& fields);

// The form's items in focus order: the five fields, the option boxes in the
// order of OPTION_LABELS (the left column B to N, the right one O to Y, then
// T at the foot of the right column), the four buttons.
constexpr int FORM_FIELD_COUNT = 5;
constexpr int FORM_BOX_COUNT = 14;
constexpr int FORM_BOX_FIRST = FORM_FIELD_COUNT;
constexpr int FORM_BUTTON_FIRST = FORM_BOX_FIRST + FORM_BOX_COUNT;
constexpr int FORM_ITEM_COUNT = FORM_BUTTON_FIRST + 4;

// Where box `box` (0 = B) starts in the form window.
struct CellPlace {
  int column, row;
};
CellPlace form_box_place(int box);

// The item an arrow key (Up, Down, Left, Right) moves the focus to from item
// `focus` (FORM_ITEM_COUNT: one past the last, after Up in the first field).
// Among the boxes Up and Down go along a column and Left and Right across;
// elsewhere Up and Left go back one item, Down and Right on one; past either
// end the focus wraps. -1 for any other key.
int form_focus_move(int focus, int key);

// Go's argument list: "KELDAR.EXE", path 1, path 2 and, when any box is
// ticked, one argument of "/X" pairs in box order.
std::vector<std::string> go_arguments(const std::string& path1, const std::string& path2,
                                      const std::int16_t (&ticked)[FORM_BOX_COUNT]);

// The question as the bar shows it: at most 79 characters, cut before its
// first "[", one leading line feed skipped.
std::string bar_question(const std::string& question);

// The next focus among `count` buttons for a bar key (Tab, Right: +1;
// Shift+Tab, Left: -1; wraps); -1 when the key does not move the focus.
int bar_focus_move(int focus, int count, int key);

// The message box's place and size for a message of `length` characters.
struct BoxGeometry {
  int column, row, width, height;
};
BoxGeometry message_box_geometry(int length);

// A host name in the code page the windows show: UTF-8 where code page 437
// has the glyph, a placeholder where it has not; other bytes as they are.
std::string to_cp437(const std::string& text);
// Text typed in a window (code page 437) as a host name: UTF-8.
std::string from_cp437(const std::string& text);
