// BIOS video services, the BIOS data area and the display they give.
#include "pc_fixture.h"

namespace {

// Drives the interrupt 10h services through call() and checks what they leave in the BIOS data
// area, in the text cells and in the snapshot that pc_display() returns. MODE_CASES feeds the mode
// test, while the other tests set up their own state on top of the starting mode 3. The later
// tests write the Hercules and CRTC ports directly, and the same snapshot has to follow them. A
// snapshot is a copy, so the tests take a new one after a change.
struct ModeCase {
  std::uint8_t mode;
  PcDisplayKind kind;
  std::uint16_t columns, rows;
  std::uint16_t width, height;
};

// Columns and rows are checked for each entry, but width and height only for the planes modes, so
// the 640 by 200 of the text entries is not compared.
const ModeCase MODE_CASES[] = {
    {0x03, PcDisplayKind::text, 80, 25, 640, 200},
    {0x01, PcDisplayKind::text, 40, 25, 640, 200},
    {0x07, PcDisplayKind::text, 80, 25, 640, 200},
    {0x0D, PcDisplayKind::planes, 40, 25, 320, 200},
    {0x0E, PcDisplayKind::planes, 80, 25, 640, 200},
    {0x10, PcDisplayKind::planes, 80, 25, 640, 350},
    {0x11, PcDisplayKind::planes, 80, 30, 640, 480},
    {0x12, PcDisplayKind::planes, 80, 30, 640, 480},
};

using BiosVideoTest = PcTest;

}  // namespace

// The modes run one after another on the same machine, so each switch also has to replace what the
// mode before it left behind.
TEST_F(BiosVideoTest, SetModeFillsTheDataAreaAndTheDisplay) {
  for (const ModeCase& c : MODE_CASES) {
    call(0x10, c.mode);
    const PcDisplay d = pc_display();
    EXPECT_EQ(pc_peek8(far_ptr(SEG_BIOS_DATA, BDA_VIDEO_MODE)), c.mode) << int(c.mode);
    EXPECT_EQ(pc_peek16(far_ptr(SEG_BIOS_DATA, BDA_COLUMNS)), c.columns) << int(c.mode);
    EXPECT_EQ(pc_peek8(far_ptr(SEG_BIOS_DATA, BDA_ROWS_MINUS_1)), c.rows - 1) << int(c.mode);
    EXPECT_EQ(d.kind, c.kind) << int(c.mode);
    EXPECT_EQ(d.bios_mode, c.mode);
    if (c.kind == PcDisplayKind::text) {
      EXPECT_EQ(d.columns, c.columns) << int(c.mode);
      EXPECT_EQ(d.text_seg, c.mode == 7 ? SEG_MONO : SEG_COLOUR) << int(c.mode);
      // 0720h is a space with attribute 07h. Finding it in the last column of row 24 shows that
      // the clear reached the end of the screen.
      EXPECT_EQ(pc_text_cell(c.columns - 1, 24), 0x0720) << int(c.mode);
    } else {
      EXPECT_EQ(d.width, c.width) << int(c.mode);
      EXPECT_EQ(d.height, c.height) << int(c.mode);
      EXPECT_EQ(d.mouse_width, c.width) << int(c.mode);
    }
    // Function 0Fh answers with the mode in AL, the columns in AH and the active page in BH.
    const RegisterBlock r = call(0x10, 0x0F00);
    EXPECT_EQ(reg_lo(r.ax), c.mode);
    EXPECT_EQ(reg_hi(r.ax), c.columns);
    EXPECT_EQ(reg_hi(r.bx), 0);
  }
}

TEST_F(BiosVideoTest, UnknownModesAreIgnored) {
  // The cell holds 'A' (41h) with attribute 1Fh. A clear would turn it into 0720h, so it tells
  // whether a mode call touched the screen.
  pc_poke16(far_ptr(SEG_COLOUR, 0), 0x1F41);
  call(0x10, 0x0013);
  EXPECT_EQ(pc_display().bios_mode, 3);
  EXPECT_EQ(pc_text_cell(0, 0), 0x1F41);
  // Bit 7 keeps the screen.
  call(0x10, 0x0083);
  EXPECT_EQ(pc_text_cell(0, 0), 0x1F41);
  call(0x10, 0x0003);
  EXPECT_EQ(pc_text_cell(0, 0), 0x0720);
}

