/*
 * Checks the code page 437 glyph table in both directions: chosen characters against literal
 * UTF-8, then the whole range for distinct glyphs, then each typeable glyph back to its character
 * code.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/term/term.h"

TEST(Cp437, GlyphsOfTheControlRangeBoxesAndBlocks) {
  struct Row {
    int ch;
    const char* utf8;
  } rows[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"},      {0x0F, "☼"}, {0x10, "►"},
      {0x18, "↑"}, {0x19, "↓"}, {0x1A, "→"}, {0x1B, "←"},      {0x1F, "▼"}, {0x20, " "},
      {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"},      {0x9E, "₧"}, {0xB0, "░"},
      {0xB3, "│"}, {0xBA, "║"}, {0xC4, "─"}, {0xC5, "┼"},      {0xC9, "╔"}, {0xCD, "═"},
      {0xD9, "┘"}, {0xDA, "┌"}, {0xDB, "█"}, {0xDF, "▀"},      {0xE0, "α"}, {0xE1, "ß"},
      {0xF0, "≡"}, {0xFB, "√"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(std::string(term_cp437_utf8(static_cast<std::uint8_t>(row.ch))), row.utf8)
        << "character " << std::hex << row.ch;
  }
}

TEST(Cp437, EveryGlyphIsOneValidCharacterAndAllAreDistinct) {
  std::set<std::string> seen;
  // Starts at 1 because 00h shows as a blank just like 20h and would count as a duplicate.
  for (int ch = 1; ch < 256; ++ch) {
    std::string text = term_cp437_utf8(static_cast<std::uint8_t>(ch));
    ASSERT_FALSE(text.empty()) << ch;
    ASSERT_LE(text.size(), 3u) << ch;
    EXPECT_TRUE(seen.insert(text).second) << "duplicate glyph for " << ch;
  }
}

TEST(Cp437, UnicodeMapsBackToTheCharacter) {
  // Codes below 20h are left out: their glyphs do not map back, as the check of U+263A below
  // shows.
  for (int ch = 0x20; ch < 256; ++ch) {
    if (ch == 0x7F) continue;  // typed DEL is a key, not the house glyph
    std::string text = term_cp437_utf8(static_cast<std::uint8_t>(ch));
    // Decode the UTF-8 by hand.
    std::uint32_t cp = static_cast<unsigned char>(text[0]);
    // The masks strip the UTF-8 marker bits, and also the sign extension of a negative char. C3 A9
    // gives (3 << 6) | 29h = E9h.
    if (text.size() == 2) cp = ((cp & 0x1F) << 6) | (text[1] & 0x3F);
    // E2 94 80 gives (2 << 12) | (14h << 6) | 0 = 2500h, the horizontal box line.
    if (text.size() == 3) cp = ((cp & 0x0F) << 12) | ((text[1] & 0x3F) << 6) | (text[2] & 0x3F);
    EXPECT_EQ(term_cp437_from_unicode(cp), ch) << ch;
  }
  EXPECT_EQ(term_cp437_from_unicode(0x263A), -1) << "control-range glyphs are not typed";
  EXPECT_EQ(term_cp437_from_unicode(0x4E2D), -1);
}
