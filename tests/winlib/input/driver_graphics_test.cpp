// drv_copy_cells in the Hercules and EGA/VGA graphics modes.
#include <vector>

#include "driver_fixture.h"

namespace {

// These tests copy character cells to graphics screens with drv_copy_cells and compare pixels,
// page bytes and access counts with the test font. Screen addresses are given as in text mode, and
// the driver turns them into pixel positions. A mode set with a last argument of 1 gets a shadow
// of the cells, which serves reads and lets unchanged cells be skipped. Loops over several modes
// reset the machine and driver_state each time, so no mode inherits anything from the one before.
class DriverGraphicsTest : public DriverTest {
 protected:
  // The Hercules page byte of scan line `line` of cell (col, row).
  std::uint8_t hercules_byte(int col, int row, int line) const {
    const int y = row * driver_state.cell_height + line;
    return pc_peek8(
        far_ptr(SEG_MONO, static_cast<std::uint16_t>((y / 4) * 90 + (y % 4) * 0x2000 + col)));
  }
};

// The flags say how the glyph bytes are expected to change for the attribute.
struct HerculesCase {
  const char* name;
  std::uint8_t attr;
  bool underline, reverse;
};

// A character is 8 pixels wide and a scan line has one bit a pixel in each plane, so bytes per
// line and columns are both the width divided by 8.
struct GraphicsModeCase {
  std::uint16_t mode;
  std::uint8_t bios_mode;
  std::uint16_t bytes_per_line, columns, width;
};

const GraphicsModeCase GRAPHICS_MODES[] = {
    {MODE_EGA_320, 0x0D, 40, 40, 320},     {MODE_EGA_640_200, 0x0E, 80, 80, 640},
    {MODE_EGA_640_350, 0x10, 80, 80, 640}, {MODE_VGA_MONO, 0x11, 80, 80, 640},
    {MODE_VGA_640_480, 0x12, 80, 80, 640},
};

// Every graphics mode with the segment that names its screen.
struct GraphicsScreen {
  std::uint16_t mode, seg;
};

const GraphicsScreen GRAPHICS_SCREENS[] = {
    {MODE_HERCULES, SEG_MONO},        {MODE_EGA_320, SEG_GRAPHICS},
    {MODE_EGA_640_200, SEG_GRAPHICS}, {MODE_EGA_640_350, SEG_GRAPHICS},
    {MODE_VGA_MONO, SEG_GRAPHICS},    {MODE_VGA_640_480, SEG_GRAPHICS},
};

}  // namespace

// Each case goes into the next column of row 1, starting at column 2. On 90 columns the address
// has to be computed with 90, not with the default of 80.
TEST_F(DriverGraphicsTest, HerculesCellsFollowTheirAttributes) {
  use_font(14);
  ASSERT_EQ(drv_set_mode(MODE_HERCULES, SEG_MONO, 0), 0);
  EXPECT_EQ(driver_state.columns, 90);
  EXPECT_EQ(driver_state.graphics, 1);
  EXPECT_EQ(pc_display().kind, PcDisplayKind::hercules);
  const HerculesCase cases[] = {
      {"07h plain", 0x07, false, false},           {"01h underlined", 0x01, true, false},
      {"70h reverse", 0x70, false, true},          {"71h reverse underlined", 0x71, true, true},
      {"0Fh bright is plain", 0x0F, false, false},
  };
  // Row 1 starts in bank 2 (scan line 14), so every bank and the step to
  // the next group of four lines are crossed.
  int col = 2;
  for (const HerculesCase& c : cases) {
    drv_copy_cells(screen_cell(SEG_MONO, col, 1, 90), cells({reg_word(c.attr, 'A')}), 1);
    for (int line = 0; line < 14; ++line) {
      std::uint8_t want = glyph_byte('A', line);
      if (c.underline && line == 13) want = 0xFF;
      if (c.reverse) want ^= 0xFF;
      EXPECT_EQ(hercules_byte(col, 1, line), want) << c.name << ", line " << line;
    }
    ++col;
  }
  // The cells beside were not touched.
  for (int line = 0; line < 14; ++line) EXPECT_EQ(hercules_byte(1, 1, line), 0);
  EXPECT_EQ(pc_pixel(2 * 8, 14), (glyph_byte('A', 0) & 0x80) ? 15 : 0);
}

