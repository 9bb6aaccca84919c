// The window library's screen subsystem: the library state, the numbered
// settings, start-up and shutdown, the hook table, small shared utilities
// (attributes, far memory, cells, handle lists), and the windows.
//
// This header also holds the settings numbers, error codes and operation
// numbers shared by the whole window library.
#pragma once

#include <cstdint>

#include "host/pc/pc.h"

// ===========================================================================
// Library state
// ===========================================================================

struct Window;      // a window record; a window handle is its address (below)
struct InputEvent;  // an event of the input module
struct HotKey;      // a hot key of the input module

// ---------------------------------------------------------------------------
// Cells. A cell is 16 bits: the character (code page 437) in the low byte and
// the PC text attribute in the high byte.
using Cell = std::uint16_t;
inline Cell make_cell(std::uint8_t ch, std::uint8_t attr) {
  return static_cast<Cell>((attr << 8) | ch);
}

// ---------------------------------------------------------------------------
// The numbered settings: 85 signed 16-bit words.
constexpr int SETTINGS_COUNT = 85;

constexpr int SET_DISPLAY_MODE = 0;      // display mode for start-up, 0-8
constexpr int SET_SAVE_UNDER = 1;        // windows keep what lies under them
constexpr int SET_KEEP_SCREEN = 2;       // 1: save the initial screen, put it back
constexpr int SET_BORDER_JOIN = 3;       // border lines merge with lines on screen
constexpr int SET_TITLE_EDGE_ATTR = 4;   // a titled edge takes the title attribute
constexpr int SET_MENU_BELL = 10;        // menus ring on an unused key
constexpr int SET_MENU_LABEL_ATTR = 11;  // menu label attribute
constexpr int SET_MENU_BAR_ATTR = 12;    // menu highlight-bar attribute
constexpr int SET_MENU_CLOSE_ON_CHOICE = 13;
constexpr int SET_BORDER_STYLE = 14;  // -1 none, style * 256, or one character
constexpr int SET_BORDER_ATTR = 15;
constexpr int SET_TOP_TITLE_ATTR = 16;
constexpr int SET_TOP_TITLE_ALIGN = 17;  // 17 left, 18 right, else centred
constexpr int SET_BOTTOM_TITLE_ATTR = 18;
constexpr int SET_BOTTOM_TITLE_ALIGN = 19;
constexpr int SET_WINDOW_ATTR = 20;  // content colour of window_open
constexpr int SET_SHOW_NOW = 21;     // window_open shows the window at once
constexpr int SET_WRAP = 22;         // teletype output wraps at line end
constexpr int SET_SCROLL = 23;       // new windows scroll past the last row
constexpr int SET_FIELD_INPUT_ATTR = 24;
constexpr int SET_FIELD_PROMPT_ATTR = 25;
constexpr int SET_FIELD_TYPE = 26;
constexpr int SET_FIELD_CHECK_TYPE = 27;
constexpr int SET_FIELD_BELL = 28;
constexpr int SET_FIELD_HELP_ON_REFUSED = 29;
constexpr int SET_FIELD_STAY_AT_END = 30;
constexpr int SET_HELP_KEY = 31;  // key code of the help key (F1)
constexpr int SET_LEFT_TITLE_ATTR = 32;
constexpr int SET_LEFT_TITLE_ALIGN = 33;  // 17 top, 18 bottom, else centred
constexpr int SET_RIGHT_TITLE_ATTR = 34;
constexpr int SET_RIGHT_TITLE_ALIGN = 35;
constexpr int SET_MENU_HOTKEY_ATTR = 36;
constexpr int SET_VIEW_FOLLOWS_CURSOR = 37;
constexpr int SET_SAVE_VIDEO_STATE = 38;  // read only by the optional mode setter
constexpr int SET_SHADOW = 39;            // 0 none; bit 0 above, bit 1 left
constexpr int SET_SHADOW_ATTR = 40;
constexpr int SET_PLAIN_BACKGROUND = 43;  // clear the screen at start-up
constexpr int SET_BACKGROUND_CHAR = 44;
constexpr int SET_BACKGROUND_ATTR = 45;
constexpr int SET_VBAR_FIRST_GLYPH = 46;
constexpr int SET_VBAR_LAST_GLYPH = 47;
constexpr int SET_HBAR_FIRST_GLYPH = 48;
constexpr int SET_HBAR_LAST_GLYPH = 49;
constexpr int SET_BAR_THUMB_GLYPH = 50;
constexpr int SET_BAR_TRACK_GLYPH = 51;
constexpr int SET_BAR_REPEAT_MS = 52;
constexpr int SET_MOUSE_BUTTONS = 53;
constexpr int SET_BAR_THUMB_ATTR = 54;
constexpr int SET_BAR_TRACK_ATTR = 55;
constexpr int SET_BAR_END_ATTR = 56;
constexpr int SET_FILL_CHAR = 59;      // fill character of new content
constexpr int SET_BLINK = 61;          // -1 leave alone; else BIOS 10h/1003h BL
constexpr int SET_HOTKEY_MARKER = 62;  // 0 switches marking off
constexpr int SET_BUTTON_ATTR = 63;
constexpr int SET_BUTTON_PRESSED_ATTR = 64;
constexpr int SET_BUTTON_FOCUS_ATTR = 65;
constexpr int SET_BUTTON_FOCUS_PRESSED_ATTR = 66;
constexpr int SET_BUTTON_HOTKEY_ATTR = 67;
constexpr int SET_BUTTON_SHADOW_ATTR = 68;
constexpr int SET_CHECK_ATTR = 69;
constexpr int SET_CHECK_HOTKEY_ATTR = 70;
constexpr int SET_CHECK_FOCUS_ATTR = 71;
constexpr int SET_CHECK_MARK_ATTR = 72;
constexpr int SET_DISABLED_ATTR = 74;
constexpr int SET_PRESS_OUTSIDE_ENDS = 76;
constexpr int SET_FORM_WRAP = 77;  // bit 0 Up/Down, bit 1 Tab/Shift+Tab

