// The terminal's own key sequences, from its terminfo capabilities: which
// capability names which PC key.
#include <string>

#include "host/term/pc_keys.h"
#include "host/term/term.h"

namespace {

struct NamedKey {
  const char* name;
  std::uint16_t key;
};

// Standard capabilities first: where two keys send the same sequence, the
// first named wins (xterm's kf13 and up, the shifted function keys, are left
// out: terminals disagree on them).
constexpr NamedKey STANDARD[] = {
    {"kcbt", TERM_KEY_BACKTAB},
    {"kf1", extended_code(function_key(1), 1)},
    {"kf2", extended_code(function_key(2), 1)},
    {"kf3", extended_code(function_key(3), 1)},
    {"kf4", extended_code(function_key(4), 1)},
    {"kf5", extended_code(function_key(5), 1)},
    {"kf6", extended_code(function_key(6), 1)},
    {"kf7", extended_code(function_key(7), 1)},
    {"kf8", extended_code(function_key(8), 1)},
    {"kf9", extended_code(function_key(9), 1)},
    {"kf10", extended_code(function_key(10), 1)},
    {"kf11", extended_code(KEY_F11, 1)},
    {"kf12", extended_code(KEY_F12, 1)},
    {"khome", extended_code(KEY_HOME, 1)},
    {"kend", extended_code(KEY_END, 1)},
    {"kich1", extended_code(KEY_INS, 1)},
    {"kdch1", extended_code(KEY_DEL, 1)},
    {"kpp", extended_code(KEY_PGUP, 1)},
    {"knp", extended_code(KEY_PGDN, 1)},
    {"kcuu1", extended_code(KEY_UP, 1)},
    {"kcud1", extended_code(KEY_DOWN, 1)},
    {"kcub1", extended_code(KEY_LEFT, 1)},
    {"kcuf1", extended_code(KEY_RIGHT, 1)},
    // The keypad's corners: Home, PgUp, End, PgDn.
    {"ka1", extended_code(KEY_HOME, 1)},
    {"ka3", extended_code(KEY_PGUP, 1)},
    {"kc1", extended_code(KEY_END, 1)},
    {"kc3", extended_code(KEY_PGDN, 1)},
    // With Shift.
    {"kHOM", extended_code(KEY_HOME, 2)},
    {"kEND", extended_code(KEY_END, 2)},
    {"kIC", extended_code(KEY_INS, 2)},
    {"kDC", extended_code(KEY_DEL, 2)},
    {"kPRV", extended_code(KEY_PGUP, 2)},
    {"kNXT", extended_code(KEY_PGDN, 2)},
    {"kri", extended_code(KEY_UP, 2)},
    {"kind", extended_code(KEY_DOWN, 2)},
    {"kLFT", extended_code(KEY_LEFT, 2)},
    {"kRIT", extended_code(KEY_RIGHT, 2)},
};

// ncurses' extended capabilities for the modified keys: the key's name and
// xterm's modifier number, 3 to 8 (kHOM5 is Ctrl+Home).
struct ModifiedKey {
  const char* name;
  ExtendedKey key;
};
constexpr ModifiedKey MODIFIED[] = {
    {"kUP", KEY_UP},    {"kDN", KEY_DOWN}, {"kLFT", KEY_LEFT}, {"kRIT", KEY_RIGHT},
    {"kHOM", KEY_HOME}, {"kEND", KEY_END}, {"kPRV", KEY_PGUP}, {"kNXT", KEY_PGDN},
    {"kIC", KEY_INS},   {"kDC", KEY_DEL},
};

// A sequence the decoder can take as a key: it starts with Esc (a single
// control byte such as ^H is the key it always is) and is no mouse report.
bool usable(const char* bytes) {
  if (bytes == nullptr || bytes[0] != '\x1b' || bytes[1] == '\0') return false;
  const std::string text = bytes;
  return text.rfind("\x1b[<", 0) != 0 && text != "\x1b[M";
}

void add(TermKeyTable& table, const char* bytes, std::uint16_t key) {
  if (!usable(bytes)) return;
  for (const TermKeySequence& k : table) {
    if (k.bytes == bytes) return;
  }
  table.push_back({bytes, key});
}

}  // namespace

TermKeyTable term_key_table(TermCapabilityLookup capability) {
  TermKeyTable table;
  if (capability == nullptr) return table;
  for (const NamedKey& k : STANDARD) add(table, capability(k.name), k.key);
  for (const ModifiedKey& k : MODIFIED) {
    for (int modifier = 3; modifier <= 8; ++modifier) {
      const std::string name = std::string(k.name) + static_cast<char>('0' + modifier);
      add(table, capability(name.c_str()), extended_code(k.key, modifier));
    }
  }
  return table;
}