TEST_F(BiosVideoTest, CursorPositionAndShapeReachTheDisplay) {
  // reg_word takes the high byte first, so DH is row 12 and DL is column 34.
  call(0x10, 0x0200, 0, 0, reg_word(12, 34));
  call(0x10, 0x0100, 0, 0x0307);
  RegisterBlock r = call(0x10, 0x0300);
  EXPECT_EQ(r.dx, reg_word(12, 34));
  EXPECT_EQ(r.cx, 0x0307);
  PcDisplay d = pc_display();
  EXPECT_EQ(d.cursor_col, 34);
  EXPECT_EQ(d.cursor_row, 12);
  EXPECT_EQ(d.cursor_start, 3);
  EXPECT_EQ(d.cursor_end, 7);
  EXPECT_TRUE(d.cursor_visible);
  // The CRTC holds the location as a cell index.
  pc_out8(0x3D4, 0x0F);
  // 12 * 80 + 34 is 994, or 3E2h, so the low byte in register 0Fh is E2h.
  EXPECT_EQ(pc_in8(0x3D5), (12 * 80 + 34) & 0xFF);
  call(0x10, 0x0100, 0, 0x2000);  // bit 5 of the start line hides it
  EXPECT_FALSE(pc_display().cursor_visible);
  // A visible shape comes back first, so that the row below the screen is the only reason left for
  // the cursor to be hidden.
  call(0x10, 0x0100, 0, 0x0607);
  call(0x10, 0x0200, 0, 0, reg_word(25, 0));  // below the last row
  EXPECT_FALSE(pc_display().cursor_visible);
  // Another page's cursor is kept but not shown.
  call(0x10, 0x0200, reg_word(1, 0), 0, reg_word(3, 4));
  EXPECT_EQ(call(0x10, 0x0300, reg_word(1, 0)).dx, reg_word(3, 4));
  // Page 0's cursor was last put on row 25, off the screen. The display gives row 0 for it, and
  // not the 3 that was just set on page 1.
  EXPECT_EQ(pc_display().cursor_row, 0);
}

TEST_F(BiosVideoTest, WriteCharacterRunsFromTheCursorWithoutMovingIt) {
  call(0x10, 0x0200, 0, 0, reg_word(0, 78));
  // Four cells from column 78 are columns 78 and 79 of row 0, then columns 0 and 1 of row 1.
  call(0x10, 0x0900 | 'x', 0x001E, 4);  // runs on into the next row
  EXPECT_EQ(screen.row_text(0).substr(76), "  xx");
  EXPECT_EQ(screen.row_text(1).substr(0, 3), "xx ");
  EXPECT_EQ(screen.attr_at(79, 0), 0x1E);
  EXPECT_EQ(screen.attr_at(1, 1), 0x1E);
  EXPECT_EQ(call(0x10, 0x0300).dx, reg_word(0, 78));
  // Function 08h returns the attribute in AH and the character in AL, so 1E78h is 'x' with
  // attribute 1Eh. After function 0Ah only the low byte changes, to 79h.
  EXPECT_EQ(call(0x10, 0x0800).ax, 0x1E78);
  call(0x10, 0x0A00 | 'y', 0, 1);  // character only
  EXPECT_EQ(call(0x10, 0x0800).ax, 0x1E79);
  EXPECT_EQ(screen.bios_calls(0x09), 1u);
  EXPECT_EQ(screen.bios_calls(0x08), 2u);
  EXPECT_TRUE(screen.shows("  yx"));
  EXPECT_FALSE(screen.shows("xxx"));  // rows are searched one by one
  // Each of the 25 rows gives its 80 characters and one more.
  EXPECT_EQ(screen.screen_text().size(), 25u * 81u);
}

TEST_F(BiosVideoTest, TeletypeWritesAdvancesAndScrolls) {
  call(0x10, 0x0200, 0, 0, reg_word(24, 0));
  // The line feed on the bottom row scrolls "ab" up to row 23. The carriage return has already set
  // column 0, so 'c' starts row 24 and leaves the cursor in column 1.
  for (char c : std::string("ab\r\nc")) call(0x10, static_cast<std::uint16_t>(0x0E00 | c));
  EXPECT_EQ(screen.row_text(23).substr(0, 2), "ab");
  EXPECT_EQ(screen.row_text(24).substr(0, 2), "c ");
  EXPECT_EQ(call(0x10, 0x0300).dx, reg_word(24, 1));
}

TEST_F(BiosVideoTest, BlinkControlAndDisplayCombination) {
  EXPECT_TRUE(pc_display().blink);
  call(0x10, 0x1003, 0);
  EXPECT_FALSE(pc_display().blink);
  EXPECT_EQ(pc_peek8(far_ptr(SEG_BIOS_DATA, BDA_MODE_SELECT)) & 0x20, 0);
  call(0x10, 0x1003, 1);
  EXPECT_TRUE(pc_display().blink);
  const RegisterBlock r = call(0x10, 0x1A00);
  EXPECT_EQ(reg_lo(r.ax), 0x1A);
  EXPECT_EQ(reg_lo(r.bx), 0x08);  // VGA with a colour monitor
  // The reset replaces the whole configuration, so the mono adapter comes up in mode 7 without a
  // mode call.
  pc_reset(PcConfig{.adapter = PcAdapter::vga_mono});
  EXPECT_EQ(reg_lo(call(0x10, 0x1A00).bx), 0x07);
  EXPECT_EQ(pc_display().bios_mode, 7);
  EXPECT_TRUE(pc_display().mono);
}

