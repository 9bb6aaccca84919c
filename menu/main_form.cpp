// The main form: the background screen, the form with its five fields,
// fourteen check boxes and four buttons, the loop that moves the focus among
// them, the full-path lines and Go.
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "app/front/front.h"
#include "menu/menu_internal.h"
#include "menu/menu_parts.h"
#include "winlib/controls/controls.h"

namespace {

constexpr int ITEM_COUNT = FORM_ITEM_COUNT;
constexpr int FIELD_COUNT = FORM_FIELD_COUNT;
constexpr int BOX_FIRST = FORM_BOX_FIRST;
constexpr int BOX_COUNT = FORM_BOX_COUNT;
constexpr int BUTTON_FIRST = FORM_BUTTON_FIRST;
constexpr int KEY_F1 = 0x3B00;
constexpr int KEY_F9 = 0x4300;
constexpr int KEY_F10 = 0x4400;
constexpr int KEY_SHIFT_TAB = 0x0F00;
constexpr int BOX_ID = 0xD000;
constexpr int BOX_B = 0, BOX_D = 2, BOX_Y = 12, BOX_T = 13;

struct FieldSpec {
  const char* prompt;
  int length;
  int column, row;
};
constexpr FieldSpec FIELDS[FIELD_COUNT] = {
    {"1  ", 3, 4, 1}, {"", 40, 12, 1}, {"2  ", 3, 4, 5}, {"", 40, 12, 5}, {"", 12, 54, 3}};

struct ButtonSpec {
  const char* label;
  int column, row;
  int key;
};
constexpr ButtonSpec BUTTONS[4] = {{" ~F1~=Help ", 16, 16, KEY_F1},
                                   {"~F9~=View Doc", 50, 16, KEY_F9},
                                   {"  ~F10~=Go  ", 23, 18, KEY_F10},
                                   {" ~Esc~=Exit ", 41, 18, KEY_ESC}};

constexpr int HOT_KEYS[ITEM_COUNT] = {'1', 'a', '2', 'b',    'l',    'B',     'C',    'D',
                                      'E', 'F', 'I', 'N',    'O',    'Q',     'R',    'S',
                                      'W', 'Y', 'T', KEY_F1, KEY_F9, KEY_F10, KEY_ESC};
constexpr const char* HELP_TOPICS[ITEM_COUNT] = {
    "dr1", "dir1", "dr2", "dir2", "files", "B", "C", "D",      "E",  "F",   "I",  "N",
    "O",   "Q",    "R",   "S",    "W",     "Y", "T", "mainwd", "F9", "F10", "Esc"};

// The form editor's exit keys: the box identifiers, the buttons but F1, the
// break mark; kept here for as long as the form lives.
const std::uint16_t EXIT_KEYS[] = {0xD000, 0xD001,  0xD002,  0xD003,         0xD004, 0xD005, 0xD006,
                                   0xD007, 0xD008,  0xD009,  0xD00A,         0xD00B, 0xD00C, 0xD00D,
                                   KEY_F9, KEY_F10, KEY_ESC, KEY_BREAK_MARK, 0};

struct Form {
  InputField* fields[FIELD_COUNT] = {};
  ControlItem* items[ITEM_COUNT] = {};  // boxes and buttons; none for the fields
};
Form form;

// The check box states: kept for the whole program, across restarts.
std::int16_t box_states[BOX_COUNT] = {};
// The path arguments the fields give (rebuilt by the full-path lines).
std::string form_path1 = "*.*";
std::string form_path2 = "*.*";
// The colour scheme of the form, added once.
int form_scheme = -1;
// The break hot key, added once.
bool break_key_added = false;

// What each field was filled with: the host bytes, and the text shown for
// them. A field the user left as it was gives its host bytes back unchanged,
// also where a name has characters the code page cannot show.
struct FilledField {
  std::string host;
  std::string shown;
};
FilledField filled[FIELD_COUNT];

void fill_field(int index, const std::string& host) {
  const std::size_t length = static_cast<std::size_t>(FIELDS[index].length);
  filled[index].host = host;
  filled[index].shown = to_cp437(host).substr(0, length);
  field_set_value(form.fields[index], filled[index].shown.c_str());
}

// A field's text (padded to its length) in host bytes.
std::string field_text(int index) {
  char buffer[64];
  field_get_value(form.fields[index], buffer, sizeof buffer);
  std::string text = buffer;
  const std::size_t length = static_cast<std::size_t>(FIELDS[index].length);
  std::string trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
  std::string shown = filled[index].shown;
  shown = shown.substr(0, shown.find_last_not_of(' ') + 1);
  if (!filled[index].host.empty() && trimmed == shown &&
      filled[index].host.find(' ') == std::string::npos) {
    text = filled[index].host;
  } else {
    text = from_cp437(text);
  }
  if (text.size() < length) text.resize(length, ' ');
  return text;
}

// A line of the form, cut to `width` characters and padded to it.
std::string cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  text.resize(width, ' ');
  return text;
}

