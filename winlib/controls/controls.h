// The window library's controls: control items (push buttons, check boxes,
// radio buttons), forms of input fields, the field editor with its picture
// masks, and colour schemes.
//
// Items never run loops of their own: an activated item posts its key into
// the input queue, where the caller's next read of an input event finds it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

// ===========================================================================
// Control items
// ===========================================================================

// Error codes of this module.
constexpr int ERR_UNKNOWN_COMMAND = 4;      // set form key: not F000h-F013h
constexpr int ERR_EXIT_LIST_TOO_LONG = 28;  // more than 101 exit keys
constexpr int ERR_NO_FORM = 41;             // the window has no form
constexpr int ERR_FIELD_NOT_IN_FORM = 43;
constexpr int ERR_VALUE_LENGTH = 44;   // the value's length differs from the template's
constexpr int ERR_FIELD_WIDTH = 45;    // the field does not fit the content width
constexpr int ERR_PROTECT_VALUE = 46;  // protected flag other than 0 or 1
constexpr int ERR_ITEM_FIT = 49;       // the item does not fit the window's content
constexpr int ERR_NOT_FIELD = 52;      // not in handle list 2
constexpr int ERR_NOT_ITEM = 58;       // not in its window's item list
constexpr int ERR_PROPERTY = 59;       // unknown property number
constexpr int ERR_MASK_LENGTH = 62;    // picture mask and template differ in length

// Operation numbers.
constexpr int OP_FIELD_SET_PROCEDURES = 51;
constexpr int OP_FIELD_SET_COLOURS = 52;
constexpr int OP_FIELD_CREATE = 54;
constexpr int OP_FORM_REMOVE_FIELD = 55;
constexpr int OP_FIELD_SET_ECHO = 56;
constexpr int OP_FORM_SET_KEY = 57;
constexpr int OP_FIELD_DESTROY = 58;
constexpr int OP_FIELD_GET_VALUE = 59;
constexpr int OP_FIELD_GET_FORMATTED = 63;
constexpr int OP_FIELD_GET_HELP_TOPIC = 64;
constexpr int OP_FIELD_SET_HELP_TOPIC = 65;
constexpr int OP_FORM_INSERT_FIELD = 66;
constexpr int OP_FIELD_SET_PROTECTED = 70;
constexpr int OP_FIELD_SET_TYPE = 71;
constexpr int OP_FIELD_SET_VALUE = 72;
constexpr int OP_FIELD_SET_FILTER = 76;
constexpr int OP_FORM_PLACE_FIELD = 47;
constexpr int OP_FORM_RUN = 48;
constexpr int OP_FIELD_SET_HOLD_AT_END = 104;
constexpr int OP_FORM_SET_EXIT_KEYS = 105;
constexpr int OP_FIELD_SET_FILL = 107;
constexpr int OP_BUTTON_ADD = 129;
constexpr int OP_ITEM_DELETE = 130;
constexpr int OP_ITEM_BY_INDEX = 131;
constexpr int OP_ITEM_SET_PROPERTY = 132;
constexpr int OP_ITEM_GET_PROPERTY = 133;
constexpr int OP_ITEM_REDRAW = 134;
constexpr int OP_ITEM_SET_HANDLER = 135;
constexpr int OP_ITEM_SET_DRAW = 136;
constexpr int OP_ITEM_MOVE = 137;
constexpr int OP_CHECKBOX_ADD = 138;
constexpr int OP_RADIO_ADD = 139;
constexpr int OP_FIELD_GET_TRIMMED = 159;
constexpr int OP_FIELD_SET_MASK = 161;
constexpr int OP_FIELD_SET_CLEAR_FIRST = 162;
constexpr int OP_FIELD_SET_CURSOR_START = 163;
constexpr int OP_ITEM_SET_CALLBACK = 171;
constexpr int OP_FORM_DRAW = 172;
constexpr int OP_FORM_DRAW_FIELD_AT = 173;
constexpr int OP_BUTTON_SET_WIDTH = 174;
constexpr int OP_ITEM_GET_LABEL = 178;