// The whole table, as saved and restored by value.
struct WinlibSettings {
  std::int16_t values[SETTINGS_COUNT];
};

// The defaults at load.
extern const WinlibSettings WINLIB_SETTING_DEFAULTS;
// The live table. Library code reads it with setting(); public callers use
// winlib_get/winlib_set, which record their operation numbers.
extern WinlibSettings winlib_settings;
inline std::int16_t setting(int index) {
  return winlib_settings.values[index];
}

// Operation 103: the previous value; -1 with code 3 for an index outside 0-84.
int winlib_set(int index, int value);
// Operation 144: the value; -1 with code 3 for an index outside 0-84.
int winlib_get(int index);
// A pointer to a copy of the table. Saves nest: the copy stays as it is until
// the restore that matches this save (the next save takes a new copy).
const WinlibSettings* winlib_save_settings();
// Replaces the whole table and ends the latest save; returns 0.
int winlib_restore_settings(WinlibSettings settings);

// ---------------------------------------------------------------------------
// Error codes recorded in `last_error`.
constexpr int ERR_NULL_PROCEDURE = 1;
constexpr int ERR_FAR_MEMORY = 2;           // window content, save-under, resized content
constexpr int ERR_SETTING_INDEX = 3;        // setting index outside 0-84
constexpr int ERR_NEAR_MEMORY = 6;          // records, title copies, list nodes
constexpr int ERR_SCROLL_MEMORY = 7;        // far memory while scrolling a region
constexpr int ERR_NOT_WINDOW = 8;           // the handle is not in the window stack
constexpr int ERR_CURSOR_OUTSIDE = 11;      // cursor position or move outside the content
constexpr int ERR_MOUSE_STATE = 13;         // saved mouse state not on the list
constexpr int ERR_SIZE = 16;                // a size of zero or below
constexpr int ERR_VIEW_TOO_LARGE = 17;      // view larger than the content
constexpr int ERR_OFF_SCREEN = 18;          // window with border and shadow off the screen
constexpr int ERR_CONTENT_TOO_LARGE = 19;   // content of more than 32,750 cells
constexpr int ERR_BOX_CORNERS = 20;         // box corners out of order
constexpr int ERR_POSITION = 21;            // position outside the content
constexpr int ERR_NO_GLYPHS = 25;           // graphics mode without a glyph table
constexpr int ERR_FONT_WIDTH = 26;          // graphics mode with cells not 8 pixels wide
constexpr int ERR_DISPLAY_MODE = 27;        // display mode above 8
constexpr int ERR_MODE_WHILE_RUNNING = 29;  // mode setter asked while the library runs
constexpr int ERR_MODE_SIZE = 30;           // mode setter asked for a size it cannot show
constexpr int ERR_RECT_CORNERS = 35;        // fill corners out of order, or joined-box style
constexpr int ERR_JOINED_CORNERS = 36;      // joined-box corners out of order
constexpr int ERR_KEY_QUEUE_FULL = 37;
constexpr int ERR_HOTKEY_NOT_FOUND = 38;
constexpr int ERR_ANIMATION_STYLE = 42;  // animation style above 10
constexpr int ERR_NO_PARENT = 56;        // no parent, or missing from its child list
constexpr int ERR_ALREADY_CHILD = 57;

