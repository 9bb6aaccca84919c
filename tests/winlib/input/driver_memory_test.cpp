// drv_set_mode's refusals, drv_fill_cells, drv_move_bytes and drv_dos_call.
#include <cstring>
#include <string>

#include "driver_fixture.h"

namespace {

using DriverMemoryTest = DriverTest;

std::string read_text(FarPtr p, std::size_t n) {
  std::string s(n, '\0');
  pc_read_block(p, s.data(), n);
  return s;
}

}  // namespace

// The screen segment is stored before the mode number is checked, so the refused call with mode 9
// still leaves 0x1234 in driver_state, while the mode and the shadow segment keep the values of
// the successful call before it.
TEST_F(DriverMemoryTest, ModeAboveEightIsRefusedButTakesTheSegment) {
  ASSERT_EQ(drv_set_mode(MODE_BIOS, SEG_COLOUR, 1), 0);
  const std::uint16_t shadow = driver_state.shadow_seg;
  EXPECT_EQ(drv_set_mode(9, 0x1234, 1), -1);
  EXPECT_EQ(driver_state.mode, MODE_BIOS);
  EXPECT_EQ(driver_state.screen_seg, 0x1234);
  EXPECT_EQ(driver_state.shadow_seg, shadow);  // nothing else changed
}

TEST_F(DriverMemoryTest, FailedShadowLeavesTheModeSetWithoutACopy) {
  use_font(16);
  // Only 100 more bytes of far memory can be had, so allocating the shadow fails. The hardware
  // mode has already been switched by then: the call returns -1, yet BIOS mode 0x12 is on and the
  // driver runs without a shadow.
  pc_set_far_budget(pc_far_in_use() + 100);
  EXPECT_EQ(drv_set_mode(MODE_VGA_640_480, SEG_GRAPHICS, 1), -1);
  EXPECT_EQ(driver_state.mode, MODE_VGA_640_480);
  EXPECT_EQ(driver_state.shadow_seg, 0);
  EXPECT_EQ(pc_display().bios_mode, 0x12);
}

TEST_F(DriverMemoryTest, ShadowIsReleasedByTheNextModeSwitch) {
  // Blocks are counted against this starting value. A repeated switch with a shadow must stay at
  // one extra block, which shows that the old shadow is freed, and a switch without one must
  // return to the start.
  const std::size_t blocks = pc_far_blocks();
  ASSERT_EQ(drv_set_mode(MODE_BIOS, SEG_COLOUR, 1), 0);
  EXPECT_EQ(pc_far_blocks(), blocks + 1);
  EXPECT_EQ(pc_far_in_use() % 16, 0u);
  ASSERT_EQ(drv_set_mode(MODE_BIOS, SEG_COLOUR, 1), 0);
  EXPECT_EQ(pc_far_blocks(), blocks + 1);
  ASSERT_EQ(drv_set_mode(MODE_DIRECT, SEG_COLOUR, 0), 0);
  EXPECT_EQ(pc_far_blocks(), blocks);
  EXPECT_EQ(driver_state.shadow_seg, 0);
}

TEST_F(DriverMemoryTest, ShadowMirrorsTheScreenEvenWhenMadeWhileSuspended) {
  // This cell is put on the screen before the mode is set, so it can reach the shadow only if
  // drv_set_mode copies the screen. Suspended output must not stop that copy, or the shadow would
  // disagree with the screen once output resumes.
  pc_poke16(screen_cell(SEG_COLOUR, 0, 0), 0x1F41);
  driver_state.suspend = OUTPUT_SUSPENDED;
  ASSERT_EQ(drv_set_mode(MODE_BIOS, SEG_COLOUR, 1), 0);
  EXPECT_EQ(pc_peek16(far_ptr(driver_state.shadow_seg, 0)), 0x1F41);
  EXPECT_EQ(pc_peek16(far_ptr(driver_state.shadow_seg, 2)), 0x0720);
  EXPECT_EQ(driver_state.suspend, OUTPUT_SUSPENDED);
}

TEST_F(DriverMemoryTest, FillStoresCountWords) {
  const FarPtr buffer = cells(repeat(0x1111, 5));
  // The offset is in bytes and the count in words: byte 2 is the second cell, and 3 words cover
  // cells 1 to 3. Cells 0 and 4 stand guard on either side.
  drv_fill_cells(far_add(buffer, 2), 0x0720, 3);
  const std::uint16_t expected[] = {0x1111, 0x0720, 0x0720, 0x0720, 0x1111};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(pc_peek16(far_add(buffer, static_cast<std::uint16_t>(2 * i))), expected[i]) << i;
  drv_fill_cells(buffer, 0x4141, 0);
  EXPECT_EQ(pc_peek16(buffer), 0x1111);
}

TEST_F(DriverMemoryTest, MoveBytesHandlesOverlapInOneSegment) {
  struct Case {
    const char* name;
    std::uint16_t dst, src, count;
    const char* expected;
  };
  // The copy direction must depend on the overlap. In the first case, bytes 0 to 6 (ABCDEFG) land
  // at 1 to 7, overwriting H and giving AABCDEFGIJ; copying upwards from the first byte would
  // smear A over the range. Moves down need the opposite direction.
  const Case cases[] = {
      {"up by one, odd count", 1, 0, 7, "AABCDEFGIJ"},
      {"up by three", 3, 0, 6, "ABCABCDEFJ"},
      {"down by one", 0, 1, 9, "BCDEFGHIJJ"},
      {"down by two, odd count", 0, 2, 5, "CDEFGFGHIJ"},
      {"onto itself", 2, 2, 5, "ABCDEFGHIJ"},
      {"nothing", 5, 0, 0, "ABCDEFGHIJ"},
  };
  const FarPtr base = pc_far_alloc(16);
  for (const Case& c : cases) {
    pc_write_block(base, "ABCDEFGHIJ", 10);
    drv_move_bytes(far_add(base, c.dst), far_add(base, c.src), c.count);
    EXPECT_EQ(read_text(base, 10), c.expected) << c.name;
  }
}

TEST_F(DriverMemoryTest, MoveBytesBetweenSegments) {
  const FarPtr a = pc_far_alloc(16);
  const FarPtr b = pc_far_alloc(16);
  pc_write_block(a, "hello, world", 12);
  drv_move_bytes(far_add(b, 1), a, 5);
  EXPECT_EQ(read_text(far_add(b, 1), 5), "hello");
}

TEST_F(DriverMemoryTest, DosCallCarriesTheWholeRegisterBlock) {
  pc_push_key('z');
  RegisterBlock r;
  r.ax = 0x0600;
  r.dx = 0x00FF;
  r.si = 0x1234;
  // The zero flag is set beforehand so that finding it clear proves the flags came back from DOS.
  // Function 06h with DL = FFh reads a key without waiting: it clears the flag when a key was
  // there and sets it when none was, as in the second call.
  r.flags = FLAG_ZERO;
  EXPECT_EQ(drv_dos_call(r), 0);
  EXPECT_EQ(reg_lo(r.ax), 'z');
  EXPECT_FALSE(r.flags & FLAG_ZERO);
  EXPECT_EQ(r.si, 0x1234);
  EXPECT_EQ(drv_dos_call(r), 0);
  EXPECT_TRUE(r.flags & FLAG_ZERO);
  EXPECT_EQ(screen.dos_calls(0x06), 2u);
}