// Item kinds.
constexpr int ITEM_BUTTON = 1;
constexpr int ITEM_CHECKBOX = 2;
constexpr int ITEM_RADIO = 3;

// Messages an item's handler receives (besides the mouse press codes
// F011h, F012h and F014h from its regions).
constexpr int MSG_ERASE = 0xE001;
constexpr int MSG_NOTHING = 0xE100;
constexpr int MSG_DRAW = 0xE101;
constexpr int MSG_BEFORE_MOVE = 0xE102;
constexpr int MSG_DELETE = 0xE103;
constexpr int MSG_ACTIVATE = 0xE104;
constexpr int MSG_CHECKED_CHANGED = 0xE106;
constexpr int MSG_WINDOW_DESTROYED = 0xE108;

// Flags of items.
constexpr std::uint16_t ITEM_LEFT_BUTTON = 0x0001;
constexpr std::uint16_t ITEM_RIGHT_BUTTON = 0x0002;
constexpr std::uint16_t ITEM_MIDDLE_BUTTON = 0x0004;
constexpr std::uint16_t ITEM_CLICK_AT_ONCE = 0x0010;
constexpr std::uint16_t ITEM_TRACK_PRESS = 0x0020;
constexpr std::uint16_t BUTTON_SHADOW_LEFT = 0x0100;
constexpr std::uint16_t BUTTON_SHADOW_RIGHT = 0x0200;
constexpr std::uint16_t BUTTON_FRAME = 0x0400;
constexpr std::uint16_t BUTTON_ALIGN_LEFT = 0x2000;
constexpr std::uint16_t BUTTON_ALIGN_RIGHT = 0x4000;
constexpr std::uint16_t BUTTON_DEFAULT_FLAGS = 0x1200;
constexpr std::uint16_t CHECK_MARK_FIRST = 0x0100;
constexpr std::uint16_t CHECK_POST_ONLY = 0x0400;  // activation does not change the state
constexpr std::uint16_t CHECK_DEFAULT_FLAGS = 0x1100;

// Property numbers (get accepts 1-42, set 7-42).
constexpr int PROP_KIND = 1;
constexpr int PROP_COLUMN = 2;
constexpr int PROP_ROW = 3;
constexpr int PROP_WIDTH = 4;
constexpr int PROP_HEIGHT = 5;
constexpr int PROP_KEY = 6;
constexpr int PROP_PRESSED = 7;
constexpr int PROP_FOCUSED = 8;
constexpr int PROP_CHECKED = 9;
constexpr int PROP_DISABLED = 10;
constexpr int PROP_GLYPH_FIRST = 11;  // 11-18
constexpr int PROP_ATTR_FIRST = 19;   // 19-34
constexpr int PROP_FLAGS = 35;
constexpr int PROP_HOTKEY_START = 36;
constexpr int PROP_HOTKEY_END = 37;
constexpr int PROP_STYLE_OR_GROUP = 38;
constexpr int PROP_STYLE_FOCUSED_OR_MARK = 39;
constexpr int PROP_HOTKEY_LINE = 40;
constexpr int PROP_SPARE_1 = 41;
constexpr int PROP_SPARE_2 = 42;

// Glyph slots (property 11 + slot). Buttons: shadow top, side, bottom.
// Check boxes and radio buttons: clear mark, set mark, left, right bracket.
// Slot 7: the character under the item's corner at creation.
constexpr int GLYPH_SHADOW_TOP = 0;
constexpr int GLYPH_SHADOW_SIDE = 1;
constexpr int GLYPH_SHADOW_BOTTOM = 2;
constexpr int GLYPH_MARK_CLEAR = 0;
constexpr int GLYPH_MARK_SET = 1;
constexpr int GLYPH_LEFT_BRACKET = 2;
constexpr int GLYPH_RIGHT_BRACKET = 3;
constexpr int GLYPH_BACKGROUND = 7;