// ---------------------------------------------------------------------------
// Operation numbers, stored in `operation` on entry to each public operation.
constexpr int OP_WINDOW_LOWER = 2;
constexpr int OP_WINDOW_DRAW_BOX = 4;
constexpr int OP_WINDOW_DRAW_JOINED_BOX = 5;
constexpr int OP_WINDOW_CLEAR = 6;
constexpr int OP_WINDOW_CLOSE = 7;
constexpr int OP_WINDOW_CLOSE_ALL = 8;
constexpr int OP_WINDOW_CURSOR_DOWN = 10;
constexpr int OP_WINDOW_CURSOR_UP = 11;
constexpr int OP_WINDOW_CURSOR_LEFT = 12;
constexpr int OP_WINDOW_CURSOR_RIGHT = 13;
constexpr int OP_WINDOW_TAKE_CURSOR = 14;
constexpr int OP_WINDOW_SET_CURSOR_SHAPE = 15;
constexpr int OP_WINDOW_FILL_CHARS = 16;
constexpr int OP_WINDOW_FILL_ATTRS = 17;
constexpr int OP_WINDOW_RAISE = 18;
constexpr int OP_WINDOW_GET_INFO = 19;
constexpr int OP_WINDOW_DRAW_HLINE = 22;
constexpr int OP_WINDOW_DRAW_JOINED_HLINE = 23;
constexpr int OP_WINDOW_DRAW_VLINE = 24;
constexpr int OP_WINDOW_DRAW_JOINED_VLINE = 25;
constexpr int OP_WINDOW_MOVE = 27;
constexpr int OP_WINDOW_OPEN = 28;
constexpr int OP_WINDOW_HIDE = 29;
constexpr int OP_WINDOW_SHOW = 30;
constexpr int OP_WINDOW_SET_CURSOR = 32;
constexpr int OP_WINDOW_WRITE = 33;
constexpr int OP_WINDOW_WRITE_CHAR = 34;
constexpr int OP_WINDOW_PRINTF = 35;
constexpr int OP_WINDOW_WRITE_LINE = 36;
constexpr int OP_WINDOW_PUT_CHAR = 37;
constexpr int OP_WINDOW_PUT_STRING = 38;
constexpr int OP_WINDOW_SCROLL_REGION = 42;
constexpr int OP_WINDOW_RESIZE_CONTENT = 43;
constexpr int OP_WINDOW_SCROLL_VIEW = 45;
constexpr int OP_WINDOW_RESIZE_VIEW = 46;
constexpr int OP_KEY_UNGET = 97;  // putting a key back at the queue head
constexpr int OP_WINDOW_SET_ATTR = 102;
constexpr int OP_WINLIB_SET = 103;
constexpr int OP_WINDOW_ATTACH = 116;
constexpr int OP_WINDOW_DETACH = 117;
constexpr int OP_WINDOW_PARENT = 118;
constexpr int OP_WINDOW_FIRST_CHILD = 119;
constexpr int OP_WINDOW_NEXT_SIBLING = 120;
constexpr int OP_WINDOW_FILL_CELLS = 142;
constexpr int OP_WINDOW_PUT_CENTERED = 143;
constexpr int OP_WINLIB_GET = 144;
constexpr int OP_HOTKEY_ADD = 149;
constexpr int OP_HOTKEY_REMOVE = 150;
constexpr int OP_KEY_APPEND = 151;      // appending a key at the queue tail
constexpr int OP_WINDOW_EXPLODE = 157;  // window_explode and window_implode
constexpr int OP_REGION_ADD = 170;

// ---------------------------------------------------------------------------
// Font descriptor: cell size in pixels and the glyph table (256 glyphs of
// cell_height bytes, bit 7 the leftmost pixel).
struct FontDescriptor {
  std::uint8_t cell_width;
  std::uint8_t cell_height;
  FarPtr glyphs;
};

// ---------------------------------------------------------------------------
// The library's one global state. Fields in order.
struct LibraryState {
  // Kept for the input module: the hot-key list and its enable count (hot keys
  // run only while the count is above 0).
  HotKey* hotkeys = nullptr;
  std::int16_t hotkey_enable = 1;

