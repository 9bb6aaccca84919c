// Terminal input bytes to PC key codes and mouse reports. Each parser looks at
// the start of the bytes and accepts an item (returning its length), asks for
// more (returning 0), or takes the bytes as something to ignore.
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "host/term/pc_keys.h"
#include "host/term/term.h"

namespace {

constexpr char ESC = '\x1b';

std::size_t key(TermInput& out, std::uint16_t code, std::size_t length) {
  out.kind = TermInput::KEY;
  out.key = code;
  return length;
}

std::size_t ignored(TermInput& out, std::size_t length) {
  out.kind = TermInput::IGNORED;
  return length;
}

// Alt+character: the PC scan code of the key, or 0 when it has none.
std::uint16_t alt_code(unsigned char ch) {
  static constexpr char LETTERS[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  unsigned char lower = static_cast<unsigned char>(std::tolower(ch));
  if (lower >= 'a' && lower <= 'z') {
    for (int i = 0; i < static_cast<int>(sizeof LETTERS); ++i) {
      if (static_cast<unsigned char>(LETTERS[i]) == lower) {
        return static_cast<std::uint16_t>((0x10 + i) << 8);
      }
    }
  }
  if (ch >= '1' && ch <= '9') return static_cast<std::uint16_t>((0x78 + ch - '1') << 8);
  switch (ch) {
    case '0':
      return 0x8100;
    case '-':
      return 0x8200;
    case '=':
      return 0x8300;
    case 0x7F:
    case 0x08:
      return 0x0E00;  // Alt+Backspace
    case '\r':
      return 0x1C00;  // Alt+Enter
    case '\t':
      return 0xA500;  // Alt+Tab
    case '[':
      return 0x1A00;
    case ']':
      return 0x1B00;
    case ';':
      return 0x2700;
    case '\'':
      return 0x2800;
    case '`':
      return 0x2900;
    case '\\':
      return 0x2B00;
    case ',':
      return 0x3300;
    case '.':
      return 0x3400;
    case '/':
      return 0x3500;
    default:
      return 0;
  }
}

// A plain byte (not Esc, below 80h).
std::uint16_t plain_code(unsigned char ch) {
  if (ch == 0x7F) return 0x0008;  // the Backspace key sends DEL
  if (ch == 0x00) return 0x0300;  // Ctrl+@ (Ctrl+Space)
  return ch;
}

// A UTF-8 character typed: its code page 437 character, if it has one.
std::size_t decode_utf8(std::string_view b, bool final, TermInput& out) {
  unsigned char lead = static_cast<unsigned char>(b[0]);
  std::size_t length;
  std::uint32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return ignored(out, 1);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= b.size()) return final ? ignored(out, i) : 0;
    unsigned char next = static_cast<unsigned char>(b[i]);
    if ((next & 0xC0) != 0x80) return ignored(out, i);
    cp = (cp << 6) | (next & 0x3F);
  }
  int ch = term_cp437_from_unicode(cp);
  if (ch < 0) return key(out, TERM_KEY_NO_GLYPH, length);
  return key(out, static_cast<std::uint16_t>(ch), length);
}

// Parameters of a control sequence: numbers between ';' (missing ones are -1).
std::vector<int> parameters(std::string_view text) {
  std::vector<int> values;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 100000) value = 100000;
    } else if (c == ';' || c == ':') {
      values.push_back(value);
      value = -1;
    }
  }
  values.push_back(value);
  return values;
}

