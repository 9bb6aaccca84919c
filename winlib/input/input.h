// The window library's input layer: the video and mouse driver, keyboard and
// mouse events, scroll bars and menus.
#pragma once

#include <cstdint>

#include "host/pc/pc.h"

// ===========================================================================
// Video and mouse driver
//
// The only code that touches the display hardware and the mouse driver. Every
// screen write of the library comes through drv_copy_cells.
// ===========================================================================

// Display modes.
constexpr std::uint16_t MODE_DIRECT = 0;       // text, plain memory copy
constexpr std::uint16_t MODE_DIRECT_SYNC = 1;  // text, CGA, each word timed to the retrace
constexpr std::uint16_t MODE_BIOS = 2;         // text through BIOS video services
constexpr std::uint16_t MODE_HERCULES = 3;     // Hercules graphics 720x348
constexpr std::uint16_t MODE_EGA_320 = 4;      // BIOS mode 0Dh, 320x200, 16 colours
constexpr std::uint16_t MODE_EGA_640_200 = 5;  // BIOS mode 0Eh, 640x200, 16 colours
constexpr std::uint16_t MODE_EGA_640_350 = 6;  // BIOS mode 10h, 640x350, 16 colours
constexpr std::uint16_t MODE_VGA_MONO = 7;     // BIOS mode 11h, 640x480, 2 colours
constexpr std::uint16_t MODE_VGA_640_480 = 8;  // BIOS mode 12h, 640x480, 16 colours
constexpr std::uint16_t MODE_LAST = 8;

// DriverState::suspend holds this while screen updating is switched off.
constexpr std::uint16_t OUTPUT_SUSPENDED = 0x9317;

// drv_cursor operations.
constexpr std::uint16_t CUR_SET_SHAPE = 1;  // a start line (bit 5 hides), b end line
constexpr std::uint16_t CUR_GET_SHAPE = 2;  // -> start << 8 | end
constexpr std::uint16_t CUR_SET_POS = 3;    // a column, b row
constexpr std::uint16_t CUR_GET_POS = 4;    // -> row << 8 | column
constexpr std::uint16_t CUR_SHOW = 5;
constexpr std::uint16_t CUR_HIDE = 6;
constexpr std::uint16_t CUR_FREEZE = 7;
constexpr std::uint16_t CUR_THAW = 8;
constexpr std::uint16_t CUR_BLINK_ON = 9;  // a ticks shown, b ticks hidden
constexpr std::uint16_t CUR_BLINK_OFF = 10;

// Bit of cur_start that hides the software cursor.
constexpr std::uint16_t CUR_HIDDEN = 0x20;

