// The terminal's own key sequences from its terminfo capabilities, and the
// decoder taking them before its built-in table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/term/term.h"
#include "tests/host/term/decoded_keys.h"

namespace {

// The Linux console's entry (as infocmp gives it), with a few that a table
// must not take: a plain control byte, a mouse report's start, a second key
// on a sequence already named, and an rxvt-style Ctrl+Home.
const char* linux_console(const char* name) {
  static const struct {
    const char* name;
    const char* value;
  } CAPS[] = {
      {"kcbt", "\x1b\t"},   {"kf1", "\x1b[[A"},     {"kf2", "\x1b[[B"},   {"kf5", "\x1b[[E"},
      {"kf6", "\x1b[17~"},  {"kf11", "\x1b[23~"},   {"kf12", "\x1b[24~"}, {"khome", "\x1b[1~"},
      {"kend", "\x1b[4~"},  {"kich1", "\x1b[2~"},   {"kdch1", "\x1b[3~"}, {"kpp", "\x1b[5~"},
      {"knp", "\x1b[6~"},   {"kcuu1", "\x1b[A"},    {"kcud1", "\x1b[B"},  {"kcub1", "\b"},
      {"kcuf1", "\x1b[C"},  {"ka1", "\x1b[1~"},     {"kHOM", "\x1b[M"},   {"kEND", "\x1b[<"},
      {"kHOM5", "\x1b[7^"}, {"kRIT3", "\x1b[1;3C"},
  };
  for (const auto& cap : CAPS) {
    if (std::strcmp(cap.name, name) == 0) return cap.value;
  }
  // A name outside the list gives null, as for a terminal that lacks the key.
  return nullptr;
}

std::vector<std::uint16_t> keys_of(const std::string& bytes, const TermKeyTable& table) {
  return decoded_keys(bytes, &table);
}

}  // namespace

TEST(KeyTable, KeepsOnlySequencesThatStartWithEscAndAreNoMouseReport) {
  const TermKeyTable table = term_key_table(linux_console);
  // Gives the key of the first entry with these bytes. Key codes are 16 bits wide, so -1 cannot be
  // mistaken for one and stands for a sequence the table left out.
  auto named = [&](const std::string& bytes) {
    for (const TermKeySequence& k : table) {
      if (k.bytes == bytes) return static_cast<int>(k.key);
    }
    return -1;
  };
  EXPECT_EQ(named("\x1b\t"), 0x0F00);
  EXPECT_EQ(named("\x1b[[A"), 0x3B00);
  EXPECT_EQ(named("\x1b[1~"), 0x4700) << "khome, named before ka1";
  EXPECT_EQ(named("\x1b[7^"), 0x7700) << "kHOM5: Ctrl+Home";
  EXPECT_EQ(named("\x1b[1;3C"), 0x9D00) << "kRIT3: Alt+Right";
  EXPECT_EQ(named("\b"), -1) << "a plain control byte stays itself";
  EXPECT_EQ(named("\x1b[M"), -1) << "a mouse report's start";
  EXPECT_EQ(named("\x1b[<"), -1) << "an SGR mouse report's start";
  // The lookup above stops at its first match and would not see a second entry for the same bytes,
  // so the entries are counted over the whole table.
  int homes = 0;
  for (const TermKeySequence& k : table) homes += k.bytes == "\x1b[1~" ? 1 : 0;
  EXPECT_EQ(homes, 1) << "one entry for a sequence two keys name";
  EXPECT_TRUE(term_key_table(nullptr).empty());
}

TEST(KeyTable, TheTerminalsSequencesComeBeforeTheBuiltInTable) {
  const TermKeyTable table = term_key_table(linux_console);
  // The two columns differ where the order of lookup shows: Esc Tab is Shift+Tab (0F00h) by kcbt
  // but A500h by the built-in table, and the rxvt Ctrl+Home gives no key at all without its entry.
  // Equal columns show that a table leaves other input alone.
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<std::uint16_t> with_table, without;
  } rows[] = {
      {"Shift+Tab (kcbt)", "\x1b\t", {0x0F00}, {0xA500}},
      {"F1 (kf1)", "\x1b[[A", {0x3B00}, {0x3B00}},
      {"Ctrl+Home rxvt (kHOM5)", "\x1b[7^", {0x7700}, {}},
      {"Home (khome)", "\x1b[1~", {0x4700}, {0x4700}},
      {"xterm's Shift+Tab, not named: built in", "\x1b[Z", {0x0F00}, {0x0F00}},
      {"Ctrl+Left, not named: built in", "\x1b[1;5D", {0x7300}, {0x7300}},
      {"Alt+x, not named: built in", "\x1bx", {0x2D00}, {0x2D00}},
      {"a mouse report stays one", "\x1b[<0;10;5M", {0xFFFF}, {0xFFFF}},
      {"keys one after another",
       "a\x1b\tb\x1b[[B",
       {0x61, 0x0F00, 0x62, 0x3C00},
       {0x61, 0xA500, 0x62, 0x3C00}},
  };
  const TermKeyTable none;
  for (const Row& row : rows) {
    EXPECT_EQ(keys_of(row.bytes, table), row.with_table) << row.name;
    EXPECT_EQ(keys_of(row.bytes, none), row.without) << row.name << " (no table)";
  }
}

TEST(KeyTable, TheStartOfANamedSequenceWaitsForItsRest) {
  const TermKeyTable table = term_key_table(linux_console);
  TermInput in;
  // The result is the number of bytes taken. 0 means that more must come before a key can be told,
  // since a lone Esc also begins the named sequences; `in` is read only after a call that took
  // something.
  EXPECT_EQ(term_decode_input("\x1b", false, in, table), 0u);
  EXPECT_EQ(term_decode_input("\x1b[7", false, in, table), 0u) << "the start of kHOM5";
  // The Esc timeout ends the wait: a lone Esc is the key.
  ASSERT_EQ(term_decode_input("\x1b", true, in, table), 1u);
  EXPECT_EQ(in.key, TERM_KEY_ESC);
}

TEST(KeyTable, TheLinuxConsolesEntryFromTerminfo) {
  const char* saved = std::getenv("TERM");
  // Copied before the first setenv, which may change or free the text getenv points to.
  const std::string before = saved != nullptr ? saved : "";
  ::setenv("TERM", "linux", 1);
  const TermKeyTable table = term_terminfo_key_table();
  ::setenv("TERM", "no-such-terminal-anywhere", 1);
  const TermKeyTable unknown = term_terminfo_key_table();
  // TERM is put back before the checks, because the skip below leaves the test at once. A variable
  // that was not set is removed again, not left empty.
  if (saved != nullptr) {
    ::setenv("TERM", before.c_str(), 1);
  } else {
    ::unsetenv("TERM");
  }
  // Checked ahead of the skip, so it counts even on a host without the Linux console's entry.
  EXPECT_TRUE(unknown.empty());
  if (table.empty()) GTEST_SKIP() << "terminfo has no entry for the Linux console";
  // This one proves the entry is in use: the built-in table would give A500h. F1 decodes to 3B00h
  // either way.
  EXPECT_EQ(keys_of("\x1b\t", table), std::vector<std::uint16_t>{0x0F00});
  EXPECT_EQ(keys_of("\x1b[[A", table), std::vector<std::uint16_t>{0x3B00});
}
