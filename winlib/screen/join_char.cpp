// Line characters and their arms, the box styles, and join_char, which merges
// a new line character with an old one.
#include "winlib/screen/windows_internal.h"

namespace {
constexpr std::uint8_t FIRST_LINE_CHAR = 179;
constexpr std::uint8_t LAST_LINE_CHAR = 218;

// Arm sets of characters 179-218: up in bits 12-13, right 8-9, down 4-5,
// left 0-1; 1 single, 3 double.
constexpr std::uint16_t LINE_ARMS[LAST_LINE_CHAR - FIRST_LINE_CHAR + 1] = {
    0x1010, 0x1011, 0x1013, 0x3031, 0x0031, 0x0013, 0x3033, 0x3030, 0x0033, 0x3003,  // 179-188
    0x3001, 0x1003, 0x0011, 0x1100, 0x1101, 0x0111, 0x1110, 0x0101, 0x1111, 0x1310,  // 189-198
    0x3130, 0x3300, 0x0330, 0x3303, 0x0333, 0x3330, 0x0303, 0x3333, 0x1303, 0x3101,  // 199-208
    0x0313, 0x0131, 0x3100, 0x1300, 0x0310, 0x0130, 0x3131, 0x1313, 0x1001, 0x0110,  // 209-218
};

constexpr std::uint16_t UP = 0x3000, RIGHT = 0x0300, DOWN = 0x0030, LEFT = 0x0003;

// One axis of join_char: `first` and `second` are the masks of the axis's
// two arms (up and down, or right and left), `shift` the distance between.
std::uint16_t join_axis(std::uint16_t old_arms, std::uint16_t new_arms, std::uint16_t first,
                        std::uint16_t second, int shift) {
  std::uint16_t n1 = new_arms & first, n2 = new_arms & second;
  std::uint16_t e1 = old_arms & first, e2 = old_arms & second;
  if (n2 != 0 && n1 == 0) {
    // A line that starts here continues the old one of the same kind.
    return (e1 >> shift) == n2 ? e1 : 0;
  }
  if (n1 != 0 && n2 == 0) return (n1 >> shift) == e2 ? e2 : 0;
  if (n1 == 0 && n2 == 0) return static_cast<std::uint16_t>(e1 | e2);
  return 0;
}

int find_line_char(std::uint16_t arms) {
  for (int i = 0; i <= LAST_LINE_CHAR - FIRST_LINE_CHAR; ++i) {
    if (LINE_ARMS[i] == arms) return FIRST_LINE_CHAR + i;
  }
  return -1;
}
}  // namespace

const std::uint8_t BOX_STYLES[BOX_STYLE_COUNT][8] = {
    {196, 191, 179, 217, 196, 192, 179, 218}, {196, 191, 179, 217, 196, 211, 186, 214},
    {196, 191, 179, 190, 205, 212, 179, 218}, {196, 191, 179, 190, 205, 200, 186, 214},
    {196, 183, 186, 189, 196, 192, 179, 218}, {196, 183, 186, 189, 196, 211, 186, 214},
    {196, 183, 186, 188, 205, 212, 179, 218}, {196, 183, 186, 188, 205, 200, 186, 214},
    {205, 184, 179, 217, 196, 192, 179, 213}, {205, 184, 179, 217, 196, 211, 186, 201},
    {205, 184, 179, 190, 205, 212, 179, 213}, {205, 184, 179, 190, 205, 200, 186, 201},
    {205, 187, 186, 189, 196, 192, 179, 213}, {205, 187, 186, 189, 196, 211, 186, 201},
    {205, 187, 186, 188, 205, 212, 179, 213}, {205, 187, 186, 188, 205, 200, 186, 201},
    {223, 219, 219, 219, 220, 219, 219, 219},
};

std::uint16_t line_arms(std::uint8_t ch) {
  if (ch < FIRST_LINE_CHAR || ch > LAST_LINE_CHAR) return 0;
  return LINE_ARMS[ch - FIRST_LINE_CHAR];
}

std::uint8_t join_char(std::uint16_t old_arms, std::uint16_t new_arms, std::uint16_t mask) {
  std::uint16_t result = new_arms;
  result |= join_axis(old_arms, new_arms, UP, DOWN, 8);
  result |= join_axis(old_arms, new_arms, RIGHT, LEFT, 8);
  int ch = find_line_char(static_cast<std::uint16_t>(result & mask));
  if (ch < 0) ch = find_line_char(result);
  return static_cast<std::uint8_t>(ch < 0 ? ' ' : ch);
}