// The driver's variables. The library's start-up writes the font, cell-size
// and rows fields; set_screen_updates writes suspend; the mouse layer writes
// pointer_on.
struct DriverState {
  std::uint16_t mode = MODE_DIRECT;   // current display mode, 0-8
  std::uint16_t screen_seg = 0;       // segment that names the screen in modes 2-8
  std::uint16_t shadow_seg = 0;       // segment of the shadow copy, 0 when there is none
  FarPtr shadow{};                    // the shadow copy as allocated
  std::uint8_t bios_page = 0;         // BIOS display page (MODE_BIOS)
  std::uint16_t columns = 80;         // text columns per row
  FarPtr font{};                      // glyph table: 256 glyphs of cell_height bytes
  FarPtr bold_font{};                 // bold glyph table, same shape
  std::uint16_t has_bold_font = 0;    // nonzero: draw bright foregrounds from bold_font
  std::uint16_t cell_height = 8;      // scan lines per character cell
  std::uint16_t cell_width = 8;       // pixels per character cell
  std::uint16_t pointer_on = 0;       // nonzero: screen writes hide and show the pointer
  std::uint16_t suspend = 0;          // OUTPUT_SUSPENDED while screen updating is off
  std::uint16_t bytes_per_line = 80;  // bytes per scan line in modes 4-8
  std::uint8_t graphics = 0;          // 1 while a graphics mode is set
  std::uint16_t seg_colour_text = SEG_COLOUR;
  std::uint16_t seg_mono = SEG_MONO;
  std::uint16_t seg_graphics = SEG_GRAPHICS;
  std::uint16_t cur_start = 6;  // software cursor first line; CUR_HIDDEN set = hidden
  std::uint16_t cur_end = 7;    // software cursor last line
  std::uint16_t cur_col = 0, cur_row = 0;
  std::uint16_t cur_offset = 0;      // video offset of the block's first scan line
  std::uint16_t cur_lines = 0;       // scan lines in the block (0 = nothing to draw)
  std::uint8_t cur_drawn = 0;        // 1 while the block is inverted on the screen
  std::uint8_t cur_was_visible = 0;  // the block must be drawn again after a change
  std::uint8_t cur_frozen = 0;       // 1 between CUR_FREEZE and CUR_THAW
  std::uint16_t busy = 0;            // nonzero while a drv_cursor operation runs
  std::uint16_t blink_on_ticks = 16, blink_off_ticks = 4;
  std::uint16_t blink_countdown = 1;
  FarPtr old_timer_vector{};  // previous int 1Ch handler; null while none is installed
  // The library's screen height in cells: the shadow copy holds rows x columns
  // cells. Set by the library's start-up before drv_set_mode.
  std::uint16_t rows = 25;
};
extern DriverState driver_state;

// Switches to display mode `mode` with the screen named by segment
// `screen_seg`; with want_shadow nonzero (and mode 1-8) keeps a shadow copy.
// 0, or -1 for a mode above 8 (only screen_seg changes) or a failed shadow
// allocation (the mode stays set, no copy).
int drv_set_mode(std::uint16_t mode, std::uint16_t screen_seg, std::uint16_t want_shadow);
// Copies count cells; either side may be the screen (recognised by segment).
void drv_copy_cells(FarPtr dst, FarPtr src, std::uint16_t count);
// Stores count copies of cell from dst on (plain memory).
void drv_fill_cells(FarPtr dst, std::uint16_t cell, std::uint16_t count);
// Copies count bytes; backwards byte by byte when both share a segment and
// dst lies above src, else forwards two bytes at a time, then the odd byte.
void drv_move_bytes(FarPtr dst, FarPtr src, std::uint16_t count);
// The software cursor of graphics modes; see the CUR_* operations. -1 for op 0,
// an op above 10, or a call while busy.
int drv_cursor(std::uint16_t op, std::uint16_t a = 0, std::uint16_t b = 0);
// Hide the mouse pointer (when pointer_on) and freeze the software cursor
// (when graphics) around a screen write; show and thaw afterwards.
void drv_hide_pointer();
void drv_show_pointer();
// Issues int 21h with all ten registers in and out of regs; returns 0.
int drv_dos_call(RegisterBlock& regs);

// Mouse state kept by the mouse services.
struct MouseState {
  std::uint16_t buttons = 0;        // number of buttons
  std::uint16_t present = 0;        // a mouse driver answered
  std::uint16_t enabled = 0;        // the mouse layer reads the mouse
  std::int16_t visibility = -1;     // mirrors the driver's show/hide count
  std::uint16_t units_per_col = 8;  // mouse units per text column
  std::uint16_t units_per_row = 8;  // mouse units per text row
};
extern MouseState mouse_state;

// Mouse services over int 33h (coordinates in mouse units unless stated).
int mou_reset();                                           // buttons, or -1 without a mouse driver
int mou_show();                                            // the visibility count afterwards
int mou_hide();                                            // the visibility count afterwards
std::uint16_t mou_read(std::int16_t& x, std::int16_t& y);  // button mask
void mou_move_to_cell(std::int16_t col, std::int16_t row);
void mou_move_to_pixel(std::int16_t x, std::int16_t y);
// button 1 left, 2 right, 4 middle; count since the last call and the position
// of the last press (release); returns the current button mask.
std::uint16_t mou_press_info(std::uint16_t button, std::uint16_t& count, std::int16_t& x,
                             std::int16_t& y);
