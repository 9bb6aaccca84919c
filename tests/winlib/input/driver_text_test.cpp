// drv_copy_cells in the text modes, suspend, and the general path.
#include <vector>

#include "driver_fixture.h"

namespace {

using DriverTextTest = DriverTest;

// One copy to the screen and the int 10h calls it should cost: function 02h to place the cursor
// and function 09h to write a run. A cell holds the character in its low byte and the attribute in
// its high byte.
struct RunCase {
  const char* name;
  int col, row;
  std::vector<std::uint16_t> cells;
  std::uint32_t set_cursor_calls, write_calls;
};

}  // namespace

TEST_F(DriverTextTest, BiosModeWritesRunsOfEqualCellsRowByRow) {
  // A run ends where the cell value changes or the row ends. The 160 equal cells from column 40
  // split into 40, 80 and 40 over rows 5 to 7, hence three calls of each kind. The last case shows
  // that the whole word is compared, not just the character.
  const RunCase cases[] = {
      {"a row of 80 equal cells", 0, 3, repeat(0x1E41, 80), 1, 1},
      {"160 equal cells from column 40", 40, 5, repeat(0x1E42, 160), 3, 3},
      {"alternating cells", 10, 1, {0x0741, 0x0742, 0x0741, 0x0742}, 4, 4},
      {"two pairs", 10, 1, {0x0741, 0x0741, 0x0742, 0x0742}, 2, 2},
      {"same character, another attribute", 0, 0, {0x0741, 0x0741, 0x1741}, 2, 2},
  };
  for (const RunCase& c : cases) {
    // Every case starts from a new PC and driver state, and the counts are cleared after the mode
    // switch so that its own BIOS calls are not included.
    pc_reset();
    driver_state = DriverState{};
    ASSERT_EQ(drv_set_mode(MODE_BIOS, SEG_COLOUR, 0), 0);
    pc_clear_counts();
    drv_copy_cells(screen_cell(SEG_COLOUR, c.col, c.row), cells(c.cells),
                   static_cast<std::uint16_t>(c.cells.size()));
    EXPECT_EQ(screen.bios_calls(0x02), c.set_cursor_calls) << c.name;
    EXPECT_EQ(screen.bios_calls(0x09), c.write_calls) << c.name;
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      // Cells run on across row ends: with column 40 and row 5, cell 40 has index 480, which is
      // column 0 of row 6.
      const int index = c.row * 80 + c.col + static_cast<int>(i);
      EXPECT_EQ(screen.cell_at(index % 80, index / 80), c.cells[i]) << c.name << ", cell " << i;
    }
  }
}

TEST_F(DriverTextTest, BiosModeTakesColumnsAndPageFromTheBios) {
  // The BIOS mode must be set before drv_set_mode, which takes the row width from it. With 40
  // columns the 40 cells fill exactly row 1 and make one run; a driver still assuming 80 would put
  // them in the wrong place.
  interrupt(0x10, 0x0001);  // 40 columns
  ASSERT_EQ(drv_set_mode(MODE_BIOS, SEG_COLOUR, 0), 0);
  EXPECT_EQ(driver_state.columns, 40);
  EXPECT_EQ(driver_state.bios_page, 0);
  drv_copy_cells(screen_cell(SEG_COLOUR, 0, 1, 40), cells(repeat(0x0758, 40)), 40);
  EXPECT_EQ(screen.bios_calls(0x09), 1u);
  EXPECT_EQ(screen.row_text(1), std::string(40, 'X'));
}

TEST_F(DriverTextTest, ShadowSkipsCellsThatDidNotChange) {
  ASSERT_EQ(drv_set_mode(MODE_BIOS, SEG_COLOUR, 1), 0);
  ASSERT_NE(driver_state.shadow_seg, 0);
  std::vector<std::uint16_t> row = repeat(0x1E41, 80);
  const FarPtr source = cells(row);
  // The first copy brings both screen and shadow up to date, so repeating it finds every cell
  // equal and must cause no BIOS call and no video write.
  drv_copy_cells(screen_cell(SEG_COLOUR, 0, 4), source, 80);
  pc_clear_counts();
  drv_copy_cells(screen_cell(SEG_COLOUR, 0, 4), source, 80);
  EXPECT_EQ(screen.bios_calls(0x02), 0u);
  EXPECT_EQ(screen.bios_calls(0x09), 0u);
  EXPECT_EQ(pc_counts().video_writes, 0u);
  // One changed cell in the middle is one run.
  pc_poke16(far_add(source, 2 * 37), 0x4F21);
  drv_copy_cells(screen_cell(SEG_COLOUR, 0, 4), source, 80);
  EXPECT_EQ(screen.bios_calls(0x02), 1u);
  EXPECT_EQ(screen.bios_calls(0x09), 1u);
  EXPECT_EQ(screen.cell_at(37, 4), 0x4F21);
}