  std::int16_t operation = 0;         // number of the public operation now running
  std::int16_t last_error = 0;        // code of the most recent error
  std::int16_t error_operation = -1;  // `operation` when `last_error` was recorded
  Window* bottom = nullptr;           // first window of the stack, drawn first
  Window* top = nullptr;              // last window, uppermost on the screen
  Window* cursor_window = nullptr;    // window that owns the hardware cursor
  std::uint8_t cursor_shown = 0;      // 1 while the hardware cursor is visible

  // Kept for the input module: keys read and mouse events queued.
  std::uint32_t keys_read = 0;
  std::uint32_t mouse_events_queued = 0;

  std::uint8_t blink_mode = 0xFF;  // blink control last applied to the display
  FarPtr screen = {0, 0};          // the screen as a cell buffer; set at start-up
  std::uint16_t columns = 0;       // screen width; 0: take it from the BIOS
  std::uint16_t rows = 0;          // screen height; 0: take it from the BIOS
  std::uint16_t pixel_height = 200;
  std::uint16_t pixel_width = 640;
  std::int16_t updates_on = 1;  // 1 while screen output is enabled

  // Kept for the input module: the scope window (0 unless set).
  Window* scope_window = nullptr;

  std::int16_t graphics = 0;       // 1 while a graphics display mode is in use
  std::int16_t use_bold_font = 0;  // let the driver draw bright text from bold_font
  FontDescriptor* font = nullptr;
  FontDescriptor* bold_font = nullptr;

  // Words used by other modules: [3] the fields' view-following state, [4] and
  // [5] the input module's.
  std::int16_t module_words[6] = {0, 0, 0, 0, 0, 0};
};
extern LibraryState winlib_state;

// The start-up variables kept beside the record.
struct StartupState {
  std::uint8_t probed = 0;             // the display has been probed
  std::uint8_t started = 0;            // the library is running
  std::uint8_t initial_bios_mode = 0;  // bits 0-6 of BIOS function 0Fh at the probe
  std::uint8_t current_bios_mode = 0;
  std::uint16_t initial_columns = 0;
  std::uint16_t initial_rows = 0;
  std::uint8_t initial_cursor_col = 0;
  std::uint8_t initial_cursor_row = 0;
  std::uint8_t initial_cursor_start = 0;
  std::uint8_t initial_cursor_end = 0;
  FarPtr saved_screen = {0, 0};    // the screen before start-up, or null
  FarPtr composition = {0, 0};     // columns x rows cells for whole-screen redraws
  std::uint8_t save_under_on = 0;  // from setting 1 at start-up
  FarPtr video_state = {0, 0};     // EGA/VGA video state (only the mode setter makes one)
  std::uint16_t video_state_size = 0;
};
extern StartupState winlib_startup;

// 1 while the library runs.
int winlib_started();
// Probes the display, sets the display mode and allocates the library's
// buffers. window_create calls it when the library is not running. Ends the
// program (through winlib_exit) when memory or the display mode fails.
void winlib_start();
// Puts the screen, video mode and cursor back as found at start-up and
// releases the library's buffers. Runs when the window stack becomes empty.
void winlib_shutdown();

// How the library ends the program on a fatal start-up failure. The routine
// gets the message (without a line end) and the exit status. The default,
// winlib_default_exit, has the front end give the console back, writes the
// message and a line end on standard output and calls std::exit; the program
// may install its own way out. winlib_exit never returns: should the routine
// return, it ends the program itself.
using WinlibExitRoutine = void (*)(const char* message, int status);
extern WinlibExitRoutine winlib_exit_routine;
[[noreturn]] void winlib_default_exit(const char* message, int status);
[[noreturn]] void winlib_exit(const char* message, int status);

// ---------------------------------------------------------------------------
// Errors. Public operations store their number on entry:
//   begin_operation(OP_...);
// and on failure call set_error(code) and return -1 (or no handle). Success
// does not clear the last error.
inline void begin_operation(int op) {
  winlib_state.operation = static_cast<std::int16_t>(op);
}
// Stores the code in last_error and the operation in error_operation; returns 0.
int set_error(int code);

// ---------------------------------------------------------------------------
// Attributes. Only a value of exactly 1 counts as set.
// (background * 16) | foreground, + 08h bright, + 80h blink.
int make_attr(int foreground, int background, int bright, int blink);
// 70h reverse, else 01h underline, else 07h; + 08h bright, + 80h blink.
int make_mono_attr(int reverse, int bright, int blink, int underline);

// ---------------------------------------------------------------------------
// Far memory, from the PC's far heap. Null (0:0) when it is exhausted.
FarPtr far_alloc(std::uint16_t size);
void far_free(FarPtr block);

