// The EGA/VGA graphics controller and sequencer in front of the planes.
#include <array>

#include "pc_fixture.h"

namespace {

using Planes = std::array<std::uint8_t, 4>;

// Tests how a byte written by the processor is combined with the latches, and how reads choose or
// compare planes, in mode 12h. The usual path is load_planes, a read that fills the latches, the
// register settings, one write, then read_planes. Both helpers call defaults(), so registers must
// be set after load_planes, and read_planes discards them.
struct GcCase {
  const char* name;
  std::uint8_t set_reset, enable_set_reset, function, mode, bit_mask, map;
  std::uint8_t data;
  Planes expected;
};

// The four values differ, so a result that came from the wrong plane shows up.
constexpr Planes LATCH = {0x11, 0x22, 0x33, 0x44};

// In the bit mask case plane 0 takes its low half from 3Ch and its high half from latch 11h,
// giving 1Ch. In write mode 3 the data is ANDed with the bit mask: F0h and 3Ch leave 30h.
// Set/reset 0Ah puts ones there in planes 1 and 3 and zeros in 0 and 2, so 22h becomes 32h and 11h
// becomes 01h.
const GcCase GC_CASES[] = {
    {"replace", 0, 0, 0x00, 0, 0xFF, 0x0F, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
    {"bit mask keeps the latch", 0, 0, 0x00, 0, 0x0F, 0x0F, 0x3C, {0x1C, 0x2C, 0x3C, 0x4C}},
    {"AND with the latch", 0, 0, 0x08, 0, 0xFF, 0x0F, 0x3C, {0x10, 0x20, 0x30, 0x04}},
    {"OR with the latch", 0, 0, 0x10, 0, 0xFF, 0x0F, 0x3C, {0x3D, 0x3E, 0x3F, 0x7C}},
    {"XOR with the latch", 0, 0, 0x18, 0, 0xFF, 0x0F, 0x3C, {0x2D, 0x1E, 0x0F, 0x78}},
    {"rotate right 4", 0, 0, 0x04, 0, 0xFF, 0x0F, 0x3C, {0xC3, 0xC3, 0xC3, 0xC3}},
    {"set/reset on every plane", 0x05, 0x0F, 0x00, 0, 0xFF, 0x0F, 0x3C, {0xFF, 0x00, 0xFF, 0x00}},
    {"set/reset on two planes", 0x01, 0x03, 0x00, 0, 0xFF, 0x0F, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
    {"map mask writes one plane", 0, 0, 0x00, 0, 0xFF, 0x02, 0x3C, {0x11, 0x3C, 0x33, 0x44}},
    {"write mode 2 through a bit mask", 0, 0, 0x00, 2, 0xF0, 0x0F, 0x06, {0x01, 0xF2, 0xF3, 0x04}},
    {"write mode 2 XOR inverts", 0, 0, 0x18, 2, 0xFF, 0x0F, 0x0F, {0xEE, 0xDD, 0xCC, 0xBB}},
    {"write mode 3 masks by the data",
     0x0A,
     0,
     0x00,
     3,
     0x3C,
     0x0F,
     0xF0,
     {0x01, 0x32, 0x03, 0x74}},
};

class GraphicsControllerTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    call(0x10, 0x0012);
  }
  static FarPtr at(std::uint16_t off) { return far_ptr(SEG_GRAPHICS, off); }
  // Gives write mode 0 and read mode 0 with no function, a full bit mask and all planes writable.
  // Registers 2, 4 and 7 keep their values.
  static void defaults() {
    gc(0, 0);
    gc(1, 0);
    gc(3, 0);
    gc(5, 0);
    gc(8, 0xFF);
    map_mask(0x0F);
  }
  static void load_planes(std::uint16_t off, const Planes& values) {
    defaults();
    for (int p = 0; p < 4; ++p) {
      // One plane is opened at a time, as a plain write would put the same byte in all four.
      map_mask(static_cast<std::uint8_t>(1 << p));
      pc_poke8(at(off), values[p]);
    }
    map_mask(0x0F);
  }
  // Each read also reloads the latches, so call this only after the write under test.
  static Planes read_planes(std::uint16_t off) {
    defaults();
    Planes out{};
    for (int p = 0; p < 4; ++p) {
      gc(4, static_cast<std::uint8_t>(p));
      out[p] = pc_peek8(at(off));
    }
    gc(4, 0);
    return out;
  }
};

}  // namespace

TEST_F(GraphicsControllerTest, WriteModesFunctionsAndMasks) {
  for (const GcCase& c : GC_CASES) {
    load_planes(100, LATCH);
    pc_peek8(at(100));  // loads the latches
    gc(0, c.set_reset);
    gc(1, c.enable_set_reset);
    gc(3, c.function);
    gc(5, c.mode);
    gc(8, c.bit_mask);
    map_mask(c.map);
    pc_poke8(at(100), c.data);
    const Planes got = read_planes(100);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(got[p], c.expected[p]) << c.name << ", plane " << p;
  }
}

TEST_F(GraphicsControllerTest, ReadsLoadTheLatchesThatWriteMode1Stores) {
  load_planes(200, {0x12, 0x34, 0x56, 0x78});
  load_planes(300, {0, 0, 0, 0});
  // This read has to be the last one before the write, because another would replace the latches.
  pc_peek8(at(200));
  gc(5, 1);
  pc_poke8(at(300), 0x00);  // the data byte does not matter
  EXPECT_EQ(read_planes(300), (Planes{0x12, 0x34, 0x56, 0x78}));
}

TEST_F(GraphicsControllerTest, ReadMapSelectAndColourCompare) {
  load_planes(10, {0xF0, 0xCC, 0xAA, 0x00});
  gc(4, 2);
  EXPECT_EQ(pc_peek8(at(10)), 0xAA);
  // Read mode 1: bits whose colour (planes 0-3) is 3 (planes 0 and 1 set).
  gc(5, 0x08);
  gc(2, 0x03);
  gc(7, 0x0F);
  // Planes 0 and 1 are both set in the top two bits (F0h AND CCh is C0h). Plane 2, AAh, also has
  // bit 7 set, which makes that pixel colour 7, so only bit 6 matches.
  EXPECT_EQ(pc_peek8(at(10)), 0x40);
  // Colour don't care on planes 2 and 3: bits where planes 0 and 1 are set.
  gc(7, 0x03);
  EXPECT_EQ(pc_peek8(at(10)), 0xC0);
}

TEST_F(GraphicsControllerTest, PixelsComeFromTheFourPlanes) {
  load_planes(0, {0x80, 0x80, 0x00, 0x80});  // pixel 0 has colour 1 + 2 + 8
  EXPECT_EQ(pc_pixel(0, 0), 11);
  EXPECT_EQ(pc_pixel(1, 0), 0);
  // A row of 640 pixels takes 80 bytes, so offset 80 starts row 1, and bit 0 is the pixel at x =
  // 7.
  load_planes(80, {0x01, 0, 0, 0});  // the last pixel of the first byte, row 1
  EXPECT_EQ(pc_pixel(7, 1), 1);
  EXPECT_EQ(pc_display().kind, PcDisplayKind::planes);
  EXPECT_EQ(pc_display().width, 640);
  EXPECT_EQ(pc_display().height, 480);
}