// The two full-path lines under the path fields.
void show_full_paths() {
  if (form.fields[4] == nullptr) return;
  std::array<std::string, 5> texts;
  for (int i = 0; i < FIELD_COUNT; ++i) texts[static_cast<std::size_t>(i)] = field_text(i);
  FormPaths paths = form_paths(texts);
  form_path1 = paths.path1;
  form_path2 = paths.path2;
  std::string message;
  // Row 2 ends before the "Files" label; row 6 runs to the form's edge.
  constexpr std::size_t ROW2_WIDTH = 56, ROW6_WIDTH = 73;
  std::string line2, line6;
  // Shown as the run will take them: in capitals, as the listing shows them.
  if (resolve_paths(upper_path_argument(form_path1), upper_path_argument(form_path2), p1, p2,
                    message) == 0) {
    line2 = "In full: " + to_cp437(p1.full);
    line6 = "In full: " + to_cp437(p2.full);
  } else {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
      message.pop_back();
    }
    line6 = to_cp437(message);
  }
  window_print(menu_state.form, 1, 2, 2, "%s", cut(line2, ROW2_WIDTH).c_str());
  window_print(menu_state.form, 1, 6, 2, "%s", cut(line6, ROW6_WIDTH).c_str());
}

int field_enter(InputField* field) {
  field_set_colours(field, 0x0F, 0x3F);
  show_full_paths();
  return 1;
}

int field_leave(InputField* field) {
  field_set_colours(field, 0x0F, 0x70);
  show_full_paths();
  return 1;
}

// ---------------------------------------------------------------------------
// The screen.

void build_screen() {
  winlib_set(SET_BACKGROUND_ATTR, 0);
  winlib_set(SET_WINDOW_ATTR, 0x0B);
  winlib_set(SET_BORDER_ATTR, 0x0B);
  winlib_set(SET_WINDOW_ATTR, 0x0E);
  winlib_set(SET_BORDER_STYLE, -1);
  winlib_set(SET_BORDER_JOIN, 1);

  Window* bg = window_open(0, 0, 80, 25);
  menu_state.background = bg;
  if (!break_key_added) {
    hotkey_add(KEY_CTRL_C, note_break, nullptr);
    break_key_added = true;
  }
  window_output = 1;

  window_set_attr(bg, 0x0B);
  window_draw_joined_box(bg, BOX_DOUBLE, 0, 0, 77, 24);
  window_draw_joined_hline(bg, BOX_SINGLE, 0, 77, 2);
  window_set_attr(bg, 0x0E);
  window_print(bg, 63, 1, -1, "%s", format_stamp(std::time(nullptr)).c_str());
  window_print(bg, 2, 1, 14, "%s", banner);
  const char arrows[] = "  \x18\x19\x1a\x1b  ";
  const int length = static_cast<int>(std::strlen(arrows));
  window_print(bg, (79 - length) / 2, 24, -1, "%s", arrows);

  // The help file is looked for once: a restart does not report it missing again.
  static bool help_searched = false;
  if (!help_searched) {
    help_search_file();
    help_searched = true;
  }
  help_install_hook();
  mouse_init();
  results_create();
}