std::uint16_t mou_release_info(std::uint16_t button, std::uint16_t& count, std::int16_t& x,
                               std::int16_t& y);
// A range is set only when both of its values are non-negative.
void mou_set_limits(std::int16_t x_min, std::int16_t x_max, std::int16_t y_min, std::int16_t y_max);
void mou_motion(std::int16_t& dx, std::int16_t& dy);
std::uint16_t mou_state_size();
void mou_save_state(FarPtr buffer);
void mou_restore_state(FarPtr buffer);
// Milliseconds since midnight from DOS function 2Ch (10 ms steps).
std::uint32_t clock_ms();

// ===========================================================================
// Input events
//
// The keyboard (DOS function 06h) and the mouse driver merged into one stream
// of InputEvent records, with hot keys, mouse regions, the help key and the
// idle hook. Input is polled; waiting goes through the emulated PC's console
// poll, which lets the front end sleep, so an idle wait does not spin.
// ===========================================================================

#include "winlib/screen/screen.h"

// ---------------------------------------------------------------------------
// Key codes: a character (1-255) in the low byte, or an extended key's scan
// code * 256.
constexpr int KEY_QUEUE_SIZE = 64;
constexpr std::uint16_t HELP_KEY = 0x3B00;  // F1, the default of setting 31
constexpr std::uint16_t KEY_CTRL_C = 0x0003;
constexpr std::uint16_t KEY_ESC = 0x001B;
constexpr std::uint16_t KEY_HOME = 0x4700;
constexpr std::uint16_t KEY_END = 0x4F00;
constexpr std::uint16_t KEY_LEFT = 0x4B00;
constexpr std::uint16_t KEY_RIGHT = 0x4D00;
constexpr std::uint16_t KEY_UP = 0x4800;
constexpr std::uint16_t KEY_DOWN = 0x5000;
constexpr std::uint16_t KEY_PGUP = 0x4900;
constexpr std::uint16_t KEY_PGDN = 0x5100;
// The movement keys in the order of the menus' movement table.
constexpr std::uint16_t MOVEMENT_KEYS[8] = {KEY_HOME, KEY_END,  KEY_LEFT, KEY_RIGHT,
                                            KEY_UP,   KEY_DOWN, KEY_PGUP, KEY_PGDN};

// Mouse event codes: F000h, bit 4 press, bit 5 release, bit 6 move, bit 7
// drag; bits 0-2 the button.
constexpr std::uint16_t MOUSE_CODE = 0xF000;
constexpr std::uint16_t MOUSE_PRESS = 0xF010;
constexpr std::uint16_t MOUSE_RELEASE = 0xF020;
constexpr std::uint16_t MOUSE_MOVE = 0xF040;  // moved to another cell, no button held
constexpr std::uint16_t MOUSE_DRAG = 0xF080;
constexpr std::uint16_t BUTTON_LEFT = 1;  // button bits, as in the driver's mask
constexpr std::uint16_t BUTTON_RIGHT = 2;
constexpr std::uint16_t BUTTON_MIDDLE = 4;
constexpr std::uint16_t MOUSE_LEFT_PRESS = 0xF011;
constexpr std::uint16_t MOUSE_RIGHT_PRESS = 0xF012;
constexpr std::uint16_t MOUSE_MIDDLE_PRESS = 0xF014;
constexpr std::uint16_t MOUSE_LEFT_RELEASE = 0xF021;
constexpr std::uint16_t MOUSE_RIGHT_RELEASE = 0xF022;
constexpr std::uint16_t MOUSE_MIDDLE_RELEASE = 0xF024;
constexpr std::uint16_t MOUSE_LEFT_DRAG = 0xF081;
constexpr std::uint16_t MOUSE_RIGHT_DRAG = 0xF082;
constexpr std::uint16_t MOUSE_MIDDLE_DRAG = 0xF084;
inline bool is_mouse_code(int code) {
  return (code & 0xF000) == 0xF000;
}
inline bool is_mouse_press(int code) {
  return (code & 0xF010) == 0xF010;
}
inline bool is_mouse_release(int code) {
  return (code & 0xF020) == 0xF020;
}
inline bool is_mouse_drag(int code) {
  return (code & 0xF080) == 0xF080;
}

