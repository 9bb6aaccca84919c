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
