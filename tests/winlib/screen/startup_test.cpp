/*
 * Takes the window library through start-up and shutdown on an emulated PC. A typical test first
 * prepares the display, the font and the settings, because winlib_start reads them, then checks
 * winlib_state, winlib_startup and driver_state, and after winlib_shutdown checks that the display
 * is as it was found. Tests with a table call reset_with for each row, so that nothing carries
 * over from the row before. Fatal start-up errors arrive as a LibraryExit thrown by the fixture's
 * exit routine; the last two tests install the default routine instead and run it in a child
 * process.
 */
#include <cstdlib>

#include "state_fixture.h"

namespace {

class Startup : public StateFixture {
 protected:
  // A glyph table of 256 glyphs and a descriptor for it.
  FontDescriptor* make_font(std::uint8_t width, std::uint8_t height) {
    // The size has to fit the 16-bit argument: a height of 16 gives 4,096 bytes, and even the
    // largest height, 255, gives 65,280.
    FarPtr glyphs = far_alloc(static_cast<std::uint16_t>(256 * height));
    pc_fill(glyphs, 0x3C, 256u * height);
    // There is a single descriptor per test. A second call overwrites it, so a pointer returned
    // earlier then describes the newer font; a test that needs two fonts must copy the first.
    font_ = FontDescriptor{width, height, glyphs};
    return &font_;
  }

  // Position and shape take two video BIOS calls. Function 02h wants the row in the high byte and
  // the column in the low byte of DX; function 01h wants the start and end lines the same way in
  // CX. For (5, 7, 4, 7) that is DX = 0705h and CX = 0407h.
  void set_cursor(int col, int row, int start, int end) {
    bios(0x0200, 0, 0, static_cast<std::uint16_t>(row << 8 | col));
    bios(0x0100, 0, static_cast<std::uint16_t>(start << 8 | end));
  }