// One event. Key events: code, the scope window, x -1, time. Mouse events:
// the uppermost window at the pointer and the content cell there (see
// post_mouse_event), the pointer in mouse units, the button mask when queued,
// the press or release count.
struct InputEvent {
  std::uint16_t code = 0;
  Window* window = nullptr;
  std::int16_t region_value = 0;  // value of the region that matched (region_find)
  std::int16_t x = 0, y = 0;      // pointer in mouse units; x -1 for a key
  std::int16_t col = 0, row = 0;  // content cell; -1 without a window
  std::uint16_t buttons = 0;      // bit 0 left, bit 1 right, bit 2 middle
  std::uint16_t count = 0;        // presses or releases counted since the last poll
  std::uint32_t time = 0;         // clock_ms when read or queued
};

// Procedures handed to the input layer.
using HotKeyProcedure = void (*)(int key);
using RegionProcedure = void (*)(InputEvent* event);
using HelpHook = void (*)(const char* topic);
using IdleHook = void (*)(std::uint32_t keys_read, std::uint32_t mouse_events_queued);

// A hot key, on the near heap; the list (winlib_state.hotkeys) is sorted by
// key, the newest of several bindings of one key first.
struct HotKey {
  std::uint16_t key = 0;
  std::uint16_t busy = 0;  // nonzero while its procedure runs
  HotKey* next = nullptr;
  HotKeyProcedure procedure = nullptr;
  Window* window = nullptr;  // 0, or the window whose family the key is limited to
};

// A mouse region, on the near heap, in its window's list (Window::regions),
// newest first. Coordinates are content cells; 7FFFh is the right border
// column (x) or bottom border row (y); 7000h-7FFEh count back from the last
// visible column or row (7FFEh is the last one).
constexpr std::int16_t REGION_BORDER = 0x7FFF;
constexpr std::int16_t REGION_RELATIVE = 0x7000;
struct MouseRegion {
  MouseRegion* next = nullptr;
  std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint16_t code = 0;  // the one event code the region answers
  std::uint16_t busy = 0;  // nonzero while its procedure runs
  std::int16_t value = 0;  // copied into region_value of a matching event
  RegionProcedure procedure = nullptr;
};

// The event record the forms, fields and menus pass to the hook slots.
extern InputEvent current_event;

// Layout of the words LibraryState keeps for this module: hotkeys and
// hotkey_enable; keys_read and mouse_events_queued; scope_window;
// module_words[4] is set while the help hook runs from a menu item, and
// module_words[5] while the idle hook runs.
constexpr int WORD_HELP_ACTIVE = 4;
constexpr int WORD_IDLE_BUSY = 5;

// --- Keyboard ---------------------------------------------------------------
// 1 if a key is queued (after hot keys had their turn), 0 if none; with no key
// at all calls the idle hook.
int key_poll();
// Reads every key DOS has waiting to the tail of the queue, behind the keys
// queued already, until DOS has none: a hot key acts as it arrives, also behind
// keys that no one has read yet (a break typed during a long task). With the
// queue full, keys other than hot keys are refused (code 37). The number of
// keys queued.
int key_read_ahead();
// The next key not taken by a hot key; waits.
int key_read();
// The key queue: appending at the tail (operation 151) and putting back at the
// head (operation 97); 0, or -1 with code 37 when the queue is full.
int key_queue_append(int key);
int key_unget(int key);
// Number of keys queued now.
int key_queue_count();
// Empties the key queue and the DOS type-ahead.
void key_flush();