TEST_F(DriverTextTest, BiosModeReadsThroughTheBiosOrTheShadow) {
  pc_poke16(screen_cell(SEG_COLOUR, 5, 2), 0x3A61);
  ASSERT_EQ(drv_set_mode(MODE_BIOS, SEG_COLOUR, 0), 0);
  const FarPtr out = cells(repeat(0, 3));
  // Without a shadow, each cell costs one cursor move and one call of function 08h, which reads
  // only the cell under the cursor. The poked cell is at column 5 and the copy starts at column 4,
  // so it arrives as the second word, at byte 2.
  pc_clear_counts();
  drv_copy_cells(out, screen_cell(SEG_COLOUR, 4, 2), 3);
  EXPECT_EQ(pc_peek16(far_add(out, 2)), 0x3A61);
  EXPECT_EQ(pc_peek16(out), 0x0720);
  EXPECT_EQ(screen.bios_calls(0x02), 3u);
  EXPECT_EQ(screen.bios_calls(0x08), 3u);
  // With a shadow (filled from the screen when it was made) no BIOS call.
  ASSERT_EQ(drv_set_mode(MODE_BIOS, SEG_COLOUR, 1), 0);
  // Making the shadow reads the screen too, so the counts are cleared only after the mode switch.
  pc_clear_counts();
  drv_copy_cells(out, screen_cell(SEG_COLOUR, 4, 2), 3);
  EXPECT_EQ(pc_peek16(far_add(out, 2)), 0x3A61);
  EXPECT_EQ(screen.bios_calls(0x08), 0u);
}

// Suspension has to block copies to the screen, from the screen and between two plain buffers, in
// every text mode. No port reads may occur either, so the retrace wait is skipped along with the
// copy.
TEST_F(DriverTextTest, SuspendStopsEveryCopy) {
  const std::uint16_t modes[] = {MODE_DIRECT, MODE_DIRECT_SYNC, MODE_BIOS};
  for (const std::uint16_t mode : modes) {
    pc_reset();
    driver_state = DriverState{};
    ASSERT_EQ(drv_set_mode(mode, SEG_COLOUR, 1), 0);
    driver_state.suspend = OUTPUT_SUSPENDED;
    const FarPtr source = cells(repeat(0x1F58, 10));
    const FarPtr target = cells(repeat(0x0000, 10));
    pc_clear_counts();
    drv_copy_cells(screen_cell(SEG_COLOUR, 0, 0), source, 10);
    drv_copy_cells(target, source, 10);
    drv_copy_cells(target, screen_cell(SEG_COLOUR, 0, 0), 10);
    EXPECT_EQ(screen.cell_at(0, 0), 0x0720) << "mode " << mode;
    EXPECT_EQ(pc_peek16(target), 0x0000) << "mode " << mode;
    EXPECT_EQ(pc_counts().video_writes + pc_counts().port_reads, 0u) << "mode " << mode;
    EXPECT_EQ(screen.bios_calls(0x09), 0u) << "mode " << mode;
    driver_state.suspend = 0;
    // Resuming takes no new mode switch. The same cells must now appear, which also shows that the
    // suspended copy left the shadow alone: had it recorded them there, this copy would be skipped
    // as unchanged.
    drv_copy_cells(screen_cell(SEG_COLOUR, 0, 0), source, 10);
    EXPECT_EQ(screen.cell_at(9, 0), 0x1F58) << "mode " << mode;
  }
}

