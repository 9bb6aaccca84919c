/*
 * Feeds text to the MORE pager one byte at a time and collects the offsets before which it wants
 * to pause. The pager carries its position from byte to byte, so each text starts with a fresh
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/tools.h"

namespace {

// The offsets of the text before which MORE stops.
std::vector<std::size_t> stops(const std::string& text, int rows = 25, int cols = 80) {
  MorePager p;
  p.rows = rows;
  p.cols = cols;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (more_pause_before(p, static_cast<unsigned char>(text[i]))) at.push_back(i);
  return at;
}

std::string lines(int n, std::size_t width = 1) {
  std::string t;
  for (int i = 0; i < n; ++i) t += std::string(width, 'x') + "\n";
  return t;
}

TEST(MorePaging, StopsAfterEachScreenLessOneRow) {
  EXPECT_TRUE(stops(lines(24)).empty()) << "24 lines fit";
  // Each line is two bytes, so the 25th starts at 24 * 2 = 48. With ten rows the stops come every
  // nine lines, at 18 and 36.
  EXPECT_EQ(stops(lines(25)), std::vector<std::size_t>{48}) << "before the 25th line";
  EXPECT_EQ(stops(lines(49)), (std::vector<std::size_t>{48, 96}));
  EXPECT_EQ(stops(lines(25), 10), (std::vector<std::size_t>{18, 36})) << "a 10-row terminal";
}

TEST(MorePaging, LongLinesCountOncePerWidth) {
  // 80 characters fill one row; 81 take two.
  EXPECT_TRUE(stops(lines(24, 80)).empty());
  auto at = stops(lines(12, 81) + "y\n");
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], 12u * 82u) << "12 lines of 81 fill 24 rows";
  // Tabs go to every eighth column: ten tabs fill the row.
  EXPECT_TRUE(stops(lines(23) + std::string(10, '\t') + "\n").empty());
  // The x after 80 columns of tabs opens a 25th row.
  EXPECT_EQ(stops(lines(23) + std::string(10, '\t') + "x\n").size(), 1u);
}

TEST(MorePaging, EmptyLinesCountAndCarriageReturnsDoNot) {
  EXPECT_EQ(stops(std::string(25, '\n')).size(), 1u);
  EXPECT_TRUE(stops(std::string(24, '\n') + "\r\r").empty());
}

}  // namespace