// Address of cell (x, y) of a cell buffer `width` cells wide.
inline FarPtr cell_address(FarPtr buffer, int x, int y, int width) {
  return FarPtr{static_cast<std::uint16_t>(buffer.off + 2 * (x + y * width)), buffer.seg};
}
// Stores `count` equal cells from `buffer` on. The screen (the segment of
// `screen`) is filled through hook slot 9 in pieces of 128 cells.
void fill_cells(FarPtr buffer, int count, std::uint8_t ch, std::uint8_t attr);

// ---------------------------------------------------------------------------
// Handle lists 0, 2, 3 and 4: object pointers on the near heap. The menu
// module checks its handles against list 0, the forms module against list 2.
constexpr int HANDLE_LIST_MENUS = 0;
constexpr int HANDLE_LIST_FIELDS = 2;
// 1; 0 with code 6 when no node can be allocated (or the list does not exist).
int handle_list_add(int list, void* object);
int handle_list_contains(int list, const void* object);
// 1 when found and removed, else 0.
int handle_list_remove(int list, const void* object);

// ---------------------------------------------------------------------------
// The hook table: eleven replaceable routines through which the library
// reaches its event source, its listeners and the video driver.
using HookSetMode = int (*)(int columns, int rows);    // 0 go on with the mode switch
using HookNotify = int (*)(Window* window, int what);  // content cursor moved
using HookChange = int (*)(Window* window, int op, int phase, int a, int b, int c, int d);
using HookGetEvent = int (*)(InputEvent* event);    // event code; waits
using HookEventReady = int (*)();                   // nonzero when a mouse event waits
using HookUngetEvent = int (*)(InputEvent* event);  // code, or -1 when full
using HookDispatch = int (*)(InputEvent* event);    // nonzero when a region took it
using HookDragScroll = int (*)(InputEvent* event);
using HookPointerGuard = int (*)(int hide);  // 1: hide (nonzero if hidden); 0: show again
using HookCopyCells = void (*)(FarPtr destination, FarPtr source, std::uint16_t count);
using HookScreenAddress = FarPtr (*)(std::uint16_t segment);

struct HookTable {
  HookSetMode set_mode;              // slot 0
  HookNotify notify;                 // slot 1
  HookChange change;                 // slot 2
  HookGetEvent get_event;            // slot 3
  HookEventReady event_ready;        // slot 4
  HookUngetEvent unget_event;        // slot 5
  HookDispatch dispatch;             // slot 6
  HookDragScroll drag_scroll;        // slot 7
  HookPointerGuard pointer_guard;    // slot 8
  HookCopyCells copy_cells;          // slot 9
  HookScreenAddress screen_address;  // slot 10
};
extern HookTable hooks;
// The table at load: every slot holds its default routine.
extern const HookTable HOOK_DEFAULTS;

// Default routines.
int hook_default_set_mode(int columns, int rows);   // 0
int hook_default_notify(Window* window, int what);  // 0
// Calls the window's own routine (ViewGeometry own_handler) with the same
// arguments and returns its result; 0 when there is none.
int hook_default_change(Window* window, int op, int phase, int a, int b, int c, int d);
int hook_default_get_event(InputEvent* event);              // key_read(); the record is ignored
int hook_default_event_ready();                             // 0
int hook_default_unget_event(InputEvent* event);            // 0, does nothing
int hook_default_dispatch(InputEvent* event);               // 0
int hook_default_drag_scroll(InputEvent* event);            // 0
int hook_default_pointer_guard(int hide);                   // 0
FarPtr hook_default_screen_address(std::uint16_t segment);  // segment:0
// (slot 9's default is the driver's drv_copy_cells)

// Calls through the slots.
inline int hook_set_mode(int columns, int rows) {
  return hooks.set_mode(columns, rows);
}
inline int hook_notify(Window* window, int what) {
  return hooks.notify(window, what);
}
inline int hook_change(Window* window, int op, int phase, int a, int b, int c, int d) {
  return hooks.change(window, op, phase, a, b, c, d);
}
inline int hook_get_event(InputEvent* event) {
  return hooks.get_event(event);
}
inline int hook_event_ready() {
  return hooks.event_ready();
}
inline int hook_unget_event(InputEvent* event) {
  return hooks.unget_event(event);
}
inline int hook_dispatch(InputEvent* event) {
  return hooks.dispatch(event);
}
inline int hook_drag_scroll(InputEvent* event) {
  return hooks.drag_scroll(event);
}
inline int hook_pointer_guard(int hide) {
  return hooks.pointer_guard(hide);
}
inline void hook_copy_cells(FarPtr destination, FarPtr source, std::uint16_t count) {
  hooks.copy_cells(destination, source, count);
}
inline FarPtr hook_screen_address(std::uint16_t segment) {
  return hooks.screen_address(segment);
}

