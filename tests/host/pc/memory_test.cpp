// Memory access, block bounds and the far and near heaps.
#include <cstring>

#include "pc_fixture.h"

using MemoryTest = PcTest;

TEST_F(MemoryTest, SegmentAndOffsetNameOneLinearAddress) {
  pc_poke16(far_ptr(0x1234, 0x0010), 0xBEEF);
  EXPECT_EQ(pc_peek16(far_ptr(0x1235, 0x0000)), 0xBEEF);
  EXPECT_EQ(pc_peek8(far_ptr(0x1000, 0x2350)), 0xEF);  // little-endian
  EXPECT_EQ(pc_peek8(far_ptr(0x1000, 0x2351)), 0xBE);
  // The top of the address space is still inside.
  pc_poke16(far_ptr(0xFFFF, 0xFFFE), 0x1122);
  EXPECT_EQ(pc_peek16(far_ptr(0xFFFF, 0xFFFE)), 0x1122);
}

TEST_F(MemoryTest, BlocksOutsideTheAddressSpaceAreRefusedWhole) {
  std::uint8_t buffer[64] = {};
  const FarPtr near_top = far_ptr(0xFFFF, 0xFFF0);  // 32 bytes before the end
  EXPECT_TRUE(pc_write_block(near_top, buffer, 32));
  EXPECT_FALSE(pc_write_block(near_top, buffer, 33));
  EXPECT_FALSE(pc_read_block(near_top, buffer, 64));
  EXPECT_FALSE(pc_fill(near_top, 0xAA, 33));
  EXPECT_EQ(pc_peek8(near_top), 0);  // nothing was written by the refused fill
  EXPECT_FALSE(pc_copy(far_ptr(0x1000, 0), near_top, 33));
  EXPECT_FALSE(pc_fill16(near_top, 0x0720, 17));
  EXPECT_TRUE(pc_fill16(near_top, 0x0720, 16));
}

TEST_F(MemoryTest, CopyHandlesOverlapInBothDirections) {
  const char text[] = "ABCDEFGH";
  const FarPtr base = far_ptr(0x2000, 0);
  pc_write_block(base, text, 8);
  pc_copy(far_add(base, 2), base, 6);  // upwards
  char out[9] = {};
  pc_read_block(base, out, 8);
  EXPECT_STREQ(out, "ABABCDEF");
  pc_write_block(base, text, 8);
  pc_copy(base, far_add(base, 2), 6);  // downwards
  pc_read_block(base, out, 8);
  EXPECT_STREQ(out, "CDEFGHGH");
}

TEST_F(MemoryTest, PlainPointersNeverReachVideoMemory) {
  EXPECT_NE(pc_plain_ptr(far_ptr(0x2000, 0), 100), nullptr);
  EXPECT_EQ(pc_plain_ptr(far_ptr(SEG_COLOUR, 0), 2), nullptr);
  EXPECT_EQ(pc_plain_ptr(far_ptr(SEG_GRAPHICS, 0), 1), nullptr);
  EXPECT_EQ(pc_plain_ptr(far_ptr(0x9FFF, 0x000F), 2), nullptr);  // runs into A000h
  EXPECT_NE(pc_plain_ptr(far_ptr(0xC000, 0), 16), nullptr);
}

TEST_F(MemoryTest, VideoWritesAreCountedAndReported) {
  const std::uint32_t changes = screen.screen_changes();
  pc_poke16(far_ptr(SEG_COLOUR, 0), 0x1F41);
  EXPECT_EQ(pc_counts().video_writes, 2u);
  EXPECT_GT(screen.screen_changes(), changes);
  EXPECT_EQ(screen.cell_at(0, 0), 0x1F41);
  pc_poke16(far_ptr(0x2000, 0), 0x1F41);
  EXPECT_EQ(pc_counts().video_writes, 2u);
}

TEST_F(MemoryTest, FarBlocksAreParagraphAlignedAndDistinct) {
  const FarPtr a = pc_far_alloc(100);
  const FarPtr b = pc_far_alloc(0);
  ASSERT_FALSE(far_is_null(a));
  ASSERT_FALSE(far_is_null(b));
  EXPECT_EQ(a.off, 0);
  EXPECT_EQ(b.off, 0);
  EXPECT_GE(b.seg, a.seg + 7);  // 100 bytes take 7 paragraphs
  EXPECT_EQ(pc_far_in_use(), 112u + 16u);
  EXPECT_EQ(pc_far_blocks(), 2u);
  // Nothing handed out lies in video memory or below the free area.
  EXPECT_NE(pc_plain_ptr(a, 100), nullptr);
}

TEST_F(MemoryTest, FarBudgetMakesAllocationFail) {
  pc_set_far_budget(4096);
  const FarPtr a = pc_far_alloc(4000);
  ASSERT_FALSE(far_is_null(a));
  EXPECT_TRUE(far_is_null(pc_far_alloc(200)));
  EXPECT_TRUE(pc_far_free(a));
  EXPECT_FALSE(far_is_null(pc_far_alloc(200)));
}

TEST_F(MemoryTest, FreedBlocksJoinAndAreUsedAgain) {
  const FarPtr a = pc_far_alloc(0xFFFF);
  const FarPtr b = pc_far_alloc(0xFFFF);
  const FarPtr c = pc_far_alloc(16);
  ASSERT_FALSE(far_is_null(c));
  EXPECT_TRUE(pc_far_free(b));
  EXPECT_TRUE(pc_far_free(a));
  // Two neighbouring free blocks make room for one the size of both.
  const FarPtr joined = pc_far_alloc(0xFFFF);
  EXPECT_EQ(joined.seg, a.seg);
  EXPECT_FALSE(pc_far_free(far_ptr(b.seg, 0x10)));  // not a block's address
  EXPECT_TRUE(pc_far_free(joined));
  EXPECT_FALSE(pc_far_free(joined));  // freed already
}

TEST_F(MemoryTest, FarHeapRunsOutOfMemoryWithoutABudget) {
  int blocks = 0;
  while (!far_is_null(pc_far_alloc(0xFFFF))) ++blocks;
  // About 600 KB of conventional and 160 KB of upper memory.
  EXPECT_GE(blocks, 10);
  EXPECT_LE(blocks, 13);
}

TEST_F(MemoryTest, NearBudgetIsAccountedInBytes) {
  pc_set_near_budget(100);
  EXPECT_TRUE(pc_near_alloc(60));
  EXPECT_FALSE(pc_near_alloc(41));
  EXPECT_EQ(pc_near_in_use(), 60u);
  EXPECT_TRUE(pc_near_alloc(40));
  pc_near_free(100);
  EXPECT_EQ(pc_near_in_use(), 0u);
  pc_near_free(10);  // more than is in use does not wrap
  EXPECT_EQ(pc_near_in_use(), 0u);
}