TEST_F(BiosVideoTest, StartingRowsComeFromTheConfiguration) {
  pc_reset(PcConfig{.rows = 43});
  // The data area stores the last row's number, so 43 rows read back as 42.
  EXPECT_EQ(pc_peek8(far_ptr(SEG_BIOS_DATA, BDA_ROWS_MINUS_1)), 42);
  EXPECT_EQ(pc_display().rows, 43);
  EXPECT_EQ(pc_display().mouse_height, 43 * 8);
}

TEST_F(BiosVideoTest, VideoStateIsSavedAndRestored) {
  RegisterBlock r = call(0x10, 0x1C00, 0, 7);
  EXPECT_EQ(reg_lo(r.ax), 0x1C);
  ASSERT_GE(r.bx, 1);
  // The size in BX counts blocks of 64 bytes.
  const FarPtr buffer = pc_far_alloc(static_cast<std::uint16_t>(r.bx * 64));
  call(0x10, 0x1003, 0);  // blink off, then saved
  r = RegisterBlock{};
  r.ax = 0x1C01;
  r.cx = 7;
  r.es = buffer.seg;
  r.bx = buffer.off;
  pc_int(0x10, r);
  // Blink goes on again so that the restore has something to undo. The second pc_int reuses r, so
  // ES:BX still has to point to the buffer.
  call(0x10, 0x1003, 1);
  r.ax = 0x1C02;
  pc_int(0x10, r);
  EXPECT_FALSE(pc_display().blink);
}

TEST_F(BiosVideoTest, HerculesPortsMakeTheHerculesPageTheDisplay) {
  pc_out8(0x3BF, 0x01);
  // 0Ah sets bit 1 for graphics and bit 3 for video on. The write to 3BFh comes first because it
  // permits the graphics mode.
  pc_out8(0x3B8, 0x0A);
  PcDisplay d = pc_display();
  EXPECT_EQ(d.kind, PcDisplayKind::hercules);
  EXPECT_EQ(d.width, 720);
  EXPECT_EQ(d.height, 348);
  EXPECT_TRUE(d.video_on);
  // Scan line y lies in bank y mod 4, line y / 4 of that bank.
  pc_poke8(far_ptr(SEG_MONO, 0x2000 * 2 + 90 * 1 + 3), 0x80);
  // For y = 6 the bank is 2 and the line in it is 1. Byte 3 of that line starts at x = 24, and 80h
  // is its leftmost pixel.
  EXPECT_EQ(pc_pixel(24, 6), 15);
  EXPECT_EQ(pc_pixel(25, 6), 0);
  // Text mode on the card: mono text at B000h.
  pc_out8(0x3B8, 0x28);
  d = pc_display();
  EXPECT_EQ(d.kind, PcDisplayKind::text);
  EXPECT_TRUE(d.mono);
  EXPECT_EQ(d.text_seg, SEG_MONO);
  // A BIOS mode switch brings the VGA back.
  call(0x10, 0x0003);
  EXPECT_EQ(pc_display().kind, PcDisplayKind::text);
  EXPECT_EQ(pc_display().text_seg, SEG_COLOUR);
}

// Programs wait for this bit to change, so a value that stood still would keep them in their loop.
TEST_F(BiosVideoTest, StatusPortRetraceBitChangesOnEveryRead) {
  const std::uint8_t first = pc_in8(0x3DA) & 1;
  EXPECT_NE(pc_in8(0x3DA) & 1, first);
  EXPECT_EQ(pc_in8(0x3DA) & 1, first);
  bool vertical_seen = false;
  for (int i = 0; i < 16; ++i) vertical_seen |= (pc_in8(0x3DA) & 0x08) != 0;
  EXPECT_TRUE(vertical_seen);
}

TEST_F(BiosVideoTest, CrtcCursorRegistersWrittenDirectlyMoveTheCursor) {
  // 7 * 80 + 9 is 569, or 239h: 02h goes to register 0Eh and 39h to 0Fh. A 16-bit write puts the
  // low byte in the index port and the high byte in the data port after it.
  const std::uint16_t location = 7 * 80 + 9;
  pc_out16(0x3D4, reg_word(reg_hi(location), 0x0E));
  pc_out16(0x3D4, reg_word(reg_lo(location), 0x0F));
  pc_out16(0x3D4, reg_word(0x02, 0x0A));
  pc_out16(0x3D4, reg_word(0x05, 0x0B));
  const PcDisplay d = pc_display();
  EXPECT_EQ(d.cursor_col, 9);
  EXPECT_EQ(d.cursor_row, 7);
  EXPECT_EQ(d.cursor_start, 2);
  EXPECT_EQ(d.cursor_end, 5);
  EXPECT_TRUE(d.cursor_visible);
  // The mono CRTC is another card's: it does not move the colour screen's cursor.
  pc_out16(0x3B4, reg_word(0x00, 0x0F));
  // Had the colour CRTC taken the zero low byte, the location would be 200h, which is row 6,
  // column 32.
  EXPECT_EQ(pc_display().cursor_col, 9);
}