// The key read behind slot 3's default: waits for a key through DOS function
// 06h; an extended key gives its scan code * 256.
int key_read();

// ===========================================================================
// Windows
// ===========================================================================

struct FormEntry;    // an entry of a window's form (forms module)
struct MouseRegion;  // a mouse region of a window (input module)
struct ControlItem;  // a control item of a window (controls module)

// A window's event routine, and the routine of hook slot 2: (window, op,
// phase, a, b, c, d). Phase 1 comes before a change (nonzero forbids it),
// phase 0 after.
using WindowEventRoutine = HookChange;

// Window event operations (the `op` of hook slot 2).
constexpr int WEV_CLOSE = 1;
constexpr int WEV_RAISE = 2;
constexpr int WEV_LOWER = 3;
constexpr int WEV_HIDE = 4;
constexpr int WEV_SHOW = 5;
constexpr int WEV_MOVE = 6;         // a, b: change of x and y
constexpr int WEV_RESIZE_VIEW = 7;  // a, b: change of view_w and view_h
constexpr int WEV_ORIGIN = 8;       // a, b: change of the view origin; phase 0 only
constexpr int WEV_MOVE_RESIZE = 12; // a, b move; c, d resize
constexpr int WEV_BEFORE = 1;       // phases
constexpr int WEV_AFTER = 0;

// What hook slot 1 hears about a window's content cursor.
constexpr int CURSOR_ROW_CHANGED = 9;
constexpr int CURSOR_COLUMN_CHANGED = 10;
constexpr int CURSOR_MOVED_UP_DOWN = 11;

// Border styles of a FrameTemplate: BORDER_NONE, 1-255 one character on all
// sides, or a box style number * 256 (0-16).
constexpr std::uint16_t BORDER_NONE = 0xFFFF;
constexpr std::uint16_t BOX_SINGLE = 0x0000;  // box style 0
constexpr std::uint16_t BOX_DOUBLE = 0x0F00;  // box style 15
constexpr int BOX_STYLE_COUNT = 17;
// Title alignments; any other value centres.
constexpr std::uint8_t ALIGN_START = 17;
constexpr std::uint8_t ALIGN_END = 18;
// Shadow sides: 0 none; otherwise bit 0 above instead of below, bit 1 on the
// left instead of the right.
constexpr std::uint8_t SHADOW_BELOW_RIGHT = 0x04;  // any nonzero value without bits 0-1
constexpr std::uint8_t SHADOW_ABOVE = 0x01;
constexpr std::uint8_t SHADOW_LEFT = 0x02;

// The outside of a window: border, titles, corner overrides, glyphs, shadow.
struct FrameTemplate {
  std::uint16_t style = BORDER_NONE;
  std::uint8_t border_attr = 0;
  std::uint8_t top_title_attr = 0, bottom_title_attr = 0, left_title_attr = 0,
               right_title_attr = 0;
  std::uint8_t top_align = 0, bottom_align = 0, left_align = 0, right_align = 0;
  const char* top_title = nullptr;
  const char* bottom_title = nullptr;
  const char* left_title = nullptr;
  const char* right_title = nullptr;
  // Character in the low byte, attribute in the high byte; 0 for none.
  std::uint16_t corner_tl = 0, corner_tr = 0, corner_bl = 0, corner_br = 0;
  // Over the next-to-last, the last and the first column of the view.
  std::uint16_t glyph_next_to_last = 0, glyph_last = 0, glyph_first = 0;
  std::uint8_t shadow_sides = 0;
  std::uint8_t shadow_attr = 0;
  std::uint8_t shadow_mask = 0xFF;  // attribute bits the shadow replaces
  // 0 keeps the character underneath and only recolours it.
  std::uint8_t shadow_row_char = 0, shadow_col_char = 0, shadow_corner_char = 0;
};

