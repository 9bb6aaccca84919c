/*
 * Checks far memory against a budget, the address arithmetic for cells, and fill_cells on a plain
 * buffer and on the screen. A cell is one 16-bit word, the attribute in the high byte and the
 * character in the low one. For the screen tests a recording routine takes the place of the copy
 * hook, so the sizes of the pieces can be checked as well as the picture.
 */
#include <vector>

#include "state_fixture.h"

namespace {

using FarMemory = StateFixture;

TEST_F(FarMemory, AllocationFailsBeyondTheBudgetAndFreeingGivesItBack) {
  pc_set_far_budget(64);
  FarPtr a = far_alloc(32);
  ASSERT_FALSE(far_is_null(a));
  EXPECT_TRUE(far_is_null(far_alloc(48))) << "48 bytes do not fit in the 32 left";
  FarPtr b = far_alloc(32);
  ASSERT_FALSE(far_is_null(b));
  far_free(a);
  EXPECT_FALSE(far_is_null(far_alloc(17))) << "a freed block's bytes are back";
  far_free(FarPtr{});  // a null pointer is ignored
}

// The offset grows by 2 * (y * width + x) and the segment stays. Cell (3, 2) at width 10 is cell
// 23, so 46 bytes on.
TEST_F(FarMemory, CellAddressIsTwoBytesPerCellRowByRow) {
  FarPtr buffer{0x10, 0x2000};
  struct Row {
    int x, y, width;
    std::uint16_t offset;
  } rows[] = {
      {0, 0, 80, 0x10},          {1, 0, 80, 0x12},      {0, 1, 80, 0x10 + 160},
      {79, 24, 80, 0x10 + 3998}, {3, 2, 10, 0x10 + 46},
  };
  for (const Row& r : rows) {
    FarPtr p = cell_address(buffer, r.x, r.y, r.width);
    EXPECT_EQ(p.off, r.offset) << "(" << r.x << ", " << r.y << ") width " << r.width;
    EXPECT_EQ(p.seg, 0x2000);
  }
}

using FillCells = StateFixture;

// Two cells more than are filled: one at each end keeps 0x1111 and would show a fill that starts
// early or runs over.
TEST_F(FillCells, FillsAPlainBufferExactlyCountCells) {
  FarPtr block = far_alloc(2 * 302);
  ASSERT_FALSE(far_is_null(block));
  pc_fill16(block, 0x1111, 302);
  fill_cells(cell_address(block, 1, 0, 302), 300, 'x', 0x1E);
  EXPECT_EQ(pc_peek16(block), 0x1111) << "the cell before is untouched";
  for (int i = 1; i <= 300; ++i) {
    ASSERT_EQ(pc_peek16(cell_address(block, i, 0, 302)), 0x1E78) << "cell " << i;
  }
  EXPECT_EQ(pc_peek16(cell_address(block, 301, 0, 302)), 0x1111) << "the cell after is untouched";
  fill_cells(block, 0, 'y', 0x07);
  EXPECT_EQ(pc_peek16(block), 0x1111) << "count 0 stores nothing";
}

std::vector<int> copy_sizes;
FarPtr first_destination;
// Passes the copy on to the real routine, so the screen changes too. The first destination is kept
// only while the list is empty, so a test must clear the list before it fills.
void recording_copy(FarPtr to, FarPtr from, std::uint16_t count) {
  if (copy_sizes.empty()) first_destination = to;
  copy_sizes.push_back(count);
  drv_copy_cells(to, from, count);
}

TEST_F(FillCells, FillsTheScreenThroughSlot9In128CellPieces) {
  // Set by hand, because no window has been opened to start the library.
  winlib_state.screen = far_ptr(SEG_COLOUR, 0);
  hooks.copy_cells = recording_copy;
  copy_sizes.clear();
  fill_cells(winlib_state.screen, 80 * 25, 0xB0, 0x1F);
  std::vector<int> expected(15, 128);
  expected.push_back(80);
  EXPECT_EQ(copy_sizes, expected) << "2000 cells: 15 pieces of 128 and one of 80";
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      ASSERT_EQ(front.cell_at(col, row), 0x1FB0) << "(" << col << ", " << row << ")";
    }
  }
}

TEST_F(FillCells, AShortScreenFillIsOnePieceFromTheGivenCell) {
  winlib_state.screen = far_ptr(SEG_COLOUR, 0);
  hooks.copy_cells = recording_copy;
  copy_sizes.clear();
  fill_cells(cell_address(winlib_state.screen, 10, 3, 80), 5, '*', 0x4E);
  EXPECT_EQ(copy_sizes, std::vector<int>{5});
  EXPECT_EQ(first_destination.off, 2 * (3 * 80 + 10));
  // One column more on each side, to show that the neighbours stay blank.
  EXPECT_EQ(front.row_text(3).substr(9, 7), " ***** ");
  EXPECT_EQ(front.attr_at(10, 3), 0x4E);
  EXPECT_EQ(front.attr_at(15, 3), 0x07);
}

}  // namespace
