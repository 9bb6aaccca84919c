// The software cursor of graphics modes and its blink handler.
#include "driver_fixture.h"

namespace {

// These tests drive drv_cursor in a graphics mode and read the pixels back to see where the block
// is. The cursor is drawn by inverting pixels, so colour 0 becomes 15 and a second inversion
// restores the cell. That works only while driver_state.cur_drawn agrees with the screen, which is
// why moves, cell copies, timer ticks and mode switches are each checked against it. SetUp selects
// 640 by 480 with cells of 8 by 16 pixels.
class DriverCursorTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // Comes after the base SetUp, which clears driver_state and would drop the font again.
    use_font(16);
    ASSERT_EQ(drv_set_mode(MODE_VGA_640_480, SEG_GRAPHICS, 0), 0);
  }
  // True when every pixel of scan lines first..last of the cell has colour c.
  static bool cell_lines_are(int col, int row, int first, int last, int colour) {
    // The cell size of 8 by 16 is fixed here, so this helper does not fit the 14-line Hercules
    // cells.
    for (int line = first; line <= last; ++line)
      for (int x = 0; x < 8; ++x)
        if (pc_pixel(col * 8 + x, row * 16 + line) != colour) return false;
    return true;
  }
  static bool cell_is_black(int col, int row) { return cell_lines_are(col, row, 0, 15, 0); }
};

// Global because the interrupt routine is a plain function; the test that uses it sets it to 0
// first.
int chained_ticks = 0;
void count_chained_tick(RegisterBlock&) {
  ++chained_ticks;
}

}  // namespace

TEST_F(DriverCursorTest, ShapeAndPositionDrawAnInvertedBlock) {
  EXPECT_EQ(drv_cursor(CUR_SET_SHAPE, 14, 15), 0);
  EXPECT_TRUE(cell_lines_are(0, 0, 14, 15, 15));
  EXPECT_TRUE(cell_lines_are(0, 0, 0, 13, 0));
  EXPECT_EQ(drv_cursor(CUR_SET_POS, 3, 2), 0);
  EXPECT_TRUE(cell_is_black(0, 0));
  EXPECT_TRUE(cell_lines_are(3, 2, 14, 15, 15));
  // The row is in the high byte and the column in the low byte: row 2, column 3 gives 0203h.
  EXPECT_EQ(drv_cursor(CUR_GET_POS), 0x0203);
  EXPECT_EQ(drv_cursor(CUR_GET_SHAPE), 0x0E0F);
  EXPECT_EQ(drv_cursor(CUR_HIDE), 0);
  EXPECT_TRUE(cell_is_black(3, 2));
  // Hiding sets bit 5 of the start line and keeps the rest, so 0Eh becomes 2Eh and showing can
  // bring the old shape back.
  EXPECT_EQ(drv_cursor(CUR_GET_SHAPE), 0x2E0F);
  EXPECT_EQ(drv_cursor(CUR_SHOW), 0);
  EXPECT_TRUE(cell_lines_are(3, 2, 14, 15, 15));
  // The controller is left in write mode 0 with the plain function.
  EXPECT_EQ(gc_register(5), 0);
  EXPECT_EQ(gc_register(3), 0);
}

TEST_F(DriverCursorTest, HiddenStartLineDrawsNothingAndAMoveDoesNotDrawIt) {
  EXPECT_EQ(drv_cursor(CUR_SET_SHAPE, 0x20, 7), 0);
  EXPECT_EQ(driver_state.cur_lines, 0);
  EXPECT_TRUE(cell_is_black(0, 0));
  EXPECT_EQ(drv_cursor(CUR_SET_POS, 5, 5), 0);
  EXPECT_TRUE(cell_is_black(5, 5));
  EXPECT_TRUE(cell_is_black(0, 0));
  EXPECT_EQ(drv_cursor(CUR_GET_SHAPE), 0x2007);
  // Shown again, it appears where it was moved to.
  EXPECT_EQ(drv_cursor(CUR_SHOW), 0);
  EXPECT_TRUE(cell_lines_are(5, 5, 0, 7, 15));
}

TEST_F(DriverCursorTest, ShapeLinesAreClampedToTheCell) {
  struct Case {
    std::uint16_t start, end, shape;
  };
  const Case cases[] = {{14, 15, 0x0E0F}, {30, 40, 0x0F0F}, {0, 0xFFFF, 0x000F}, {0x25, 3, 0x2503}};
  for (const Case& c : cases) {
    drv_cursor(CUR_SET_SHAPE, c.start, c.end);
    EXPECT_EQ(drv_cursor(CUR_GET_SHAPE), c.shape) << c.start << "," << c.end;
  }
}

TEST_F(DriverCursorTest, BadOperationsAndReentryAreRefused) {
  EXPECT_EQ(drv_cursor(0), -1);
  EXPECT_EQ(drv_cursor(11), -1);
  driver_state.busy = 1;
  EXPECT_EQ(drv_cursor(CUR_SET_SHAPE, 1, 2), -1);
  driver_state.busy = 0;
  // The shape is still the one in force after SetUp, so the refused call changed nothing.
  EXPECT_EQ(drv_cursor(CUR_GET_SHAPE), 0x0607);
  EXPECT_EQ(driver_state.busy, 0);
}