// --- Hot keys ---------------------------------------------------------------
// Operation 149. Key -1 adds 1 to the enable count. -1 with code 1 (null
// procedure), 8 (invalid window) or 6 (no memory).
int hotkey_add(int key, HotKeyProcedure procedure, Window* window);
// Operation 150. Key -1 takes 1 from the enable count; -1 with code 38 when no
// entry has that key and window.
int hotkey_remove(int key, Window* window);
// 1 if a hot key took the key, else 0.
int hotkey_dispatch(int key);

// --- Mouse ------------------------------------------------------------------
constexpr int MOUSE_QUEUE_SIZE = 16;
// 0, or -1 when no mouse driver answers (the default hook slots stay).
int mouse_init();
// Install (enable) or take back (disable) the mouse values of hook slots 3-8;
// -1 when no mouse is present.
int mouse_enable();
int mouse_disable();
// Resets the mouse driver (the pointer goes) and clears enabled.
void mouse_shutdown();
// Queues the presses, releases, drags and moves since the last poll; nonzero
// when the mouse queue holds events.
int mouse_poll();
// Queues one mouse event at (x, y) in mouse units: the code, or -1 when the
// queue is full (the event is lost).
int post_mouse_event(int code, int count, int x, int y);
// Queues a ready-made record (time filled in when 0): the code, or -1.
int post_event_record(const InputEvent* event);
// Puts an event back at the head of the mouse queue: the code, or -1 when full.
int mouse_unget_event(InputEvent* event);
// Number of mouse events queued now.
int mouse_queue_count();
// Takes the head of the mouse queue into *event: 1, or 0 when empty.
int mouse_take_event(InputEvent* event);
// Empties the mouse queue.
void mouse_flush();
// The content cell of a screen cell in a window: -1 left of (above) the view,
// content_w (content_h) right of (below) it.
void content_cell_of(const Window* window, int column, int row, std::int16_t* col,
                     std::int16_t* row_out);
// The window under the pointer (none: 0) and its content cell.
Window* pointer_window(int* col, int* row);
// The pointer now as an event record: code 0, count 0.
void mouse_snapshot(InputEvent* event);
// Waits up to wait_ms for a second press of the button (1, 2 or 4) after
// one was seen: 1 for a double press (a press count above 1 counts too).
int mouse_double_press(int button, int wait_ms, int first_count = 1);
// Discards the driver's pending press and release counts.
void mouse_clear_counts();
// Saves the mouse driver's state on a list: an identifier above 0, or -1 with
// code 2 (no far memory) or 6 (no near memory).
int mouse_push_state();
// Restores a saved state (0: the newest) and drops it and every state saved
// after it: 0, or -1 with code 13 when it is not on the list.
int mouse_pop_state(int id = 0);
// Limits the pointer to a window's view (0: the whole screen); -1 with code 8
// for an invalid window.
int confine_pointer(Window* window);
// Hook slot 8's mouse value: 1 hides the pointer in graphics modes (nonzero
// when it did), 0 shows it again.
int mouse_pointer_guard(int hide);

// --- The event stream -------------------------------------------------------
// The next event: mouse events taken by a region are not returned; waits.
int next_event(InputEvent* event);
// As next_event, but every mouse event is returned (no region dispatch).
int read_event(InputEvent* event);
// The previous scope window.
Window* set_scope_window(Window* window);
// The previous idle hook.
IdleHook set_idle_hook(IdleHook hook);

// --- Mouse regions ----------------------------------------------------------
// Operation 170: 0, or -1 with code 8, 1 or 6. The region's value is 0.
int region_add(Window* window, int x1, int y1, int x2, int y2, RegionProcedure procedure, int code);
// With a value, and no checks of the window or the procedure (code 6 only).
int region_add(Window* window, int x1, int y1, int x2, int y2, RegionProcedure procedure, int code,
               int value);