TEST_F(DriverGraphicsTest, LeavingHerculesRestoresItsTextMode) {
  use_font(14);
  ASSERT_EQ(drv_set_mode(MODE_HERCULES, SEG_MONO, 0), 0);
  // Cleared after the graphics mode is set, so the count below covers the way back to text alone.
  pc_clear_counts();
  ASSERT_EQ(drv_set_mode(MODE_DIRECT, SEG_MONO, 0), 0);
  EXPECT_EQ(driver_state.graphics, 0);
  const PcDisplay d = pc_display();
  EXPECT_EQ(d.kind, PcDisplayKind::text);
  EXPECT_EQ(d.text_seg, SEG_MONO);
  EXPECT_TRUE(d.video_on);
  // The last cell of the text screen is a blank with attribute 07h, so the bits of the graphics
  // page are gone.
  EXPECT_EQ(screen.cell_at(79, 24), 0x0720);
  EXPECT_EQ(screen.bios_calls(0x00), 0u);  // the card is switched by its ports alone
}

TEST_F(DriverGraphicsTest, GraphicsModesSetTheirBiosModes) {
  for (const GraphicsModeCase& c : GRAPHICS_MODES) {
    pc_reset();
    driver_state = DriverState{};
    ASSERT_EQ(drv_set_mode(c.mode, SEG_GRAPHICS, 0), 0) << c.mode;
    EXPECT_EQ(pc_display().bios_mode, c.bios_mode) << c.mode;
    EXPECT_EQ(driver_state.bytes_per_line, c.bytes_per_line) << c.mode;
    EXPECT_EQ(driver_state.columns, c.columns) << c.mode;
    EXPECT_EQ(driver_state.graphics, 1) << c.mode;
    EXPECT_EQ(pc_display().width, c.width) << c.mode;
    // Setting the same mode again keeps it and calls no BIOS.
    pc_clear_counts();
    ASSERT_EQ(drv_set_mode(c.mode, SEG_GRAPHICS, 0), 0);
    EXPECT_EQ(screen.bios_calls(0x00), 0u) << c.mode;
    EXPECT_EQ(driver_state.graphics, 1) << c.mode;
    // Back to text: BIOS mode 3.
    ASSERT_EQ(drv_set_mode(MODE_DIRECT, SEG_COLOUR, 0), 0);
    EXPECT_EQ(pc_display().bios_mode, 3) << c.mode;
    EXPECT_EQ(driver_state.graphics, 0) << c.mode;
  }
}

// Function 0 starts the mouse driver and pointer_on marks the pointer as in use. The switch then
// calls function 21h once, after which the vertical range ends at 349, the last of 350 lines.
TEST_F(DriverGraphicsTest, ModeSwitchResetsTheMouseWhileThePointerIsInUse) {
  interrupt(0x33, 0x0000);
  driver_state.pointer_on = 1;
  ASSERT_EQ(drv_set_mode(MODE_EGA_640_350, SEG_GRAPHICS, 0), 0);
  EXPECT_EQ(screen.mouse_calls(0x21), 1u);
  EXPECT_EQ(pc_mouse_state().y_max, 349);  // the driver took the new screen
}

TEST_F(DriverGraphicsTest, WriteMode2DrawsForegroundAndBackground) {
  use_font(16);
  ASSERT_EQ(drv_set_mode(MODE_VGA_640_480, SEG_GRAPHICS, 0), 0);
  // 1E41h is 'A' with foreground 14 on background 1, so both colours differ from the cleared
  // screen.
  drv_copy_cells(screen_cell(SEG_GRAPHICS, 5, 2), cells({0x1E41}), 1);
  for (int line = 0; line < 16; ++line)
    for (int bit = 0; bit < 8; ++bit) {
      // The shift moves the wanted bit to the top, since the highest bit of a glyph byte is the
      // leftmost pixel.
      const bool on = (glyph_byte('A', line) << bit) & 0x80;
      ASSERT_EQ(pc_pixel(5 * 8 + bit, 2 * 16 + line), on ? 14 : 1)
          << "line " << line << " bit " << bit;
    }
  EXPECT_EQ(pc_pixel(6 * 8, 2 * 16), 0);  // the next cell is untouched
  // The controller is left as the BIOS expects it.
  EXPECT_EQ(gc_register(8), 0xFF);
  EXPECT_EQ(gc_register(5), 0x00);
  EXPECT_EQ(gc_register(3), 0x00);
}

