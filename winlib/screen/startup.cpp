// Start-up: the screen probe, the display mode and the library's buffers.
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"
#include "winlib/screen/windows_internal.h"

namespace {
constexpr const char* NO_FAR_MEMORY = "ERROR-Insufficient far memory for window library use";
constexpr const char* NO_SCREEN_MODE = "ERROR-Unable to set screen mode";

// Rows of the text screen as the BIOS keeps them: the data byte at 0040:0084h
// holds rows - 1; a value outside 12-60 rows is not believed.
std::uint16_t probe_rows(std::uint8_t bios_mode) {
  if (bios_mode == 7) return 25;
  int rows = pc_peek8(far_ptr(SEG_BIOS_DATA, BDA_ROWS_MINUS_1)) + 1;
  return rows >= 12 && rows <= 60 ? static_cast<std::uint16_t>(rows) : 25;
}

// A far cell buffer of `cells` cells; null when it cannot be had, a buffer
// beyond one 64 KB segment included.
FarPtr alloc_cells(unsigned cells) {
  return cells <= 0xFFFFu / 2 ? far_alloc(static_cast<std::uint16_t>(2 * cells)) : FarPtr{};
}

void probe_screen() {
  StartupState& s = winlib_startup;
  RegisterBlock state = pc_int_call(0x10, 0x0F00);
  s.initial_bios_mode = reg_lo(state.ax) & 0x7F;
  s.current_bios_mode = s.initial_bios_mode;
  s.initial_columns = reg_hi(state.ax);
  if (winlib_state.columns == 0) winlib_state.columns = s.initial_columns;
  if (winlib_state.rows == 0) winlib_state.rows = probe_rows(s.initial_bios_mode);
  s.initial_rows = winlib_state.rows;

  std::uint16_t segment = SEG_COLOUR;
  if (s.initial_bios_mode == 7) {
    segment = SEG_MONO;
  } else if (s.initial_bios_mode > 3 && setting(SET_DISPLAY_MODE) >= 2) {
    // Not a text mode: go to colour text. The mode switched to is recorded as
    // the current one, so that shutdown puts the initial mode back.
    pc_int_call(0x10, 0x0003);
    s.current_bios_mode = 3;
  }
  winlib_state.screen = hook_screen_address(segment);

  RegisterBlock cursor = pc_int_call(0x10, 0x0300);
  s.initial_cursor_col = reg_lo(cursor.dx);
  s.initial_cursor_row = reg_hi(cursor.dx);
  s.initial_cursor_start = reg_hi(cursor.cx);
  s.initial_cursor_end = reg_lo(cursor.cx);

  s.saved_screen = FarPtr{};
  if (setting(SET_KEEP_SCREEN) == 1) {
    unsigned cells = unsigned{s.initial_columns} * s.initial_rows;
    s.saved_screen = alloc_cells(cells);
    if (far_is_null(s.saved_screen)) winlib_exit(NO_FAR_MEMORY, 0);
    hook_copy_cells(s.saved_screen, winlib_state.screen, static_cast<std::uint16_t>(cells));
  }
  s.probed = 1;
}

// Hands the library's fonts to the driver. A graphics display mode that
// cannot draw falls back to text through the BIOS.
void check_fonts() {
  const FontDescriptor* font = winlib_state.font;
  const FontDescriptor* bold = winlib_state.bold_font;
  if (font != nullptr) {
    driver_state.cell_width = font->cell_width;
    driver_state.cell_height = font->cell_height;
    driver_state.font = font->glyphs;
    if (bold != nullptr) driver_state.bold_font = bold->glyphs;
  }
  if (far_is_null(driver_state.font)) {
    set_error(ERR_NO_GLYPHS);
    winlib_settings.values[SET_DISPLAY_MODE] = MODE_BIOS;
  }
  driver_state.has_bold_font =
      winlib_state.use_bold_font != 0 && !far_is_null(driver_state.bold_font) ? 1 : 0;
  // A cell height of 0 cannot give a screen size either.
  if (driver_state.cell_width != 8 || driver_state.cell_height == 0) {
    set_error(ERR_FONT_WIDTH);
    winlib_settings.values[SET_DISPLAY_MODE] = MODE_BIOS;
  }
}

struct GraphicsGeometry {
  std::uint16_t pixel_width, pixel_height;
  std::uint8_t bios_mode;
};

// Display modes 3 to 8.
constexpr GraphicsGeometry GRAPHICS_GEOMETRY[] = {
    {720, 348, 99}, {320, 200, 13}, {640, 200, 14}, {640, 350, 16}, {640, 480, 17}, {640, 480, 18},
};

// The screen geometry of the display mode; 1 for a graphics mode.
int compute_geometry() {
  std::uint16_t mode = static_cast<std::uint16_t>(setting(SET_DISPLAY_MODE));
  if (mode > MODE_LAST) {
    set_error(ERR_DISPLAY_MODE);
    winlib_settings.values[SET_DISPLAY_MODE] = MODE_BIOS;
    mode = MODE_BIOS;
  }
  if (mode < MODE_HERCULES) {
    winlib_state.pixel_width = 640;
    winlib_state.pixel_height = 200;
    return 0;
  }
  const GraphicsGeometry& g = GRAPHICS_GEOMETRY[mode - MODE_HERCULES];
  winlib_state.pixel_width = g.pixel_width;
  winlib_state.pixel_height = g.pixel_height;
  winlib_state.columns = g.pixel_width / driver_state.cell_width;
  winlib_state.rows = g.pixel_height / driver_state.cell_height;
  winlib_startup.current_bios_mode = g.bios_mode;
  return 1;
}

}  // namespace