TEST_F(DriverTextTest, DirectModeCopiesPlainlyInBothDirections) {
  ASSERT_EQ(drv_set_mode(MODE_DIRECT, SEG_COLOUR, 1), 0);
  EXPECT_EQ(driver_state.shadow_seg, 0);  // mode 0 never keeps a shadow
  // Column 78 leaves room for two cells in row 0, so the third falls at the start of row 1. In
  // this mode the copy is one straight block with no split at the row end.
  drv_copy_cells(screen_cell(SEG_COLOUR, 78, 0), cells({0x0731, 0x0732, 0x0733}), 3);
  EXPECT_EQ(screen.cell_at(79, 0), 0x0732);
  EXPECT_EQ(screen.cell_at(0, 1), 0x0733);  // rows follow on in memory
  const FarPtr back = cells(repeat(0, 3));
  drv_copy_cells(back, screen_cell(SEG_COLOUR, 78, 0), 3);
  EXPECT_EQ(pc_peek16(far_add(back, 4)), 0x0733);
}

TEST_F(DriverTextTest, RetraceModeWaitsForEveryWordAndSkipsUnchangedCells) {
  // The segment passed here is the mono one, yet the copies below address the colour segment and
  // must still be treated as screen output.
  ASSERT_EQ(drv_set_mode(MODE_DIRECT_SYNC, SEG_MONO, 1), 0);  // the screen is B800h all the same
  const FarPtr source = cells(repeat(0x2E2A, 20));
  pc_clear_counts();
  drv_copy_cells(screen_cell(SEG_COLOUR, 0, 10), source, 20);
  EXPECT_EQ(screen.cell_at(19, 10), 0x2E2A);
  // Each word waits for the retrace separately, with at least two reads of the status port. Video
  // writes are counted in bytes, so 20 cells make 40.
  EXPECT_GE(pc_counts().port_reads, 2u * 20);
  EXPECT_EQ(pc_counts().video_writes, 2u * 20);
  pc_clear_counts();
  drv_copy_cells(screen_cell(SEG_COLOUR, 0, 10), source, 20);
  EXPECT_EQ(pc_counts().port_reads, 0u);
  EXPECT_EQ(pc_counts().video_writes, 0u);
  // Reading comes from the shadow without touching the hardware.
  const FarPtr back = cells(repeat(0, 20));
  drv_copy_cells(back, screen_cell(SEG_COLOUR, 0, 10), 20);
  EXPECT_EQ(pc_peek16(far_add(back, 38)), 0x2E2A);
  EXPECT_EQ(pc_counts().video_reads, 0u);
  // Without a shadow a read waits for the retrace too.
  ASSERT_EQ(drv_set_mode(MODE_DIRECT_SYNC, SEG_COLOUR, 0), 0);
  // The mode was set again without a shadow, so the cells must now come from video memory, and
  // reading them needs the same wait per word as writing.
  pc_clear_counts();
  drv_copy_cells(back, screen_cell(SEG_COLOUR, 0, 10), 20);
  EXPECT_GE(pc_counts().port_reads, 2u * 20);
  EXPECT_EQ(pc_peek16(back), 0x2E2A);
}

TEST_F(DriverTextTest, PointerIsHiddenAroundWritesOnlyWhenInUse) {
  interrupt(0x33, 0x0000);  // reset the mouse driver
  ASSERT_EQ(drv_set_mode(MODE_DIRECT, SEG_COLOUR, 0), 0);
  const FarPtr source = cells(repeat(0x0741, 4));
  drv_copy_cells(screen_cell(SEG_COLOUR, 0, 0), source, 4);
  EXPECT_EQ(screen.mouse_calls(0x02), 0u);
  // Once the pointer is in use, a write is enclosed in one hide (function 02h) and one show
  // (function 01h). The two must stay paired, because the mouse driver counts them and an extra
  // hide would keep the pointer off the screen.
  driver_state.pointer_on = 1;
  drv_copy_cells(screen_cell(SEG_COLOUR, 0, 0), source, 4);
  EXPECT_EQ(screen.mouse_calls(0x02), 1u);
  EXPECT_EQ(screen.mouse_calls(0x01), 1u);
  // A zero count draws nothing and leaves the pointer alone.
  drv_copy_cells(screen_cell(SEG_COLOUR, 0, 0), source, 0);
  EXPECT_EQ(screen.mouse_calls(0x02), 1u);
}