// SGR mouse report: ESC [ < button ; column ; row M (press, move) or m (release).
std::size_t decode_sgr_mouse(std::string_view b, bool final, TermInput& out) {
  std::size_t i = 3;
  while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
  if (i >= b.size()) return final || i > 24 ? ignored(out, i) : 0;
  if (b[i] != 'M' && b[i] != 'm') return ignored(out, i);
  std::vector<int> p = parameters(b.substr(3, i - 3));
  if (p.size() != 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return ignored(out, i + 1);
  TermMouseReport& m = out.mouse;
  m = TermMouseReport{};
  m.column = p[1] - 1;
  m.row = p[2] - 1;
  m.button = p[0] & 3;
  m.wheel = (p[0] & 64) != 0;
  m.motion = (p[0] & 32) != 0;
  if (!m.wheel && !m.motion) {
    m.press = b[i] == 'M';
    m.release = b[i] == 'm';
  }
  out.kind = TermInput::MOUSE;
  return i + 1;
}

// X10 mouse report: ESC [ M and three bytes, each value + 32.
std::size_t decode_x10_mouse(std::string_view b, bool final, TermInput& out) {
  if (b.size() < 6) return final ? ignored(out, b.size()) : 0;
  int code = static_cast<unsigned char>(b[3]) - 32;
  TermMouseReport& m = out.mouse;
  m = TermMouseReport{};
  m.column = static_cast<unsigned char>(b[4]) - 33;
  m.row = static_cast<unsigned char>(b[5]) - 33;
  m.button = code & 3;
  m.wheel = (code & 64) != 0;
  m.motion = (code & 32) != 0;
  if (!m.wheel && !m.motion) {
    // The old encoding does not tell which button went up.
    m.release = m.button == 3;
    m.press = !m.release;
  }
  if (m.column < 0 || m.row < 0) return ignored(out, 6);
  out.kind = TermInput::MOUSE;
  return 6;
}

std::size_t decode_csi_tilde(int number, int modifier, TermInput& out, std::size_t length) {
  switch (number) {
    case 1:
    case 7:
      return key(out, extended_code(KEY_HOME, modifier), length);
    case 2:
      return key(out, extended_code(KEY_INS, modifier), length);
    case 3:
      return key(out, extended_code(KEY_DEL, modifier), length);
    case 4:
    case 8:
      return key(out, extended_code(KEY_END, modifier), length);
    case 5:
      return key(out, extended_code(KEY_PGUP, modifier), length);
    case 6:
      return key(out, extended_code(KEY_PGDN, modifier), length);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return key(out, extended_code(function_key(number - 10), modifier), length);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return key(out, extended_code(function_key(number - 11), modifier), length);
    case 23:
      return key(out, extended_code(KEY_F11, modifier), length);
    case 24:
      return key(out, extended_code(KEY_F12, modifier), length);
    default:
      return ignored(out, length);  // bracketed paste marks and the like
  }
}

// Cursor and keypad keys that end in a letter, after CSI or SS3.
bool letter_key(char final_byte, int modifier, TermInput& out) {
  const ExtendedKey* k = nullptr;
  ExtendedKey f;
  switch (final_byte) {
    case 'A':
      k = &KEY_UP;
      break;
    case 'B':
      k = &KEY_DOWN;
      break;
    case 'C':
      k = &KEY_RIGHT;
      break;
    case 'D':
      k = &KEY_LEFT;
      break;
    case 'H':
      k = &KEY_HOME;
      break;
    case 'F':
      k = &KEY_END;
      break;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      f = function_key(final_byte - 'P' + 1);
      k = &f;
      break;
    default:
      return false;
  }
  key(out, extended_code(*k, modifier), 0);
  return true;
}

std::size_t decode_csi(std::string_view b, bool final, TermInput& out) {
  if (b.size() < 3) return final ? key(out, alt_code('['), 2) : 0;
  if (b[2] == '<') return decode_sgr_mouse(b, final, out);
  if (b[2] == 'M') return decode_x10_mouse(b, final, out);
  if (b[2] == '[') {  // Linux console F1-F5: ESC [ [ A to E
    if (b.size() < 4) return final ? ignored(out, 3) : 0;
    if (b[3] >= 'A' && b[3] <= 'E')
      return key(out, extended_code(function_key(b[3] - 'A' + 1), 1), 4);
    return ignored(out, 4);
  }
  std::size_t i = 2;
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  std::size_t params_end = i;
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i >= b.size()) return final || i > 32 ? ignored(out, i) : 0;
  char final_byte = b[i];
  if (final_byte < 0x40 || final_byte > 0x7E) return ignored(out, i);  // broken: drop it
  std::size_t length = i + 1;
  std::string_view params = b.substr(2, params_end - 2);
  if (params_end != i || (!params.empty() && params[0] >= 0x3C)) return ignored(out, length);
  std::vector<int> p = parameters(params);
  int modifier = p.size() > 1 ? p[1] : 1;
  if (final_byte == '~') return decode_csi_tilde(p[0], modifier, out, length);
  if (final_byte == 'Z') return key(out, TERM_KEY_BACKTAB, length);
  if (letter_key(final_byte, modifier, out)) return length;
  return ignored(out, length);
}