// Code 0 removes every region of the rectangle; -1 when nothing matched.
int region_remove(Window* window, int x1, int y1, int x2, int y2, int code);
// The region that takes the event (its value copied into region_value), or none.
MouseRegion* region_find(InputEvent* event);
// 1 if a region took the event, else 0.
int region_dispatch(InputEvent* event);

// --- Help key ---------------------------------------------------------------
void set_help_hook(HelpHook hook);
// 1 when key is the help key (setting 31): the hook, if any, got the topic.
int help_key_field(int key, const char* help_topic);
// 1 when key is the help key: the window's cursor goes to the item's place
// (x, y), the hardware cursor there, and the hook gets the topic.
int help_key_item(int key, Window* window, int item_x, int item_y, const char* help_topic);
// The hardware cursor's place; 2 while help runs from a menu item, 1 while the
// cursor is shown, else 0.
int help_state(int* column, int* row);

// ===========================================================================
// Scroll bars
//
// A scroll bar is a one-cell-thick child window (kind 80h) over the right or
// bottom border of the window it scrolls. It shows where the view lies in the
// content and moves the view with the mouse.
// ===========================================================================

constexpr std::uint8_t KIND_BAR = 0x80;       // the window is a scroll bar
constexpr std::uint8_t KIND_HAS_VBAR = 0x01;  // the window carries a vertical bar
constexpr std::uint8_t KIND_HAS_HBAR = 0x02;  // ... a horizontal bar
constexpr int OP_SCROLLBAR_CREATE = 124;
constexpr int ERR_BAR_EXISTS = 15;  // the parent is a bar, or has a bar of that orientation
constexpr int ERR_NOT_BAR = 31;     // the window is not a scroll bar
constexpr int ERR_BAR_FIELD = 7;    // scrollbar_setting field outside 1-12
// Notification code of hook slot 1 that asks for every bar of a window.
constexpr int NOTIFY_BARS = 8;

// A bar's own record (Window::bar_data), on the near heap.
struct ScrollBar {
  std::uint16_t end_glyph;    // last cell
  std::uint16_t start_glyph;  // cell 0
  std::uint16_t thumb_glyph;
  std::uint16_t track_glyph;
  std::uint16_t repeat_ms;       // auto-repeat interval
  std::uint16_t first_delay_ms;  // delay before the first repeat
  std::uint16_t end_attr;
  std::uint16_t start_attr;
  std::uint16_t thumb_attr;
  std::uint16_t track_attr;
  std::uint16_t follows_parent;  // nonzero: moves, resizes, raise, lower, hide, show with it
  std::uint16_t vertical;        // 1 vertical, 0 horizontal
  std::uint16_t follow_cursor;   // nonzero: shows and moves the parent's cursor
  std::int16_t last_value;       // value the thumb was drawn for; -1 forces a redraw
};

// Field numbers of scrollbar_setting.
constexpr int BAR_END_GLYPH = 1;
constexpr int BAR_START_GLYPH = 2;
constexpr int BAR_THUMB_GLYPH = 3;
constexpr int BAR_TRACK_GLYPH = 4;
constexpr int BAR_REPEAT_MS = 5;
constexpr int BAR_FIRST_DELAY_MS = 6;
constexpr int BAR_END_ATTR = 7;
constexpr int BAR_START_ATTR = 8;
constexpr int BAR_THUMB_ATTR = 9;
constexpr int BAR_TRACK_ATTR = 10;
constexpr int BAR_FOLLOWS_PARENT = 11;
constexpr int BAR_FOLLOW_CURSOR = 12;