// With a bold font, bit 3 of the foreground chooses the font and is left out of the colour: 0Fh is
// drawn bold in colour 7. Colour 6 has the bit clear and uses the ordinary font.
TEST_F(DriverGraphicsTest, BoldFontDrawsBrightForegroundsInTheLowColour) {
  use_font(16);
  driver_state.bold_font = make_font(16, 1);
  driver_state.has_bold_font = 1;
  ASSERT_EQ(drv_set_mode(MODE_EGA_640_350, SEG_GRAPHICS, 0), 0);
  drv_copy_cells(screen_cell(SEG_GRAPHICS, 0, 0), cells({0x0F42, 0x0642}), 2);
  for (int line = 0; line < 16; ++line)
    for (int bit = 0; bit < 8; ++bit) {
      const bool bold = (glyph_byte('B', line, 1) << bit) & 0x80;
      const bool plain = (glyph_byte('B', line) << bit) & 0x80;
      ASSERT_EQ(pc_pixel(bit, line), bold ? 7 : 0) << "bold, line " << line;
      ASSERT_EQ(pc_pixel(8 + bit, line), plain ? 6 : 0) << "plain, line " << line;
    }
  // Without the flag a bright colour is drawn from the ordinary font.
  driver_state.has_bold_font = 0;
  drv_copy_cells(screen_cell(SEG_GRAPHICS, 0, 0), cells({0x0F42}), 1);
  EXPECT_EQ(pc_pixel(0, 0), (glyph_byte('B', 0) & 0x80) ? 15 : 0);
}

TEST_F(DriverGraphicsTest, SmallModeUsesFortyBytesALine) {
  use_font(8);
  ASSERT_EQ(drv_set_mode(MODE_EGA_320, SEG_GRAPHICS, 0), 0);
  drv_copy_cells(screen_cell(SEG_GRAPHICS, 39, 24, 40), cells({0x0C43}), 1);
  for (int line = 0; line < 8; ++line)
    EXPECT_EQ(pc_pixel(39 * 8, 24 * 8 + line), (glyph_byte('C', line) & 0x80) ? 12 : 0) << line;
}

// Pixels are not turned back into characters. Without a shadow a read gives blanks of 0720h,
// whatever was drawn, and does not touch video memory.
TEST_F(DriverGraphicsTest, GraphicsScreenReadsBackAsBlanksWithoutAShadow) {
  for (const GraphicsScreen& c : GRAPHICS_SCREENS) {
    pc_reset();
    driver_state = DriverState{};
    use_font(14);
    ASSERT_EQ(drv_set_mode(c.mode, c.seg, 0), 0) << c.mode;
    drv_copy_cells(screen_cell(c.seg, 0, 0), cells(repeat(0x1E41, 4)), 4);
    const FarPtr back = cells(repeat(0, 4));
    pc_clear_counts();
    drv_copy_cells(back, screen_cell(c.seg, 0, 0), 4);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(pc_peek16(far_add(back, static_cast<std::uint16_t>(2 * i))), 0x0720)
          << "mode " << c.mode << ", cell " << i;
    EXPECT_EQ(pc_counts().video_reads, 0u) << "mode " << c.mode;
  }
}