std::size_t decode_ss3(std::string_view b, bool final, TermInput& out) {
  if (b.size() < 3) return final ? key(out, alt_code('O'), 2) : 0;
  std::size_t i = 2;
  // A modifier may stand between (ESC O 5 A, sent by some terminals).
  int modifier = 1;
  if (b[i] >= '1' && b[i] <= '9') {
    modifier = b[i] - '0';
    ++i;
    if (i >= b.size()) return final ? ignored(out, i) : 0;
  }
  if (letter_key(b[i], modifier, out)) return i + 1;
  return ignored(out, i + 1);
}

// A mouse report's start: never taken for a key the terminal names.
bool mouse_report_start(std::string_view b) {
  return b.size() >= 3 && b[0] == ESC && b[1] == '[' && (b[2] == '<' || b[2] == 'M');
}

// The terminal's own sequences: the longest that the bytes start with. Asks
// for more (0) while the bytes are the start of one of them and more may come;
// a miss leaves the bytes to the built-in table.
std::size_t decode_named(std::string_view b, bool final, const TermKeyTable& keys, TermInput& out) {
  std::size_t best = 0;
  std::uint16_t best_key = 0;
  bool longer_possible = false;
  for (const TermKeySequence& k : keys) {
    if (b.size() >= k.bytes.size()) {
      if (k.bytes.size() > best && b.substr(0, k.bytes.size()) == k.bytes) {
        best = k.bytes.size();
        best_key = k.key;
      }
    } else if (std::string_view(k.bytes).substr(0, b.size()) == b) {
      longer_possible = true;
    }
  }
  if (longer_possible && !final) return 0;
  if (best == 0) return std::string_view::npos;
  return key(out, best_key, best);
}

TermKeyTable installed_keys;

}  // namespace

void term_set_key_table(TermKeyTable table) {
  installed_keys = std::move(table);
}

std::size_t term_decode_input(std::string_view b, bool final, TermInput& out) {
  return term_decode_input(b, final, out, installed_keys);
}

std::size_t term_decode_input(std::string_view b, bool final, TermInput& out,
                              const TermKeyTable& keys) {
  out = TermInput{};
  if (b.empty()) return 0;
  unsigned char first = static_cast<unsigned char>(b[0]);
  if (first != ESC) {
    if (first >= 0x80) return decode_utf8(b, final, out);
    return key(out, plain_code(first), 1);
  }
  if (!keys.empty() && !mouse_report_start(b)) {
    std::size_t used = decode_named(b, final, keys, out);
    if (used != std::string_view::npos) return used;
  }
  if (b.size() == 1) return final ? key(out, TERM_KEY_ESC, 1) : 0;
  unsigned char second = static_cast<unsigned char>(b[1]);
  if (second == '[') return decode_csi(b, final, out);
  if (second == 'O') return decode_ss3(b, final, out);
  // Esc Esc is two Esc keys: the second starts the next item.
  if (second == ESC) return key(out, TERM_KEY_ESC, 1);
  std::uint16_t alt = alt_code(second);
  if (alt != 0) return key(out, alt, 2);
  return key(out, TERM_KEY_ESC, 1);
}
