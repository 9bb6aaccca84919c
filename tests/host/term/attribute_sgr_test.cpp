/*
 * Checks how PC text attributes become terminal colour sequences: first the colour number mapping
 * alone, then whole attribute bytes under five colour modes, each compared with the exact SGR
 * text.
 */
#include <gtest/gtest.h>

#include "host/term/term.h"

TEST(AttributeSgr, ColoursSwapRedAndBlue) {
  // PC colours keep blue in bit 0 and red in bit 2, ANSI the reverse. Red 4 becomes 1, and light
  // red 12 becomes 1 | 8 = 9, since the bright bit passes through.
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(term_ansi_colour(pc), ansi[pc & 7] | (pc & 8)) << pc;
  }
}

TEST(AttributeSgr, Table) {
  TermColourMode blink;  // the BIOS default: bit 7 blinks
  TermColourMode bright_bg;
  bright_bg.blink_enabled = false;
  TermColourMode eight;  // a terminal without colours 8-15
  eight.bright_colours = false;
  TermColourMode mono;
  mono.monochrome = true;
  // Copied after monochrome is set, so this mode is monochrome as well as without blinking.
  TermColourMode mono_noblink = mono;
  mono_noblink.blink_enabled = false;
  struct Row {
    const char* name;
    int attr;
    const TermColourMode* mode;
    const char* sgr;
  } rows[] = {
      {"grey on black", 0x07, &blink, "\x1b[0;37;40m"},
      {"black on black", 0x00, &blink, "\x1b[0;30;40m"},
      {"blue on black", 0x01, &blink, "\x1b[0;34;40m"},
      {"brown on black", 0x06, &blink, "\x1b[0;33;40m"},
      {"white on blue", 0x1F, &blink, "\x1b[0;97;44m"},
      {"light red on cyan", 0x3C, &blink, "\x1b[0;91;46m"},
      {"dark grey", 0x08, &blink, "\x1b[0;90;40m"},
      {"blinking", 0x9E, &blink, "\x1b[0;93;44;5m"},
      {"bright background", 0x9E, &bright_bg, "\x1b[0;93;104m"},
      {"bright red background", 0xC0, &bright_bg, "\x1b[0;30;101m"},
      {"bold for bright on 8 colours", 0x1F, &eight, "\x1b[0;1;37;44m"},
      {"mono normal", 0x07, &mono, "\x1b[0m"},
      {"mono bold", 0x0F, &mono, "\x1b[0;1m"},
      {"mono underline", 0x01, &mono, "\x1b[0;4m"},
      {"mono bold underline", 0x09, &mono, "\x1b[0;1;4m"},
      {"mono reverse", 0x70, &mono, "\x1b[0;7m"},
      {"mono invisible", 0x00, &mono, "\x1b[0;8m"},
      {"mono blinking reverse", 0xF0, &mono, "\x1b[0;7;5m"},
      {"mono blink bit off", 0x87, &mono_noblink, "\x1b[0m"},
  };
  for (const Row& row : rows) {
    // Attribute 9Eh shows what the mode decides: with blinking, bit 7 gives 5 and background 1
    // gives 44; without it the background is 9, giving 104.
    EXPECT_EQ(term_attribute_sgr(static_cast<std::uint8_t>(row.attr), *row.mode), row.sgr)
        << row.name;
  }
}
