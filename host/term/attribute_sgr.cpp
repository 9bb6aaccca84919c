// PC text attributes as SGR sequences of the 16 terminal colours.
#include <string>

#include "host/term/term.h"

int term_ansi_colour(int pc_colour) {
  return (pc_colour & ~5) | ((pc_colour & 1) << 2) | ((pc_colour & 4) >> 2);
}

namespace {

void add(std::string& out, int value) {
  out += ';';
  out += std::to_string(value);
}

// MDA attributes: black on black is invisible, black on grey is reverse,
// foreground 1 underlines; bit 3 is bold, bit 7 blinks.
void add_monochrome(std::string& out, std::uint8_t attr, const TermColourMode& mode) {
  int fg = attr & 7;
  int bg = (attr >> 4) & 7;
  if (fg == 0 && bg == 0) {
    add(out, 8);
    return;
  }
  if (attr & 0x08) add(out, 1);
  if (fg == 0 && bg == 7) {
    add(out, 7);
  } else if (fg == 1) {
    add(out, 4);
  }
  if ((attr & 0x80) && mode.blink_enabled) add(out, 5);
}

void add_colour(std::string& out, std::uint8_t attr, const TermColourMode& mode) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & (mode.blink_enabled ? 7 : 0x0F);
  if (fg < 8) {
    add(out, 30 + term_ansi_colour(fg));
  } else if (mode.bright_colours) {
    add(out, 90 + term_ansi_colour(fg & 7));
  } else {
    add(out, 1);
    add(out, 30 + term_ansi_colour(fg & 7));
  }
  if (bg < 8) {
    add(out, 40 + term_ansi_colour(bg));
  } else if (mode.bright_colours) {
    add(out, 100 + term_ansi_colour(bg & 7));
  } else {
    // Without bright colours, the bright background loses its brightness.
    add(out, 40 + term_ansi_colour(bg & 7));
  }
  if ((attr & 0x80) && mode.blink_enabled) add(out, 5);
}

}  // namespace

std::string term_attribute_sgr(std::uint8_t attr, const TermColourMode& mode) {
  std::string out = "\x1b[0";
  if (mode.monochrome) {
    add_monochrome(out, attr, mode);
  } else {
    add_colour(out, attr, mode);
  }
  out += 'm';
  return out;
}