void build_form() {
  if (form_scheme < 0) {
    form_scheme = colour_scheme_add(0, 14, 112, 7, 63, 112, 8);
  } else {
    colour_scheme_apply(form_scheme);
  }
  winlib_set(SET_FIELD_INPUT_ATTR, 0x70);
  winlib_set(SET_FIELD_PROMPT_ATTR, 0x0F);
  winlib_set(SET_DISABLED_ATTR, 0x07);
  winlib_set(SET_BUTTON_HOTKEY_ATTR, 0x7F);
  winlib_set(SET_CHECK_HOTKEY_ATTR, 0x0F);
  set_bright_backgrounds(0);

  Window* w = window_open(2, 3, 74, 21);
  menu_state.form = w;
  if (w == nullptr) {
    report("Unable to open form window");
    // Without its window the form has nothing to wait on: the program ends
    // rather than loop.
    fatal("Unable to open form window");
  }
  if (confine_pointer(w) != 0) report("Unable to limit mouse");

  window_print(w, 6, 0, 14, "Drive                Directory");
  window_print(w, 58, 2, 14, "Files");
  window_print(w, 0, 1, 14, "Path");
  window_print(w, 0, 5, 14, "Path");

  for (int i = 0; i < FIELD_COUNT; ++i) {
    if (form.fields[i] != nullptr) field_destroy(form.fields[i]);
    const std::string templ(static_cast<std::size_t>(FIELDS[i].length), '_');
    const std::string mask(static_cast<std::size_t>(FIELDS[i].length), 'l');
    InputField* f = field_create(FIELDS[i].prompt, templ.c_str());
    form.fields[i] = f;
    field_set_help_topic(f, HELP_TOPICS[i]);
    field_set_type(f, 1);
    field_set_mask(f, mask.c_str());
    form_place_field(w, FIELDS[i].column, FIELDS[i].row, f);
    field_set_procedures(f, field_enter, field_leave);
  }
  fill_field(0, p1.drive);
  fill_field(1, p1.dir);
  fill_field(2, p2.drive);
  fill_field(3, p2.dir);
  fill_field(4, p2.file);

  for (int k = 0; k < BOX_COUNT; ++k) {
    const CellPlace place = form_box_place(k);
    ControlItem* box = checkbox_add(w, OPTION_LABELS[k].label, place.column, place.row, BOX_ID + k,
                                    0, &box_states[k]);
    if (box == nullptr) fatal("Can't add checkbox item %d", k);
    item_set_property(box, PROP_ATTR_FIRST + CATTR_BRACKETS_FOCUSED, 0x3F, 0);
    form.items[BOX_FIRST + k] = box;
  }
  for (int b = 0; b < 4; ++b) {
    ControlItem* button =
        button_add(w, BUTTONS[b].label, BUTTONS[b].column, BUTTONS[b].row, BUTTONS[b].key, 0);
    if (button == nullptr) report("Can't add button item %d", b);
    form.items[BUTTON_FIRST + b] = button;
  }
  form_set_exit_keys(EXIT_KEYS);
}

// ---------------------------------------------------------------------------
// The loop.

bool is_box(int index) {
  return index >= BOX_FIRST && index < BOX_FIRST + BOX_COUNT;
}

void set_item_focus(int index, bool focused) {
  if (index < BOX_FIRST || index >= ITEM_COUNT) return;
  ControlItem* item = form.items[index];
  if (item == nullptr) return;
  const int hot_property = PROP_ATTR_FIRST + (is_box(index) ? CATTR_HOTKEY : BATTR_HOTKEY);
  const int hot_attr = focused ? 0x3F : is_box(index) ? 0x0F : 0x7F;
  item_set_property(item, PROP_FOCUSED, focused ? 1 : 0, 1);
  item_set_property(item, hot_property, hot_attr, 1);
}

// The field hot key for a press on the form's path rows; else the code.
int map_press(const InputEvent& event, int code) {
  if (event.window != menu_state.form) return code;
  if (event.row == 1) return event.col > 12 ? 'a' : '1';
  if (event.row == 5) return event.col > 12 ? 'b' : '2';
  if (event.row == 3) return 'l';
  return code;
}

// The item the key stands for (-1: none); a box identifier becomes the box's
// hot key and is not an activation.
int match_item(int& key, int& activate) {
  for (int i = 0; i < ITEM_COUNT; ++i) {
    if (is_box(i) && key == BOX_ID + (i - BOX_FIRST)) {
      key = HOT_KEYS[i];
      activate = 0;
      return i;
    }
    if (key == HOT_KEYS[i]) return i;
    if (key >= 'a' && key <= 'z' && key - 'a' + 'A' == HOT_KEYS[i]) return i;
  }
  return -1;
}

void go() {
  // Each run does what the boxes show: the options the form offers start from
  // their defaults (the trace of /l is not on the form and stays as it is).
  const std::uint16_t trace_on = run_options.trace_on;
  run_options = RunOptions{};
  run_options.trace_on = trace_on;
  std::vector<std::string> args = go_arguments(form_path1, form_path2, box_states);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  parse_arguments(static_cast<int>(argv.size()), argv.data());
  run_and_show();
}