// Position, sizes, cursor, attribute, flags and handlers of a window.
struct ViewGeometry {
  std::uint16_t x = 0, y = 0;                  // screen cell of the view's top-left
  std::uint16_t view_w = 0, view_h = 0;        // the view in cells
  std::uint16_t content_w = 0, content_h = 0;  // the content buffer in cells
  std::uint16_t origin_x = 0, origin_y = 0;    // content cell at the view's top-left
  std::uint16_t cursor_x = 0, cursor_y = 0;    // the window's cursor, a content cell
  std::uint8_t cursor_start = 0, cursor_end = 0;
  std::uint8_t attr = 0;  // attribute of output
  std::uint8_t kind = 0;  // 80h scroll-bar window; else bit 0 vertical, bit 1 horizontal bar
  std::uint8_t has_border = 0;
  std::uint8_t has_shadow = 0;
  std::uint8_t overlap = 0;  // 0 untouched, 1 border or shadow touched, 2 view touched
  std::uint8_t visible = 0;
  std::uint8_t spare = 0;  // not set by the library; window_get_info selector 21
  std::uint8_t scroll_at_bottom = 0;
  WindowEventRoutine own_handler = nullptr;
  WindowEventRoutine parent_handler = nullptr;
};

// A window. Its handle is its address, valid while it is in the stack.
struct Window {
  FrameTemplate* frame = nullptr;  // own copy, titles included, or none
  ViewGeometry* geometry = nullptr;
  FarPtr content = {0, 0};      // content_w x content_h cells
  FarPtr save_buffer = {0, 0};  // what lies under the window, or null
  FormEntry* form_entries = nullptr;
  MouseRegion* regions = nullptr;
  void* bar_data = nullptr;  // a scroll bar's own record
  ControlItem* controls = nullptr;
  Window* first_child = nullptr;
  Window* next_sibling = nullptr;
  Window* parent = nullptr;
  Window* below = nullptr;
  Window* above = nullptr;
};

// The lists that other modules hang on a window are released by those
// modules: each installs its routine here when it first adds to a window, and
// releasing a window calls it (when set) for a nonempty list.
using WindowListReleaser = void (*)(Window* window);
extern WindowListReleaser window_release_form_entries;
extern WindowListReleaser window_release_regions;
extern WindowListReleaser window_release_controls;

// ---------------------------------------------------------------------------
// Window records and stacking. Results: 0, or -1 with a code (a listener's
// veto returns -1, or its own value for window_close, with no code).

// A handle, or none with code 18 (off the screen), 16 (a size of 0), 17
// (content smaller than the view), 19 (content above 32,767 cells), 6 (near
// memory) or 2 (content memory). Starts the library when it is not running.
Window* window_create(int x, int y, int view_w, int view_h, int content_w, int content_h,
                      const FrameTemplate* frame, int attr, int keep_cursor, int show_now);
// Operation 28: content equal to the view, the look from the settings.
Window* window_open(int x, int y, int width, int height);
int window_close(Window* window);  // operation 7
int window_close_all();            // operation 8: no events, no drawing; shuts down
int window_raise(Window* window);  // operation 18
int window_lower(Window* window);  // operation 2
int window_hide(Window* window);   // operation 29
int window_show(Window* window);   // operation 30
// Operation 157: style 0-10 (code 42 above), delay per step in milliseconds.
int window_explode(Window* window, int style, int delay_ms);
int window_implode(Window* window, int style, int delay_ms);
int window_is_valid(const Window* handle);               // 1 when in the stack
int window_is_family(const Window* window, const Window* other);  // other is it or a child
Window* window_below(Window* window);
// Operation 116: code 8 (also for a parent that is the child or one of its
// own children), or 57 when the child has a parent already.
int window_attach(Window* parent, Window* child, WindowEventRoutine parent_handler);
int window_detach(Window* child);  // operation 117: code 56 when not in the parent's list
Window* window_parent(Window* window);        // operation 118
Window* window_first_child(Window* window);   // operation 119
Window* window_next_sibling(Window* window);  // operation 120
// The routine that hook slot 2 holds once a child is attached: children follow
// their parent.
int window_child_propagation(Window* window, int op, int phase, int a, int b, int c, int d);
// 1 when the rectangle, with the frame's border and shadow, lies on the screen.
int geometry_fits(const FrameTemplate* frame, int x, int y, int width, int height);

// ---------------------------------------------------------------------------
// Screen composition and the cursor.

// Zones of hit_test.
constexpr int ZONE_COVERED = 0;
constexpr int ZONE_SHADOW_COLUMN = 0x1000;  // + shadow_attr
constexpr int ZONE_SHADOW_ROW = 0x2000;     // + shadow_attr
constexpr int ZONE_SHADOW_CORNER = 0x3000;  // + shadow_attr
constexpr int ZONE_GAP = 0x4000;

