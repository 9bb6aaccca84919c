// A fresh machine with the headless front end for every test.
#pragma once

#include <gtest/gtest.h>

#include "host/pc/pc.h"

// Resets the emulated PC before and after each test, with the front end member built before SetUp
// and destroyed after TearDown; gc and map_mask send index and value in one 16-bit port write.
class PcTest : public ::testing::Test {
 protected:
  void SetUp() override { pc_reset(); }
  void TearDown() override { pc_reset(); }

  static RegisterBlock call(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0,
                            std::uint16_t cx = 0, std::uint16_t dx = 0) {
    return pc_int_call(number, ax, bx, cx, dx);
  }
  static void gc(std::uint8_t index, std::uint8_t value) {
    pc_out16(0x3CE, reg_word(value, index));
  }
  static void map_mask(std::uint8_t value) { pc_out16(0x3C4, reg_word(value, 2)); }

  HeadlessFrontEnd screen;
};