// Attribute slots (property 19 + slot) of a push button.
constexpr int BATTR_NORMAL = 0;
constexpr int BATTR_PRESSED = 1;
constexpr int BATTR_FOCUSED = 2;
constexpr int BATTR_FOCUSED_PRESSED = 3;
constexpr int BATTR_HOTKEY = 4;
constexpr int BATTR_SHADOW = 5;
constexpr int BATTR_FRAME_WINDOW = 6;
constexpr int BATTR_BACKGROUND = 7;
constexpr int BATTR_DISABLED = 8;
// Attribute slots of a check box or radio button.
constexpr int CATTR_LABEL = 0;
constexpr int CATTR_LABEL_FOCUSED = 1;
constexpr int CATTR_MARK = 2;
constexpr int CATTR_MARK_FOCUSED = 3;
constexpr int CATTR_MARK_PRESSED = 4;
constexpr int CATTR_HOTKEY = 5;
constexpr int CATTR_BRACKETS = 6;
constexpr int CATTR_BACKGROUND = 7;
constexpr int CATTR_MARK_CHECKED = 8;
constexpr int CATTR_LABEL_CHECKED = 9;
constexpr int CATTR_BRACKETS_FOCUSED = 10;
constexpr int CATTR_BRACKETS_CHECKED = 11;
constexpr int CATTR_DISABLED = 12;

struct ControlItem;
using ItemHandler = int (*)(ControlItem* item, int message, InputEvent* event);
using ItemDraw = void (*)(ControlItem* item);
using ItemCallback = int (*)(InputEvent* event);

// A control item, on the near heap, in its window's list (Window::controls),
// newest first. Every field 0 at creation.
struct ControlItem {
  ControlItem* next;
  Window* window;
  std::int16_t kind;
  std::int16_t column, row;    // top-left cell in the window's content
  std::int16_t width, height;  // shadow and frame included
  std::uint16_t key;           // posted on activation; an identifier for boxes
  std::uint16_t pressed;
  std::uint16_t focused;
  std::uint16_t checked;
  std::uint16_t disabled;
  std::uint16_t glyphs[8];
  std::uint8_t attributes[16];
  std::uint16_t flags;
  std::int16_t hotkey_start, hotkey_end;  // display positions, end exclusive
  std::int16_t style_or_group;
  std::int16_t style_focused_or_mark;
  std::int16_t hotkey_line;
  std::int16_t spare[2];
  char* label;  // display text without hot-key marks, owned
  ItemHandler handler;
  ItemDraw draw;
  std::int16_t* state;  // the caller's state variable, or null
  ItemCallback callback;
};

// --- Hot-key marks ----------------------------------------------------------
// Splits a label (one line) into its display text: the marker (setting 62
// unless given; 0 switches marking off) is dropped, two markers in a row give
// one marker character, and the span between two markers (one character when
// never closed) is the hot-key span. Writes at most size - 1 characters and a
// NUL into display (display may be null); *start and *end (end exclusive) are
// equal when there is no span. Returns the display length.
int label_display(const char* label, int marker, char* display, int size, int* start, int* end);

// --- Operations (0, or -1 with a code, unless stated) ---------------------
// Operation 129: a push button, or null with code 8, 6 or 49.
ControlItem* button_add(Window* window, const char* label, int column, int row, int key, int flags);
int item_delete(ControlItem* item);                 // operation 130; null: 0
ControlItem* item_by_index(Window* window, int n);  // operation 131: 0 = newest
int item_redraw(ControlItem* item);                 // operation 134: the handler's result
int item_set_handler(ControlItem* item, ItemHandler handler);     // operation 135
int item_set_draw(ControlItem* item, ItemDraw draw);              // operation 136
int item_move(ControlItem* item, int column, int row);            // operation 137
int item_set_callback(ControlItem* item, ItemCallback callback);  // operation 171
// Operation 174: width <= 0 unchanged; alignment 17 left, 18 right, -1
// unchanged, any other centred.
int button_set_width(ControlItem* item, int width, int alignment);
const char* item_label(ControlItem* item);  // operation 178: null on failure
// Operation 132: the previous value, or -1 (codes 58, 59).
int item_set_property(ControlItem* item, int property, int value, int redraw);
// Operation 133: the value, or -1 (codes 58, 59).
int item_get_property(ControlItem* item, int property);
// 1 when the item is in its window's list and the window is valid.
int item_is_valid(const ControlItem* item);
// Sends a message to the item's handler: its result (0 without a handler).
int item_send(ControlItem* item, int message, InputEvent* event);
// The item whose callback is running, or null. (A callback's event names
// the window, and its region value is the item's index in the window's list.)
ControlItem* item_in_callback();