int window_take_cursor(Window* window);  // operation 14
int cursor_release();
int window_set_cursor_shape(Window* window, int start_line, int end_line);  // operation 15
int set_screen_updates(int flag);  // the previous value of updates_on
void screen_redraw();
void window_repaint(Window* window);
Window* window_at_point(int column, int row);
// The window covering the cell from `start` up, with its zone, or none.
Window* hit_test(int column, int row, Window* start, int* zone);
void screen_put_clipped(Window* window, int column, int row, std::uint8_t ch, std::uint8_t attr,
                        int level);
void cursor_update();

// ---------------------------------------------------------------------------
// Window output. Positions are content cells.

// Writes one cell, no checks (used by other modules).
void window_put_cell(Window* window, int x, int y, std::uint8_t ch, std::uint8_t attr);
int window_put_char(Window* window, int x, int y, std::uint8_t ch);     // operation 37
int window_put_string(Window* window, int x, int y, const char* text);  // operation 38
// Operation 143: y < 0 takes the cursor's row.
int window_put_centered(Window* window, int y, const char* text);
int window_write(Window* window, const char* text);     // operation 33: the length
int window_write_char(Window* window, int ch);          // operation 34: 0
int window_write_line(Window* window, const char* text);  // operation 36: the length
// Operation 35: formats into 256 bytes (longer text is cut), writes it as
// window_write; returns its length.
int window_printf(Window* window, const char* format, ...) __attribute__((format(printf, 2, 3)));
int window_set_attr(Window* window, int attr);  // operation 102: the previous attribute
// Inclusive rectangles: code 21 outside the content, 35 out of order.
int window_fill_chars(Window* window, int x1, int y1, int x2, int y2, int ch);   // operation 16
int window_fill_attrs(Window* window, int x1, int y1, int x2, int y2, int attr); // operation 17
int window_fill_cells(Window* window, int x1, int y1, int x2, int y2, int ch,
                      int attr);  // operation 142
int window_clear(Window* window);  // operation 6
// Style BOX_SINGLE, BOX_DOUBLE, or one character.
int window_draw_box(Window* window, int style, int x1, int y1, int x2, int y2);  // operation 4
int window_draw_hline(Window* window, int style, int from, int to, int row);  // operation 22
int window_draw_vline(Window* window, int style, int from, int to, int column);  // operation 24
// Lines that join the line characters already in the content.
int window_draw_joined_box(Window* window, int style, int x1, int y1, int x2,
                           int y2);  // operation 5
int window_draw_joined_hline(Window* window, int style, int from, int to,
                             int row);  // operation 23
int window_draw_joined_vline(Window* window, int style, int from, int to,
                             int column);  // operation 25
// Arm set of a line character 179-218 (up bits 12-13, right 8-9, down 4-5,
// left 0-1; 1 single, 3 double), 0 for any other character.
std::uint16_t line_arms(std::uint8_t ch);
// The line character that joins the old arm set with the new one under mask.
std::uint8_t join_char(std::uint16_t old_arms, std::uint16_t new_arms, std::uint16_t mask);
// The eight characters of a box style: top, top-right, right, bottom-right,
// bottom, bottom-left, left, top-left.
extern const std::uint8_t BOX_STYLES[BOX_STYLE_COUNT][8];

// ---------------------------------------------------------------------------
// Window geometry.

// Scroll directions.
constexpr int SCROLL_UP = 16;
constexpr int SCROLL_DOWN = 17;
constexpr int SCROLL_RIGHT = 18;
constexpr int SCROLL_LEFT = 19;

int window_move(Window* window, int x, int y);                  // operation 27
int window_resize_view(Window* window, int width, int height);  // operation 46
int window_resize_content(Window* window, int width, int height);  // operation 43
// Operation 45: 0; 1 when the view would leave the content; -1 for a bad
// direction (no code).
int window_scroll_view(Window* window, int direction, int n);
// Operation 42: shifts the cells of a content rectangle by n, blanking the
// freed cells.
int window_scroll_region(Window* window, int x1, int y1, int x2, int y2, int direction, int n);
int window_set_cursor(Window* window, int x, int y);  // operation 32: code 11 outside
int window_cursor_down(Window* window, int n);        // operation 10
int window_cursor_up(Window* window, int n);          // operation 11
int window_cursor_left(Window* window, int n);        // operation 12
int window_cursor_right(Window* window, int n);       // operation 13
// Operation 19: selectors 0-9 and 16-22; -1 (no code) for any other.
int window_get_info(Window* window, int selector);