// Operation 124: the bar window, or none with code 8, 15, 6 or window_open's.
// A null procedure gives the standard one, scrollbar_mouse.
Window* scrollbar_create(Window* parent, int vertical, RegionProcedure procedure);
// 0, or -1 when the window has no ScrollBar.
int scrollbar_draw(Window* bar);
// Redraws the thumb if the tracked value changed.
void scrollbar_thumb(Window* bar);
// The standard mouse procedure: arrows, paging, jumps and thumb dragging.
void scrollbar_mouse(InputEvent* event);
// The bar's routine for its parent's window events: 1, or -1 to refuse.
int scrollbar_parent_handler(Window* bar, int op, int phase, int a, int b, int c, int d);
// Hook slot 1: the thumbs follow the parent's cursor (codes 9-11) or all are
// redrawn (code 8). 0.
int scrollbar_notify(Window* window, int code);
// A bar redraws itself (1); another window redraws its bars (their number).
int scrollbar_redraw_all(Window* window);
// The previous value of field 1-12; a new value other than -1 is stored and a
// visible bar redrawn. -1 with code 8, 31 or 7.
int scrollbar_setting(Window* bar, int field, int value);
// The window itself if it is a bar, else its first bar of that orientation,
// else none (code 8 for an invalid window).
Window* scrollbar_find(Window* window, int vertical);
// Hook slot 7's mouse value: scrolls a window while a drag goes on outside
// its view. 0, or -1 with code 8.
int drag_scroll(InputEvent* event);

// ===========================================================================
// Menus
//
// A menu is a window holding items at free (column, row) places of its
// content, so one engine serves bars, pull-downs and grids. The user moves a
// highlight bar with the cursor keys, the mouse or an item's hot character,
// and chooses an item: that opens its submenu, calls its procedure, or ends
// the menu. The caller owns the Menu record, enters it in handle list 0 and
// links the items into its list.
// ===========================================================================

constexpr int OP_MENU_OPEN = 91;
constexpr int OP_MENU_DO = 110;
constexpr int OP_MENU_CLOSE = 111;
constexpr int OP_MENU_RUN = 112;
constexpr int ERR_MENU_OPEN = 32;          // the menu is open already
constexpr int ERR_MENU_NOT_OPEN = 34;      // the menu is not open
constexpr int ERR_MENU_NO_ITEMS = 35;      // the menu has no items
constexpr int ERR_NOT_MENU = 50;           // the menu is not in handle list 0
constexpr int ERR_DESCRIPTION_PLACE = 54;  // the description window would not fit

// Close modes of an item.
constexpr std::uint8_t MENU_STAYS_OPEN = 0;      // choosing leaves the menu running
constexpr std::uint8_t MENU_CLOSE_DEFAULT = 127;  // ends the menu unless setting 13 is 0
// Characters of separators.
constexpr std::uint8_t MENU_SEPARATOR_CHAR = 196;   // a separator item's line
constexpr std::uint8_t MENU_COLUMN_LINE_CHAR = 179;  // left of every new item column

struct Menu;
struct MenuItem;
// Called with (menu, 1) before a run and (menu, 0) after it.
using MenuRunProcedure = void (*)(Menu* menu, int starting);
// Called with (1, menu, item) when the bar arrives on an item, (0, ...) when
// it leaves.
using MenuHighlightProcedure = void (*)(int arriving, Menu* menu, MenuItem* item);
// Called when its item is chosen.
using MenuItemProcedure = void (*)();

// Frame attributes of a menu.
constexpr int MENU_BORDER_ATTR = 0;
constexpr int MENU_TOP_TITLE_ATTR = 1;
constexpr int MENU_BOTTOM_TITLE_ATTR = 2;
constexpr int MENU_LEFT_TITLE_ATTR = 3;
constexpr int MENU_RIGHT_TITLE_ATTR = 4;