// The standard handlers and drawing procedures.
int button_handler(ControlItem* item, int message, InputEvent* event);
void button_draw(ControlItem* item);
int checkbox_handler(ControlItem* item, int message, InputEvent* event);
void checkbox_draw(ControlItem* item);
// Fills the item's rectangle with its saved background cell.
void item_erase(ControlItem* item);

// Operation 138: a check box, or null with code 8, 6 or 49. state may be null.
ControlItem* checkbox_add(Window* window, const char* label, int column, int row, int key,
                          int flags, std::int16_t* state);
// Operation 139: a radio button of a group.
ControlItem* radio_add(Window* window, const char* label, int column, int row, int key, int group,
                       int flags, std::int16_t* state);

// ===========================================================================
// Input fields and forms
// ===========================================================================

struct InputField;
using FieldProcedure = int (*)(InputField* field);        // 1: redraw the input positions
using FieldFilter = int (*)(InputField* field, int key);  // bits: 1 redraw, 2 accept, 4 stay

// An input field, on the near heap, entered in handle list 2.
struct InputField {
  std::uint8_t protect;  // 1: the form run skips the field
  std::uint8_t echo;     // 0 blanks, 1 the value, 2 or more this character
  std::uint8_t type;
  std::uint8_t fill;  // 0: the type's blank
  std::uint8_t hold_at_end;
  std::uint8_t clear_on_first_key;
  std::uint16_t cursor_start;  // 0, 1000h, 2000h + c, 3000h + k
  char* prompt;
  std::uint8_t prompt_attr;
  char* templ;  // "_" = one input position
  std::uint8_t input_attr;
  char* mask;   // as long as the template, or null
  char* value;  // one character per input position, NUL-terminated
  char* help_topic;
  FieldProcedure enter;
  FieldProcedure leave;
  std::uint8_t filter_mode;  // 0 on leaving, 1 on every character
  FieldFilter filter;
};

// An entry of a window's form, in the order the user visits the fields.
struct FormEntry {
  std::int16_t column, row;  // where the prompt starts
  InputField* field;
  FormEntry* previous;
  FormEntry* next;
};

// Field editor commands F000h-F013h.
constexpr int FORM_KEY_COUNT = 20;
constexpr int CMD_RIGHT = 0xF000;
constexpr int CMD_LEFT = 0xF001;
constexpr int CMD_DOWN = 0xF002;
constexpr int CMD_UP = 0xF003;
constexpr int CMD_BACKSPACE = 0xF004;
constexpr int CMD_DELETE = 0xF005;
constexpr int CMD_INSERT = 0xF006;
constexpr int CMD_FIRST_FIELD = 0xF007;
constexpr int CMD_LAST_FIELD = 0xF008;
constexpr int CMD_WORD_RIGHT = 0xF009;
constexpr int CMD_WORD_LEFT = 0xF00A;
constexpr int CMD_END = 0xF00B;
constexpr int CMD_HOME = 0xF00C;
constexpr int CMD_NEXT_WRAP = 0xF00D;
constexpr int CMD_PREVIOUS_WRAP = 0xF00E;
constexpr int CMD_CLEAR = 0xF00F;
constexpr int CMD_CLEAR_TO_END = 0xF010;
constexpr int CMD_ENTER = 0xF011;

// Navigation codes of the field editor.
constexpr int NAV_STAY = 0;
constexpr int NAV_NEXT = 1;
constexpr int NAV_PREVIOUS = -1;
constexpr int NAV_NEXT_WRAP = 6;
constexpr int NAV_PREVIOUS_WRAP = -6;
constexpr int NAV_FIRST = -3;
constexpr int NAV_LAST = 3;
constexpr int NAV_EXIT = -2;
constexpr int NAV_PRESS_IN_FORM = 4;
constexpr int NAV_PRESS_OUTSIDE = 5;