void winlib_start() {
  if (winlib_startup.started) return;
  if (!winlib_startup.probed) probe_screen();
  if (static_cast<std::uint16_t>(setting(SET_DISPLAY_MODE)) >= MODE_HERCULES) check_fonts();
  int graphics = compute_geometry();
  if (graphics) hook_screen_address(SEG_GRAPHICS);

  // The mouse module's scale factors: mouse units per text row and column.
  mouse_state.units_per_row =
      graphics && winlib_state.rows != 0
          ? static_cast<std::uint16_t>(winlib_state.pixel_height / winlib_state.rows)
          : 8;
  mouse_state.units_per_col =
      winlib_state.columns != 0
          ? static_cast<std::uint16_t>(winlib_state.pixel_width / winlib_state.columns)
          : 8;

  if (setting(SET_BLINK) != -1) {
    pc_int_call(0x10, 0x1003, static_cast<std::uint16_t>(setting(SET_BLINK) & 0xFF));
    winlib_state.blink_mode = static_cast<std::uint8_t>(setting(SET_BLINK));
  }

  winlib_state.cursor_window = nullptr;
  winlib_state.cursor_shown = 1;
  cursor_hide();  // off now, whatever state the program found it in

  winlib_startup.save_under_on = setting(SET_SAVE_UNDER) != 0 ? 1 : 0;

  unsigned cells = unsigned{winlib_state.columns} * winlib_state.rows;
  winlib_startup.composition = alloc_cells(cells);
  if (far_is_null(winlib_startup.composition)) winlib_exit(NO_FAR_MEMORY, 1);

  std::uint16_t mode = static_cast<std::uint16_t>(setting(SET_DISPLAY_MODE));
  int refused =
      hooks.set_mode != nullptr ? hook_set_mode(winlib_state.columns, winlib_state.rows) : 0;
  if (refused == 0) {
    driver_state.rows = winlib_state.rows;
    refused = drv_set_mode(mode, winlib_state.screen.seg, mode != 0 ? 1 : 0);
  }
  if (refused != 0) winlib_exit(NO_SCREEN_MODE, 0);

  // The mouse driver then treats the Hercules screen as graphics.
  if (mode == MODE_HERCULES) pc_poke8(far_ptr(SEG_BIOS_DATA, BDA_VIDEO_MODE), 6);
  winlib_state.graphics = static_cast<std::int16_t>(graphics);

  if (setting(SET_PLAIN_BACKGROUND) != 0) {
    fill_cells(winlib_state.screen, static_cast<int>(cells),
               static_cast<std::uint8_t>(setting(SET_BACKGROUND_CHAR)),
               static_cast<std::uint8_t>(setting(SET_BACKGROUND_ATTR)));
  }
  winlib_startup.started = 1;
}