TEST_F(DriverGraphicsTest, FreshGraphicsShadowHoldsBlanksAndThenTheCellsWritten) {
  use_font(16);
  driver_state.rows = 30;
  ASSERT_EQ(drv_set_mode(MODE_VGA_640_480, SEG_GRAPHICS, 1), 0);
  ASSERT_NE(driver_state.shadow_seg, 0);
  for (int i = 0; i < 80 * 30; ++i)
    ASSERT_EQ(pc_peek16(far_ptr(driver_state.shadow_seg, static_cast<std::uint16_t>(2 * i))),
              0x0720)
        << i;
  const FarPtr source = cells(repeat(0x1E41, 3));
  drv_copy_cells(screen_cell(SEG_GRAPHICS, 10, 29), source, 3);
  const FarPtr back = cells(repeat(0, 3));
  drv_copy_cells(back, screen_cell(SEG_GRAPHICS, 10, 29), 3);
  // Offset 4 is the third and last cell, so the whole run has come back from the shadow.
  EXPECT_EQ(pc_peek16(far_add(back, 4)), 0x1E41);
  // The same cells again touch no video memory.
  pc_clear_counts();
  drv_copy_cells(screen_cell(SEG_GRAPHICS, 10, 29), source, 3);
  EXPECT_EQ(pc_counts().video_writes, 0u);
}

// While output is suspended a copy does nothing in either direction: the screen, the ports and the
// shadow stay as they are, and the target of a read keeps its zeros.
TEST_F(DriverGraphicsTest, SuspendStopsGraphicsCopiesToo) {
  for (const GraphicsScreen& c : GRAPHICS_SCREENS) {
    pc_reset();
    driver_state = DriverState{};
    use_font(14);
    ASSERT_EQ(drv_set_mode(c.mode, c.seg, 1), 0) << c.mode;
    driver_state.suspend = OUTPUT_SUSPENDED;
    const FarPtr source = cells(repeat(0x0741, 8));
    const FarPtr back = cells(repeat(0, 8));
    pc_clear_counts();
    drv_copy_cells(screen_cell(c.seg, 0, 0), source, 8);
    drv_copy_cells(back, screen_cell(c.seg, 0, 0), 8);
    EXPECT_EQ(pc_counts().video_writes, 0u) << "mode " << c.mode;
    EXPECT_EQ(pc_counts().port_writes, 0u) << "mode " << c.mode;
    EXPECT_EQ(pc_peek16(far_ptr(driver_state.shadow_seg, 0)), 0x0720) << "mode " << c.mode;
    EXPECT_EQ(pc_peek16(back), 0x0000) << "mode " << c.mode << ": nothing read either";
    // Switched on again, the same copy draws.
    driver_state.suspend = 0;
    drv_copy_cells(screen_cell(c.seg, 0, 0), source, 8);
    EXPECT_GT(pc_counts().video_writes, 0u) << "mode " << c.mode;
    // Offset 14 is the eighth cell, so the run was stored to its end.
    EXPECT_EQ(pc_peek16(far_ptr(driver_state.shadow_seg, 14)), 0x0741) << "mode " << c.mode;
  }
}

// The address counts 80 columns in all modes, so on the 90-column Hercules screen it is cell 83 of
// row 0. That does no harm here, as the copies need only go to the same place.
TEST_F(DriverGraphicsTest, WithAShadowTheSameCellsAgainTouchNoVideoMemory) {
  for (const GraphicsScreen& c : GRAPHICS_SCREENS) {
    pc_reset();
    driver_state = DriverState{};
    use_font(14);
    ASSERT_EQ(drv_set_mode(c.mode, c.seg, 1), 0) << c.mode;
    const FarPtr source = cells({0x0741, 0x7042, 0x0F43, 0x0144});
    drv_copy_cells(screen_cell(c.seg, 3, 1), source, 4);
    pc_clear_counts();
    drv_copy_cells(screen_cell(c.seg, 3, 1), source, 4);
    EXPECT_EQ(pc_counts().video_writes + pc_counts().video_reads, 0u) << "mode " << c.mode;
    // One changed cell is drawn alone: one byte a scan line, twice through
    // the latches in modes 4 to 8.
    pc_poke16(far_add(source, 2), 0x0745);
    drv_copy_cells(screen_cell(c.seg, 3, 1), source, 4);
    // A cell has 14 scan lines, so the second cell, now changed, costs 14 writes on Hercules and
    // 28 in the other modes. Redrawing all four would cost four times as much.
    EXPECT_EQ(pc_counts().video_writes, c.mode == MODE_HERCULES ? 14u : 2u * 14u)
        << "mode " << c.mode;
  }
}