  // Held by the fixture rather than by make_font, since winlib_state.font keeps pointing at it
  // while the library runs.
  FontDescriptor font_{};
};

TEST_F(Startup, ShutdownPutsBackScreenCursorAndMode) {
  poke_text(0, 0, "Hello", 0x1E);
  poke_text(70, 24, "corner", 0x4F);
  set_cursor(5, 7, 4, 7);
  ASSERT_EQ(winlib_started(), 0);

  winlib_start();
  EXPECT_EQ(winlib_started(), 1);
  // A cell is the attribute in the high byte and the character in the low byte: 7020h is a blank
  // in attribute 70h.
  EXPECT_EQ(front.cell_at(0, 0), 0x7020) << "plain background by default";
  EXPECT_EQ(front.cell_at(79, 24), 0x7020);
  EXPECT_FALSE(pc_display().cursor_visible) << "start-up hides the cursor";
  EXPECT_EQ(winlib_state.cursor_shown, 0);
  EXPECT_EQ(winlib_state.columns, 80);
  EXPECT_EQ(winlib_state.rows, 25);
  EXPECT_EQ(winlib_state.screen.seg, SEG_COLOUR);
  EXPECT_EQ(winlib_state.screen.off, 0);
  EXPECT_FALSE(far_is_null(winlib_startup.composition));

  winlib_shutdown();
  EXPECT_EQ(winlib_started(), 0);
  EXPECT_EQ(front.row_text(0).substr(0, 6), "Hello ");
  EXPECT_EQ(front.attr_at(0, 0), 0x1E);
  // Columns 70 to 79 hold six letters and four blanks, so column 75 in the next check is the last
  // letter and must have its own attribute back.
  EXPECT_EQ(front.row_text(24).substr(70), "corner    ");
  EXPECT_EQ(front.attr_at(75, 24), 0x4F);
  PcDisplay d = pc_display();
  EXPECT_EQ(d.cursor_col, 5);
  EXPECT_EQ(d.cursor_row, 7);
  EXPECT_EQ(d.cursor_start, 4);
  EXPECT_EQ(d.cursor_end, 7);
  EXPECT_TRUE(d.cursor_visible);
  EXPECT_EQ(d.bios_mode, 3);
  EXPECT_EQ(pc_far_blocks(), 0u) << "saved screen, composition and shadow released";
  EXPECT_EQ(winlib_startup.probed, 0);
}

// The size in cells is the size in pixels divided by the font: 640 / 8 = 80 columns and 480 / 16 =
// 30 rows. The mouse units per cell have to be the same 8 and 16, or mouse positions would not map
// to the cells drawn. Mode 12h and the 18 in winlib_startup are the same number.
TEST_F(Startup, AGraphicsDisplayModeSwitchesTheBiosModeAndShutdownSwitchesBack) {
  poke_text(0, 3, "text", 0x07);
  set_cursor(2, 3, 6, 7);
  winlib_state.font = make_font(8, 16);
  winlib_set(SET_DISPLAY_MODE, MODE_VGA_640_480);

  winlib_start();
  EXPECT_EQ(pc_display().bios_mode, 0x12);
  EXPECT_EQ(winlib_state.graphics, 1);
  EXPECT_EQ(winlib_state.columns, 80);
  EXPECT_EQ(winlib_state.rows, 30);
  EXPECT_EQ(winlib_state.pixel_width, 640);
  EXPECT_EQ(winlib_state.pixel_height, 480);
  EXPECT_EQ(winlib_startup.current_bios_mode, 18);
  EXPECT_EQ(driver_state.mode, MODE_VGA_640_480);
  EXPECT_EQ(driver_state.cell_height, 16);
  EXPECT_EQ(mouse_state.units_per_col, 8);
  EXPECT_EQ(mouse_state.units_per_row, 16);

  winlib_shutdown();
  EXPECT_EQ(pc_display().bios_mode, 3);
  EXPECT_EQ(pc_display().kind, PcDisplayKind::text);
  EXPECT_EQ(winlib_state.graphics, 0);
  EXPECT_EQ(front.row_text(3).substr(0, 5), "text ");
  EXPECT_EQ(pc_display().cursor_col, 2);
  EXPECT_EQ(pc_display().cursor_row, 3);
}

// 720 / 8 gives 90 columns. 348 / 14 leaves a remainder, so the row count is rounded down to 24,
// which uses 336 scan lines and leaves 12 over.
TEST_F(Startup, HerculesModeMarksTheScreenAsGraphicsForTheMouseDriver) {
  winlib_state.font = make_font(8, 14);
  winlib_set(SET_DISPLAY_MODE, MODE_HERCULES);
  winlib_start();
  EXPECT_EQ(winlib_state.columns, 90);
  EXPECT_EQ(winlib_state.rows, 24);
  EXPECT_EQ(winlib_state.pixel_width, 720);
  EXPECT_EQ(winlib_state.pixel_height, 348);
  // Hercules graphics has no BIOS mode number. The library's own record therefore says 99, while
  // the byte in the BIOS data area, which other software reads, must say 6.
  EXPECT_EQ(winlib_startup.current_bios_mode, 99);
  EXPECT_EQ(pc_peek8(far_ptr(SEG_BIOS_DATA, BDA_VIDEO_MODE)), 6);
  winlib_shutdown();
  EXPECT_EQ(pc_display().bios_mode, 3);
  EXPECT_EQ(pc_display().kind, PcDisplayKind::text);
}

TEST_F(Startup, OnAHerculesCardTheBackgroundIsDrawnIntoTheShownPage) {
  PcConfig mono;
  mono.adapter = PcAdapter::vga_mono;  // a mono card: the library's screen is B000h
  // The reset has to come before the font and the setting, because it puts winlib_state and the
  // settings back to their defaults.
  reset_with(mono);
  winlib_state.font = make_font(8, 14);  // every glyph line 3Ch
  winlib_set(SET_DISPLAY_MODE, MODE_HERCULES);
  winlib_start();
  ASSERT_EQ(pc_display().kind, PcDisplayKind::hercules);
  // Background attribute 70h is reverse: 3Ch inverted is C3h on every line.
  for (int y : {0, 1, 13, 14, 335}) {  // 335: the last line of the 24th row
    // C3h is 11000011 in binary, so pixels 0, 1, 6 and 7 of a cell are lit and 2 to 5 are dark.
    // The last two values, 713 and 714, are a lit and a dark pixel in column 89, the last one.
    for (int x : {0, 1, 2, 5, 6, 7, 8 * 89 + 1, 8 * 89 + 2}) {
      // Bit 7 is the leftmost pixel, so shifting left by x % 8 brings the wanted pixel to bit 7.
      // The bits that move above it are masked off.
      const bool on = (0xC3 << (x % 8)) & 0x80;
      EXPECT_EQ(pc_pixel(x, y), on ? 15 : 0) << "(" << x << ", " << y << ")";
    }
  }
  winlib_shutdown();
  EXPECT_EQ(pc_display().kind, PcDisplayKind::text);
  EXPECT_EQ(pc_display().bios_mode, 7);
}

struct RowsRow {
  const char* name;
  int bios_byte;  // 0040:0084h, rows - 1
  int expected;
};

// Bytes 11 to 59 are accepted and give 12 to 60 rows; the table tests both limits and the values
// just outside them. A byte outside the range gives 25 rows.
TEST_F(Startup, RowsComeFromTheBiosDataByteWhenItIsBelievable) {
  constexpr RowsRow rows[] = {
      {"43-row EGA", 42, 43},
      {"50-row VGA", 49, 50},
      {"25 rows", 24, 25},
      {"lowest believed", 11, 12},
      {"highest believed", 59, 60},
      {"too few", 10, 25},
      {"too many", 60, 25},
      {"zero", 0, 25},
      {"FFh", 255, 25},
  };
  for (const RowsRow& r : rows) {
    // Without a fresh state, the row count left by the previous case could pass for a preset size,
    // which start-up keeps.
    reset_with(PcConfig{});
    pc_poke8(far_ptr(SEG_BIOS_DATA, BDA_ROWS_MINUS_1), static_cast<std::uint8_t>(r.bios_byte));
    winlib_start();
    EXPECT_EQ(winlib_state.rows, r.expected) << r.name;
    EXPECT_EQ(winlib_startup.initial_rows, r.expected) << r.name;
    EXPECT_EQ(driver_state.rows, r.expected) << r.name;
    winlib_shutdown();
  }
}

TEST_F(Startup, MonochromeModeHas25RowsAndTheMonoSegment) {
  PcConfig mono;
  mono.adapter = PcAdapter::vga_mono;
  reset_with(mono);
  // On a colour display this byte would give 43 rows. In monochrome mode it must be ignored.
  pc_poke8(far_ptr(SEG_BIOS_DATA, BDA_ROWS_MINUS_1), 42);
  winlib_start();
  EXPECT_EQ(winlib_state.rows, 25);
  EXPECT_EQ(winlib_state.screen.seg, SEG_MONO);
  EXPECT_EQ(winlib_startup.initial_bios_mode, 7);
  winlib_shutdown();
  EXPECT_EQ(pc_display().bios_mode, 7);
}

// The BIOS would report 25 rows here, so 20 can only come from the preset. It is also recorded as
// the initial size.
TEST_F(Startup, APresetScreenSizeIsKept) {
  winlib_state.columns = 80;
  winlib_state.rows = 20;
  winlib_start();
  EXPECT_EQ(winlib_state.rows, 20);
  EXPECT_EQ(winlib_startup.initial_rows, 20);
  winlib_shutdown();
}

TEST_F(Startup, AGraphicsScreenFoundAtStartUpIsPutBack) {
  // Function 00h with mode 12h: the program was already in graphics before the library started.
  // Start-up must switch to text for itself and still remember 12h for shutdown.
  bios(0x0012);
  ASSERT_EQ(pc_display().bios_mode, 0x12);
  winlib_set(SET_DISPLAY_MODE, MODE_BIOS);
  winlib_start();
  EXPECT_EQ(pc_display().bios_mode, 3) << "the library draws on colour text";
  EXPECT_EQ(winlib_state.screen.seg, SEG_COLOUR);
  winlib_shutdown();
  EXPECT_EQ(pc_display().bios_mode, 0x12);
}

TEST_F(Startup, WithoutPlainBackgroundTheScreenStaysAsFound) {
  poke_text(0, 0, "Hello", 0x1E);
  winlib_set(SET_PLAIN_BACKGROUND, 0);
  winlib_start();
  EXPECT_EQ(front.row_text(0).substr(0, 5), "Hello");
  EXPECT_EQ(front.attr_at(0, 0), 0x1E);
  winlib_shutdown();
  EXPECT_EQ(front.row_text(0).substr(0, 5), "Hello");
}

TEST_F(Startup, BackgroundCharacterAndAttributeComeFromTheSettings) {
  winlib_set(SET_BACKGROUND_CHAR, 0xB1);
  winlib_set(SET_BACKGROUND_ATTR, 0x17);
  winlib_start();
  EXPECT_EQ(front.cell_at(0, 0), 0x17B1);
  EXPECT_EQ(front.cell_at(79, 24), 0x17B1);
  winlib_shutdown();
}

TEST_F(Startup, WithoutASavedScreenShutdownLeavesBlanks) {
  poke_text(0, 0, "Hello", 0x1E);
  winlib_set(SET_KEEP_SCREEN, 0);
  winlib_start();
  EXPECT_TRUE(far_is_null(winlib_startup.saved_screen));
  winlib_shutdown();
  // 0720h is a blank in attribute 07h. It differs from the 7020h background, so shutdown must have
  // cleared the screen and not merely left it.
  EXPECT_EQ(front.cell_at(0, 0), 0x0720);
  EXPECT_EQ(front.cell_at(79, 24), 0x0720);
}

// The text and the cursor change between the two runs. If start-up reused what it found the first
// time, the second shutdown would bring back the older screen and cursor.
TEST_F(Startup, TheNextStartProbesAgain) {
  winlib_start();
  winlib_shutdown();
  poke_text(0, 1, "second", 0x2F);
  bios(0x0200, 0, 0, 0x0909);
  winlib_start();
  EXPECT_EQ(front.cell_at(0, 1), 0x7020);
  winlib_shutdown();
  EXPECT_EQ(front.row_text(1).substr(0, 6), "second");
  EXPECT_EQ(pc_display().cursor_col, 9);
  EXPECT_EQ(pc_display().cursor_row, 9);
}

// Without the setting, start-up must leave function 10h alone, and blink_mode keeps FFh to show
// that nothing was chosen. Zero is a real choice here, so it cannot stand for "not set".
TEST_F(Startup, BlinkControlIsAppliedOnlyWhenSet) {
  winlib_start();
  EXPECT_EQ(front.bios_calls(0x10), 0u);
  EXPECT_EQ(winlib_state.blink_mode, 0xFF);
  winlib_shutdown();

  winlib_set(SET_BLINK, 0);
  winlib_start();
  EXPECT_EQ(front.bios_calls(0x10), 1u);
  EXPECT_FALSE(pc_display().blink) << "16 background colours";
  EXPECT_EQ(winlib_state.blink_mode, 0);
  winlib_shutdown();
}

TEST_F(Startup, SaveUnderFollowsSetting1) {
  winlib_start();
  EXPECT_EQ(winlib_startup.save_under_on, 0);
  winlib_shutdown();
  // A value other than 0 or 1 shows that the flag is normalised: 5 is stored as 1.
  winlib_set(SET_SAVE_UNDER, 5);
  winlib_start();
  EXPECT_EQ(winlib_startup.save_under_on, 1);
  winlib_shutdown();
}

TEST_F(Startup, TextModesGetTheirShadowCopyOnlyAboveMode0) {
  winlib_start();
  EXPECT_EQ(driver_state.mode, MODE_DIRECT);
  EXPECT_EQ(driver_state.shadow_seg, 0);
  winlib_shutdown();
  winlib_set(SET_DISPLAY_MODE, MODE_BIOS);
  winlib_start();
  EXPECT_EQ(driver_state.mode, MODE_BIOS);
  EXPECT_NE(driver_state.shadow_seg, 0);
  winlib_shutdown();
  EXPECT_EQ(driver_state.shadow_seg, 0);
  EXPECT_EQ(pc_far_blocks(), 0u);
}

struct FallbackRow {
  const char* name;
  int mode;
  int font_width;  // 0: no font
  int expected_code;
};

// The last row fixes the order of the checks: mode 9 is invalid, but without a font the missing
// glyph table is reported first. In each case start-up goes on in BIOS text mode and rewrites the
// setting to match.
TEST_F(Startup, UnusableGraphicsModesFallBackToBiosText) {
  constexpr FallbackRow rows[] = {
      {"graphics without a glyph table", MODE_EGA_640_200, 0, ERR_NO_GLYPHS},
      {"Hercules without a glyph table", MODE_HERCULES, 0, ERR_NO_GLYPHS},
      {"font 9 pixels wide", MODE_EGA_640_350, 9, ERR_FONT_WIDTH},
      {"mode 9 with a usable font", 9, 8, ERR_DISPLAY_MODE},
      {"mode 1000 with a usable font", 1000, 8, ERR_DISPLAY_MODE},
      {"mode 9 without a font", 9, 0, ERR_NO_GLYPHS},
  };
  for (const FallbackRow& r : rows) {
    reset_with(PcConfig{});
    if (r.font_width != 0)
      winlib_state.font = make_font(static_cast<std::uint8_t>(r.font_width), 8);
    winlib_set(SET_DISPLAY_MODE, r.mode);
    // The error must be charged to the operation in progress, which is why one is begun before
    // start-up and checked afterwards.
    begin_operation(OP_WINDOW_OPEN);  // start-up runs inside the first window_open
    winlib_start();
    EXPECT_EQ(winlib_state.last_error, r.expected_code) << r.name;
    EXPECT_EQ(winlib_state.error_operation, OP_WINDOW_OPEN) << r.name;
    EXPECT_EQ(setting(SET_DISPLAY_MODE), MODE_BIOS) << r.name;
    EXPECT_EQ(driver_state.mode, MODE_BIOS) << r.name;
    EXPECT_EQ(winlib_state.graphics, 0) << r.name;
    EXPECT_EQ(winlib_state.columns, 80) << r.name;
    EXPECT_EQ(winlib_state.rows, 25) << r.name;
    EXPECT_EQ(winlib_state.pixel_width, 640) << r.name;
    EXPECT_EQ(winlib_state.pixel_height, 200) << r.name;
    EXPECT_EQ(pc_display().bios_mode, 3) << r.name;
    EXPECT_EQ(winlib_started(), 1) << r.name << ": not fatal";
    winlib_shutdown();
  }
}

TEST_F(Startup, TheBoldFontIsUsedOnlyWhenAskedFor) {
  FontDescriptor* normal = make_font(8, 16);
  // The copy has to be taken before the second make_font call, which overwrites the descriptor
  // that normal points to. The copy still holds the address of the first glyph table.
  FontDescriptor plain = *normal;
  FontDescriptor* bold = make_font(8, 16);
  winlib_state.font = &plain;
  winlib_state.bold_font = bold;
  winlib_set(SET_DISPLAY_MODE, MODE_EGA_640_350);
  winlib_start();
  // The driver is given the bold table's address either way; has_bold_font alone decides whether
  // it is used.
  EXPECT_EQ(driver_state.bold_font.seg, bold->glyphs.seg);
  EXPECT_EQ(driver_state.has_bold_font, 0);
  winlib_shutdown();
  winlib_state.use_bold_font = 1;
  winlib_start();
  EXPECT_EQ(driver_state.has_bold_font, 1);
  EXPECT_EQ(winlib_state.rows, 21) << "350 / 16";
  winlib_shutdown();
}

// Kept at namespace scope because the hook is a plain function and cannot reach the fixture. A
// test using it clears it first.
std::vector<std::pair<int, int>> mode_hook_calls;
int recording_mode_hook(int columns, int rows) {
  mode_hook_calls.emplace_back(columns, rows);
  return 0;
}
// A nonzero result is a refusal, which start-up treats as fatal.
int refusing_mode_hook(int, int) {
  return 1;
}

// Start-up passes the new size, 80 x 30 from 640 x 480 and an 8 x 16 font. Shutdown passes the
// size found at the beginning, 80 x 25.
TEST_F(Startup, Slot0IsAskedAtStartUpAndToldTheInitialSizeAtShutdown) {
  mode_hook_calls.clear();
  hooks.set_mode = recording_mode_hook;
  winlib_state.font = make_font(8, 16);
  winlib_set(SET_DISPLAY_MODE, MODE_VGA_640_480);
  winlib_start();
  winlib_shutdown();
  std::vector<std::pair<int, int>> expected = {{80, 30}, {80, 25}};
  EXPECT_EQ(mode_hook_calls, expected);
}

struct FatalRow {
  const char* name;
  std::size_t far_budget;
  HookSetMode mode_hook;
  int display_mode;
  const char* message;
  int status;
};

// An 80 x 25 screen takes 4,000 bytes. A budget of 0 fails at the saved screen, 4,000 has room for
// that but not for the composition buffer, and 8,000 holds both but not the shadow copy that
// MODE_BIOS needs.
TEST_F(Startup, FailuresThatEndTheProgram) {
  const FatalRow rows[] = {
      {"no room for the saved screen", 0, hook_default_set_mode, MODE_DIRECT,
       "ERROR-Insufficient far memory for window library use", 0},
      {"no room for the composition buffer", 4000, hook_default_set_mode, MODE_DIRECT,
       "ERROR-Insufficient far memory for window library use", 1},
      {"the mode hook refuses", SIZE_MAX, refusing_mode_hook, MODE_DIRECT,
       "ERROR-Unable to set screen mode", 0},
      {"no room for the driver's shadow copy", 8000, hook_default_set_mode, MODE_BIOS,
       "ERROR-Unable to set screen mode", 0},
  };
  for (const FatalRow& r : rows) {
    reset_with(PcConfig{});
    pc_set_far_budget(r.far_budget);
    hooks.set_mode = r.mode_hook;
    winlib_set(SET_DISPLAY_MODE, r.display_mode);
    // The status of -1 matches no row, so a start-up that returns normally fails the checks below.
    LibraryExit exit{"", -1};
    try {
      winlib_start();
    } catch (const LibraryExit& e) {
      exit = e;
    }
    EXPECT_EQ(exit.message, r.message) << r.name;
    EXPECT_EQ(exit.status, r.status) << r.name;
    EXPECT_EQ(winlib_started(), 0) << r.name;
  }
}

TEST_F(Startup, AScreenTooLargeForOneSegmentIsOutOfFarMemory) {
  // 640 x 480 in cells one scan line high: 80 x 480 cells, 76,800 bytes.
  winlib_state.font = make_font(8, 1);
  winlib_set(SET_DISPLAY_MODE, MODE_VGA_640_480);
  LibraryExit exit{"", -1};
  try {
    winlib_start();
  } catch (const LibraryExit& e) {
    exit = e;
  }
  // The row count is worked out before the buffer is allocated, so it is already set when start-up
  // fails.
  EXPECT_EQ(winlib_state.rows, 480);
  EXPECT_EQ(exit.message, "ERROR-Insufficient far memory for window library use");
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(winlib_started(), 0);
}

TEST_F(Startup, ShutdownRestoresTheScreenEvenWithOutputSwitchedOff) {
  poke_text(0, 0, "Hello", 0x1E);
  winlib_set(SET_DISPLAY_MODE, MODE_BIOS);
  winlib_start();
  // Both switches would stop ordinary output. Shutdown has to get past them to put the screen
  // back.
  driver_state.suspend = OUTPUT_SUSPENDED;
  winlib_state.updates_on = 0;
  winlib_shutdown();
  EXPECT_EQ(front.row_text(0).substr(0, 5), "Hello");
  EXPECT_EQ(winlib_state.updates_on, 1);
}

TEST_F(Startup, StartingTwiceOrStoppingWhenIdleChangesNothing) {
  poke_text(0, 0, "Hello", 0x1E);
  winlib_shutdown();
  EXPECT_EQ(front.row_text(0).substr(0, 5), "Hello") << "not running: nothing to put back";
  winlib_start();
  std::size_t blocks = pc_far_blocks();
  winlib_start();
  EXPECT_EQ(pc_far_blocks(), blocks) << "a second start allocates nothing";
  // One shutdown undoes both starts: the second did nothing, and starts are not counted.
  winlib_shutdown();
  EXPECT_EQ(front.row_text(0).substr(0, 5), "Hello");
  EXPECT_EQ(pc_far_blocks(), 0u);
}

// A front end that ends the program when asked for the console back.
class ReleasingFrontEnd : public HeadlessFrontEnd {
 public:
  // Code 3 differs from the status 1 that this failure gives, so seeing it proves that the console
  // was released before the program ended.
  void release_console() override { std::_Exit(3); }
};

TEST_F(Startup, TheDefaultWayOutGivesTheConsoleBackFirst) {
  winlib_exit_routine = winlib_default_exit;
  ReleasingFrontEnd releasing;
  pc_set_far_budget(4000);
  EXPECT_EXIT(winlib_start(), testing::ExitedWithCode(3), "");
}

TEST_F(Startup, TheDefaultWayOutEndsTheProgramWithTheStatus) {
  winlib_exit_routine = winlib_default_exit;
  pc_set_far_budget(4000);  // the saved screen fits, the composition buffer does not
  // EXPECT_EXIT runs the call in a child process, so the test program goes on after the exit.
  EXPECT_EXIT(winlib_start(), testing::ExitedWithCode(1), "");
}

}  // namespace