struct Menu {
  const char* title = nullptr;  // top title of the frame, or none
  // Window geometry; a content size of 0 takes the view's.
  std::int16_t x = 0, y = 0, width = 0, height = 0, content_width = 0, content_height = 0;
  const std::uint16_t* exit_keys = nullptr;    // 0-terminated codes that end the menu
  const std::uint16_t* accept_keys = nullptr;  // 0-terminated codes that choose the item
  std::uint16_t result = 0;                    // the code that ended the last run
  MenuItem* chosen = nullptr;                  // the item chosen in the last run, or none
  std::int16_t description_x = -1, description_y = -1;  // screen place; negative: none
  MenuItem* current = nullptr;  // the item highlighted first; none: the first item
  MenuItem* first_item = nullptr;
  MenuItem* last_item = nullptr;
  MenuItem* highlighted = nullptr;  // the item under the bar
  Window* window = nullptr;         // while open
  MenuRunProcedure run_procedure = nullptr;
  MenuHighlightProcedure highlight_procedure = nullptr;
  std::int16_t frame_style = 0;  // -1 none, else a border style (BOX_SINGLE ...)
  std::uint8_t frame_attrs[5] = {0x70, 0x70, 0x70, 0x70, 0x70};
  std::uint8_t attr = 0x70;              // window attribute
  std::uint8_t description_attr = 0x70;  // attribute of the description window
  std::uint8_t separators = 0;           // nonzero: a line left of every new item column
  // Kept by the engine: the description window and the cells under the bar.
  Window* description_window = nullptr;
  Cell* bar_saved = nullptr;
  int bar_saved_count = 0;
  std::uint8_t running = 0;  // 1 while a run is in progress
};

// An item, on the near heap. Created unlinked; the caller links it.
struct MenuItem {
  Menu* menu = nullptr;
  std::int16_t column = 0, row = 0;  // place of the text in the menu's content
  std::uint16_t hot = 0;             // hot character: first of the marked span; 0 none
  std::uint16_t value = 0;           // returned when chosen; 0: the ending code instead
  char* text = nullptr;              // the label without marks, owned
  const char* description = nullptr;
  const char* help_topic = nullptr;
  std::uint8_t separator = 0;  // 1: a horizontal line, never highlighted
  std::uint8_t close_mode = MENU_CLOSE_DEFAULT;
  std::uint8_t hot_attr = 0;     // setting 36
  std::uint8_t normal_attr = 0;  // setting 11
  std::uint8_t bar_attr = 0;     // setting 12
  std::uint8_t span_start = 0, span_end = 0;
  MenuItemProcedure procedure = nullptr;
  Menu* submenu = nullptr;
  MenuItem* previous = nullptr;
  MenuItem* next = nullptr;
};

// An item with the label's hot-key marks taken out, or none with code 6.
MenuItem* menu_item_new(Menu* menu, const char* label, int column, int row);
// Links an item at the end of its menu's list.
void menu_item_append(Menu* menu, MenuItem* item);
// Unlinks an item from its menu's list (when linked) and frees it.
void menu_item_delete(MenuItem* item);
// Frees every item of the menu's list.
void menu_items_delete(Menu* menu);
// Operation 91: the menu window, or none: code 50, 32 or the window's code.
Window* menu_open(Menu* menu);
// Operation 111: 0, or -1 with code 50 or 34.
int menu_close(Menu* menu);
// The window while open, else none.
Window* menu_window(const Menu* menu);
// Operation 112: the chosen item's value when nonzero, else the ending code;
// -1 with code 50, 34 or 35, or 32 when the menu is running already (a menu
// that is its own submenu).
int menu_run(Menu* menu);
// As menu_run without the cursor handling, opening the menu first and
// closing it afterwards when it was not open.
int menu_popup(Menu* menu);
// Operation 110: opens, runs and closes the menu; -1 with code 50 (or the
// code of the open or run).
int menu_do(Menu* menu);

// The bell of menus and fields: character 7 written to the console (DOS
// function 02h), which the front end rings once.
void menu_bell();