TEST_F(DriverCursorTest, ScreenWritesFreezeTheCursorAndDrawItAgain) {
  drv_cursor(CUR_SET_SHAPE, 14, 15);
  drv_cursor(CUR_SET_POS, 3, 2);
  drv_copy_cells(screen_cell(SEG_GRAPHICS, 3, 2), cells({0x0741}), 1);
  // The cell is drawn, and the cursor inverted over its last two lines.
  for (int line = 0; line < 16; ++line)
    for (int bit = 0; bit < 8; ++bit) {
      const bool on = (glyph_byte('A', line) << bit) & 0x80;
      const int colour = on ? 7 : 0;
      // Inversion is an XOR with 15: a foreground pixel of colour 7 turns into 8 and a background
      // pixel of 0 into 15.
      ASSERT_EQ(pc_pixel(3 * 8 + bit, 2 * 16 + line), line >= 14 ? colour ^ 15 : colour)
          << "line " << line;
    }
  EXPECT_EQ(driver_state.cur_drawn, 1);
  EXPECT_EQ(driver_state.cur_frozen, 0);
}

TEST_F(DriverCursorTest, HerculesCursorInvertsThePageAcrossBanks) {
  // SetUp has already selected the VGA mode, so the machine and the driver state are started
  // afresh.
  pc_reset();
  driver_state = DriverState{};
  use_font(14);
  ASSERT_EQ(drv_set_mode(MODE_HERCULES, SEG_MONO, 0), 0);
  drv_cursor(CUR_SET_POS, 2, 1);
  drv_cursor(CUR_SET_SHAPE, 12, 13);
  for (int line = 0; line < 14; ++line) {
    const int y = 14 + line;
    const std::uint8_t got = pc_peek8(
        far_ptr(SEG_MONO, static_cast<std::uint16_t>((y / 4) * 90 + (y % 4) * 0x2000 + 2)));
    EXPECT_EQ(got, line >= 12 ? 0xFF : 0x00) << "line " << line;
  }
  drv_cursor(CUR_HIDE);
  EXPECT_EQ(pc_pixel(16, 26), 0);
}

TEST_F(DriverCursorTest, BlinkHandlerFlipsTheBlockOnTimerTicks) {
  chained_ticks = 0;
  // Installed before blinking is turned on, since the blink handler passes each tick on to the
  // vector it found.
  pc_set_vector(0x1C, pc_register_routine(count_chained_tick));
  drv_cursor(CUR_SET_SHAPE, 14, 15);
  ASSERT_EQ(drv_cursor(CUR_BLINK_ON, 2, 1), 0);
  EXPECT_EQ(drv_cursor(CUR_BLINK_ON, 2, 1), -1);
  // The block is drawn at the start, so the first tick takes it away; after that it is drawn for
  // two ticks and gone for one.
  const int expected[] = {0, 1, 1, 0, 1};
  for (int i = 0; i < 5; ++i) {
    pc_tick();
    EXPECT_EQ(driver_state.cur_drawn, expected[i]) << "tick " << i;
    EXPECT_EQ(cell_lines_are(0, 0, 14, 15, 15), expected[i] == 1) << "tick " << i;
  }
  EXPECT_EQ(chained_ticks, 5);  // the previous handler runs on every tick
  // Frozen, the block stays as it is.
  drv_cursor(CUR_FREEZE);
  for (int i = 0; i < 4; ++i) pc_tick();
  // Freezing takes the block off the screen, and the four ticks must not bring it back.
  EXPECT_TRUE(cell_is_black(0, 0));
  drv_cursor(CUR_THAW);
  EXPECT_EQ(drv_cursor(CUR_BLINK_OFF), 0);
  EXPECT_EQ(drv_cursor(CUR_BLINK_OFF), -1);
  EXPECT_TRUE(cell_lines_are(0, 0, 14, 15, 15));  // left drawn
  // The comparison relies on registering the same routine again giving the same address.
  EXPECT_TRUE(far_equal(pc_get_vector(0x1C), pc_register_routine(count_chained_tick)));
  pc_tick();
  EXPECT_EQ(driver_state.cur_drawn, 1);
}

// The switch clears the screen, so the inverted pixels are gone. If cur_drawn stayed 1, the next
// move would invert the black cell at 0, 0 and leave a false block there.
TEST_F(DriverCursorTest, AModeSwitchForgetsTheBlockItCleared) {
  drv_cursor(CUR_SET_SHAPE, 14, 15);
  ASSERT_EQ(driver_state.cur_drawn, 1);
  ASSERT_EQ(drv_set_mode(MODE_DIRECT, SEG_COLOUR, 0), 0);
  ASSERT_EQ(drv_set_mode(MODE_VGA_640_480, SEG_GRAPHICS, 0), 0);
  EXPECT_EQ(driver_state.cur_drawn, 0);
  // Drawing anew leaves exactly one block, nowhere an old one inverted back.
  drv_cursor(CUR_SET_POS, 1, 1);
  EXPECT_TRUE(cell_is_black(0, 0));
  EXPECT_TRUE(cell_is_black(1, 1));
  drv_cursor(CUR_SET_SHAPE, 14, 15);
  EXPECT_TRUE(cell_lines_are(1, 1, 14, 15, 15));
  EXPECT_TRUE(cell_is_black(0, 0));
}
