// A fresh machine and driver for every driver test, with test fonts.
#pragma once

#include <gtest/gtest.h>

#include "host/pc/pc.h"
#include "winlib/input/input.h"

// Gives each driver test a reset machine and default driver and mouse states, and resets the
// machine and driver again afterwards. The helpers build fonts and cell buffers in emulated memory
// and compute the addresses that the driver calls take. Fonts have to be set after SetUp, and
// again after a test resets driver_state.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_reset();
    driver_state = DriverState{};
    mouse_state = MouseState{};
  }
  void TearDown() override {
    driver_state = DriverState{};
    pc_reset();
  }

  // A recognisable glyph byte for every character and scan line.
  static std::uint8_t glyph_byte(int ch, int line, int salt = 0) {
    return static_cast<std::uint8_t>(ch * 7 + line * 29 + salt * 101 + 1);
  }
  static FarPtr make_font(std::uint16_t height, int salt = 0) {
    // The size has to fit in 16 bits, so the height may be at most 255.
    const FarPtr font = pc_far_alloc(static_cast<std::uint16_t>(256 * height));
    for (int ch = 0; ch < 256; ++ch)
      for (int line = 0; line < height; ++line)
        pc_poke8(far_add(font, static_cast<std::uint16_t>(ch * height + line)),
                 glyph_byte(ch, line, salt));
    return font;
  }
  void use_font(std::uint16_t height) {
    driver_state.font = make_font(height);
    driver_state.cell_height = height;
    driver_state.cell_width = 8;
  }
  // A buffer of cells in ordinary memory.
  static FarPtr cells(const std::vector<std::uint16_t>& values) {
    // The two spare bytes keep the size above zero for an empty list.
    const FarPtr buffer = pc_far_alloc(static_cast<std::uint16_t>(2 * values.size() + 2));
    for (std::size_t i = 0; i < values.size(); ++i)
      pc_poke16(far_add(buffer, static_cast<std::uint16_t>(2 * i)), values[i]);
    return buffer;
  }
  static std::vector<std::uint16_t> repeat(std::uint16_t cell, std::size_t n) {
    return std::vector<std::uint16_t>(n, cell);
  }
  static FarPtr screen_cell(std::uint16_t seg, int col, int row, int columns = 80) {
    // Uses the text layout of two bytes a cell even for graphics screens. Pass the real column
    // count where it is not 80 and the row is not 0.
    return far_ptr(seg, static_cast<std::uint16_t>(2 * (row * columns + col)));
  }
  static RegisterBlock interrupt(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0) {
    RegisterBlock r;
    r.ax = ax;
    r.bx = bx;
    pc_int(number, r);
    return r;
  }
  static std::uint8_t gc_register(std::uint8_t index) {
    // The index goes out first to select the register that the data port then reads.
    pc_out8(0x3CE, index);
    return pc_in8(0x3CF);
  }

  HeadlessFrontEnd screen;
};