struct Loop {
  int focus = 0;
  int key = '1';
};

void loop_pass(Loop& s) {
  pointer_show();
  if (menu_state.immediate_run) {
    run_and_show();
    program_exit(0);
  }
  results_hide();
  window_show(menu_state.form);
  window_raise(menu_state.form);

  if (s.focus < FIELD_COUNT) {
    window_take_cursor(menu_state.form);
    int start = -1;
    int folded = s.key >= 'A' && s.key <= 'Z' ? s.key - 'A' + 'a' : s.key;
    for (int i = 0; i < FIELD_COUNT; ++i) {
      if (folded == HOT_KEYS[i]) start = i;
    }
    // A key that names no field (one the editor ended with and nothing took)
    // edits the field in focus: the focus never rests on a field unedited.
    if (start < 0) start = s.focus;
    s.key = form_run(menu_state.form, form.fields[start]);
    cursor_release();
    act_on_break();
    if (is_mouse_code(s.key)) {
      // A press the editor put back: the regions have their turn.
      InputEvent event;
      read_event(&event);
      region_dispatch(&event);
    }
    s.focus = s.key == KEY_UP ? ITEM_COUNT : FIELD_COUNT - 1;
  } else {
    InputEvent event;
    s.key = menu_next_event(&event);
    if (s.key == MOUSE_LEFT_PRESS) s.key = map_press(event, s.key);
  }

  int activate = 1;
  if ((s.key == ' ' || s.key == 13) && s.focus < ITEM_COUNT) s.key = HOT_KEYS[s.focus];
  if (s.key == KEY_F1) {
    if (s.focus < ITEM_COUNT) help_show_topic(HELP_TOPICS[s.focus]);
    return;
  }
  if (s.key == 9) s.key = KEY_DOWN;
  if (s.key == KEY_SHIFT_TAB) s.key = KEY_UP;
  const int previous = s.focus;

  const int to = form_focus_move(s.focus, s.key);
  if (to >= 0) {
    activate = 0;
    s.focus = to;
    s.key = HOT_KEYS[to];
  }

  const int matched = match_item(s.key, activate);
  if (matched >= 0) {
    if (matched != previous) {
      set_item_focus(previous, false);
      set_item_focus(matched, true);
    }
    s.focus = matched;
    if (activate && is_box(matched)) {
      ControlItem* box = form.items[matched];
      item_set_property(box, PROP_CHECKED, item_get_property(box, PROP_CHECKED) ? 0 : 1, 1);
    }
  } else if (s.focus >= ITEM_COUNT) {
    s.focus = previous < ITEM_COUNT ? previous : 0;
  }
  if (box_states[BOX_D] != 0 && box_states[BOX_B] == 0) {
    help_show_topic("/B forced");
    item_set_property(form.items[BOX_FIRST + BOX_B], PROP_CHECKED, 1, 1);
  }
  if (!activate || matched < 0) return;
  if (s.key == KEY_F9) doc_viewer_show();
  if (s.key == KEY_ESC) program_exit(0);
  if (s.key == KEY_F10) go();
}

[[noreturn]] void form_loop() {
  Loop s;
  for (;;) {
    try {
      loop_pass(s);
    } catch (const RestartLoop&) {
      if (menu_state.immediate_run) program_exit(0);
    }
  }
}

}  // namespace

void note_automatic_chosen() {
  box_states[BOX_Y] = 1;
  // While the form's window is up its box shows it at once; a rebuilt form
  // takes it from the state word.
  ControlItem* box = form.items[BOX_FIRST + BOX_Y];
  if (box != nullptr && window_is_valid(menu_state.form)) {
    item_set_property(box, PROP_CHECKED, 1, 1);
  }
}

void main_form_run(int path_count) {
  std::string message;
  if (resolve_paths(form_path1, form_path2, p1, p2, message) != 0) fatal("%s", message.c_str());
  menu_state.immediate_run = path_count;
  // /t on the command line shows in its box: every Go takes the options from
  // the boxes, so the record is kept for the form's runs too.
  if (run_options.track_deletions != 0) box_states[BOX_T] = 1;
  for (;;) {
    try {
      build_screen();
      build_form();
      form_loop();
    } catch (const RestartScreen&) {
      pointer_hide();
      window_close_all();
      mouse_shutdown();
      menu_state.immediate_run = 0;
    }
  }
}