// Cursor start modes.
constexpr std::uint16_t CURSOR_AT_END = 0x1000;       // last position, right entry
constexpr std::uint16_t CURSOR_BEFORE_CHAR = 0x2000;  // + c
constexpr std::uint16_t CURSOR_SKIP = 0x3000;         // + k

// Type bits of unmasked fields.
constexpr std::uint8_t TYPE_PRINTABLE = 0x01;
constexpr std::uint8_t TYPE_LETTERS = 0x02;
constexpr std::uint8_t TYPE_DIGITS = 0x04;
constexpr std::uint8_t TYPE_BLANK = 0x08;
constexpr std::uint8_t TYPE_SIGNS = 0x10;
constexpr std::uint8_t TYPE_POINT = 0x20;

// The field the form run is on, or null.
extern InputField* form_current_field;
// The editor's insert mode: one switch for all fields, 0 (overwrite) at start.
extern int field_insert_mode;
// The key bound to each command (index command - F000h).
extern std::uint16_t form_keys[FORM_KEY_COUNT];
// Puts the default keys back.
void form_reset_keys();

// --- Fields ----------------------------------------------------------------
InputField* field_create(const char* prompt, const char* templ);  // operation 54
int field_destroy(InputField* field);                             // operation 58
int field_set_procedures(InputField* field, FieldProcedure enter, FieldProcedure leave);  // 51
int field_set_colours(InputField* field, int prompt_attr, int input_attr);                // 52
int field_set_echo(InputField* field, int echo);                                          // 56
int field_set_fill(InputField* field, int ch);                                            // 107
int field_set_protected(InputField* field, int flag);                                     // 70
int field_set_type(InputField* field, int type);         // operation 71: also clears the value
int field_set_type_only(InputField* field, int type);    // operation 71
int field_set_hold_at_end(InputField* field, int flag);  // 104
int field_set_filter(InputField* field, FieldFilter filter, int mode);  // 76
int field_set_mask(InputField* field, const char* mask);                // 161: clears the value
int field_set_clear_on_first_key(InputField* field, int flag);          // 162: previous flag
int field_set_cursor_start(InputField* field, int mode, int n);         // 163
// Operation 64: copies the topic into buffer (size bytes); its length, 0 for none.
int field_get_help_topic(InputField* field, char* buffer, int size);
int field_set_help_topic(InputField* field, const char* name);  // operation 65
// Operation 59: the value (fill characters kept) into buffer; its length.
int field_get_value(InputField* field, char* buffer, int size);
// Operation 63: the template with each "_" replaced; template length + 1.
int field_get_formatted(InputField* field, char* buffer, int size);
// Operation 159: the value without trailing blanks; its length.
int field_get_trimmed(InputField* field, char* buffer, int size);
// Operation 72: the characters taken; the rest is padded with blanks.
int field_set_value(InputField* field, const char* text);
// 1 when the field is in handle list 2.
int field_is_valid(const InputField* field);
// Number of input positions.
int field_length(const InputField* field);
// The blank of input position i (0-based).
char field_blank(const InputField* field, int i);

// --- Forms -----------------------------------------------------------------
int form_place_field(Window* window, int column, int row, InputField* field);  // operation 47
int form_insert_field(Window* window, int column, int row, InputField* field,
                      InputField* after);                  // operation 66
int form_remove_field(Window* window, InputField* field);  // operation 55
// Operation 48: the key that ended the form, or -1.
int form_run(Window* window, InputField* start);
int form_run_from_start(Window* window);
int form_draw(Window* window, InputField* field);  // operation 172: null draws all
int form_draw_field_at(Window* window, int column, int row, InputField* field);  // 173
int form_set_key(int command, int key);                                          // 57
// Operation 105: a 0-terminated list (at most 101 keys), copied, so the
// caller's list need not outlive the form runs; null clears the list.
int form_set_exit_keys(const std::uint16_t* keys);
// The field editor: edits one field whose prompt starts at (column, row).
// On entry *key is the key that ended the previous field; on return the key
// that ended this one. Returns a navigation code.
int field_edit(Window* window, int column, int row, InputField* field, int* key);

// --- Colour schemes --------------------------------------------------------
constexpr int SCHEME_COUNT = 32;
struct ColourScheme {
  std::uint8_t slots[8];  // seven attributes and a glyph
};
extern ColourScheme colour_schemes[SCHEME_COUNT];
extern int colour_scheme_count;  // 17 at start
// The new scheme's index (the 32nd and later replace index 31); applied at once.
// A scheme added before with the same seven attributes is applied again and
// its index returned: nothing is added.
int colour_scheme_add(int a0, int a1, int a2, int a3, int a4, int a5, int a6);
int colour_scheme_apply(int index);  // 0, or -1 outside 0-31
// 0 bright backgrounds, 1 blinking.
void set_bright_backgrounds(int flag);
// Puts the schemes back as at load (for tests and restarts).
void colour_schemes_reset();

// ===========================================================================
// Help files
//
// One help file is open at a time, with an index of its topics; a topic
// window holds the text of one topic. Topics may also come from a table of
// lines in memory (built-in topics), which are searched before the file.
//
// The format: a topic line is "(" in the first column, the topic name, ")"
// and anything after it; "(end)" ends the file; every other line is a text
// line of the current topic. Only the first 8 characters of a name count,
// compared without regard to the case of A-Z.
// ===========================================================================

constexpr int ERR_HELP_OPEN = 39;    // the help file cannot be opened
constexpr int ERR_HELP_FORMAT = 40;  // not a valid help file (or table of topics)

constexpr int OP_HELP_OPEN = 95;
constexpr int OP_HELP_TOPIC_WINDOW = 96;
constexpr int OP_HELP_LOAD_BUILTIN = 99;

// Line classes.
constexpr int HELP_LINE_UNREADABLE = -1;  // end of the file, or a line too long
constexpr int HELP_LINE_END = 1;          // "(end)"
constexpr int HELP_LINE_TOPIC = 2;        // the line is rewritten to the bare name
constexpr int HELP_LINE_TEXT = 3;

constexpr int HELP_NAME_LENGTH = 8;  // characters of a topic name that count
constexpr int HELP_MAX_LINES = 400;  // text lines of one topic

// One topic of the open file (offset: the file position just after its topic
// line) or of the built-in table (offset: the index of its first text line).
struct HelpTopic {
  char name[HELP_NAME_LENGTH + 1];
  std::uint16_t width;   // the longest text line
  std::uint16_t height;  // number of text lines
  std::int32_t offset;
  HelpTopic* next;
};

// Operation 95: closes the open file, then opens `name` (a DOS path; a bare
// file name not found as given is looked for along the DOS path) and builds
// its index. A null name only closes. 0, or -1 with code 39, 40 or 6; after a
// failure no file is open.
int help_open(const char* name);
// Operation 96: a window holding the topic at (column, row), width or height
// 0 = the topic's, cut to the screen; content at least the topic's size;
// shown only when setting 21 says so. Null for an unknown topic (no code) or
// with window_create's code.
Window* help_topic_window(const char* topic, int column, int row, int width, int height);
// Operation 99: a table of lines (the file's forms, ending with "(end)", and
// a null pointer after the last line) whose topics are searched before the
// file's. The table is used in place and must outlive its use. A null table
// only drops the current one. 0, or -1 with code 40 or 6.
int help_load_builtin(const char* const* lines);
// Reads the next line of the open file into buffer (size bytes): at most
// screen columns - 1 characters (80 columns when the width is not known),
// the line feed included, and never more than the buffer holds. The class of
// the line, its line feed removed.
int help_read_line(char* buffer, int size);
// The class of a line; a topic line is rewritten in place to the bare name.
int help_classify_line(char* line);
// Reads at most `limit` characters of a DOS text file into buffer (limit + 1
// bytes, NUL-terminated), up to and including a line feed: a carriage return
// before a line feed is dropped, and Ctrl+Z ends the file (it is left unread,
// so every later read ends there too). The number of characters read; 0 at
// the end of the file.
int dos_text_read(std::FILE* file, char* buffer, int limit);
// The open file's index in file order, or null when no file is open.
const HelpTopic* help_topics();
// The built-in index in table order, or null.
const HelpTopic* help_builtin_topics();
