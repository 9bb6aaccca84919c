// The form's pure rules: paths from the fields, the boxes' places and the
// focus moves, Go's argument list, the bar's question text and focus wrap,
// the message box's geometry, names in the windows' code page.
#include <gtest/gtest.h>

#include "app/front/front.h"
#include "menu/menu_internal.h"
#include "winlib/input/input.h"

namespace {

std::string padded(const std::string& text, std::size_t length) {
  std::string out = text;
  out.resize(length, ' ');
  return out;
}

// dr1, dir1, dr2, dir2, files as the form holds them: padded to their lengths.
std::array<std::string, 5> fields(const char* dr1, const char* dir1, const char* dr2,
                                  const char* dir2, const char* files) {
  return {padded(dr1, 3), padded(dir1, 40), padded(dr2, 3), padded(dir2, 40), padded(files, 12)};
}

TEST(FormPaths, FieldsCutAtTheirFirstBlankWithABackslashAfterADirectory) {
  struct Case {
    std::array<std::string, 5> in;
    const char* path1;
    const char* path2;
  };
  const Case cases[] = {
      {fields("c:", "\\work", "a:", "\\", "*.*"), "c:\\work\\*.*", "a:\\*.*"},
      // An empty directory is the root; one ending in a backslash gets none more.
      {fields("c:", "", "d:", "\\data\\", "*.txt"), "c:\\*.txt", "d:\\data\\*.txt"},
      // Only the text before the first blank counts.
      {fields("c:", "\\my dir", "c:", "\\b", "a b"), "c:\\my\\a", "c:\\b\\a"},
      // A relative directory stays relative.
      {fields("c:", "sub", "c:", "..", "*.*"), "c:sub\\*.*", "c:..\\*.*"},
  };
  for (const Case& c : cases) {
    FormPaths paths = form_paths(c.in);
    EXPECT_EQ(paths.path1, c.path1) << c.in[1];
    EXPECT_EQ(paths.path2, c.path2) << c.in[3];
  }
}

TEST(FormPaths, TextsWithoutABlankAreTakenWhole) {
  // Fields filled to their last position: nothing is added.
  std::array<std::string, 5> full = {"c:x", std::string(40, 'd'), "a:y", std::string(40, 'e'),
                                     "abcdefgh.txt"};
  FormPaths paths = form_paths(full);
  EXPECT_EQ(paths.path1, "c:x" + std::string(40, 'd') + "abcdefgh.txt");
  EXPECT_EQ(paths.path2, "a:y" + std::string(40, 'e') + "abcdefgh.txt");
}

TEST(GoArguments, ThreeArgumentsOrTheTickedLettersInBoxOrder) {
  struct Case {
    std::vector<int> ticked;  // box indexes
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {{}, {"KELDAR.EXE", "c:\\a\\*.*", "c:\\b\\*.*"}},
      {{0, 8}, {"KELDAR.EXE", "c:\\a\\*.*", "c:\\b\\*.*", "/B/Q"}},
      {{8, 2, 0}, {"KELDAR.EXE", "c:\\a\\*.*", "c:\\b\\*.*", "/B/D/Q"}},
      {{12, 5, 10}, {"KELDAR.EXE", "c:\\a\\*.*", "c:\\b\\*.*", "/I/S/Y"}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {"KELDAR.EXE", "c:\\a\\*.*", "c:\\b\\*.*", "/B/C/D/E/F/I/N/O/Q/R/S/W/Y"}},
      // T, the last box, comes after Y whatever order it was ticked in.
      {{13}, {"KELDAR.EXE", "c:\\a\\*.*", "c:\\b\\*.*", "/T"}},
      {{13, 10, 12}, {"KELDAR.EXE", "c:\\a\\*.*", "c:\\b\\*.*", "/S/Y/T"}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
       {"KELDAR.EXE", "c:\\a\\*.*", "c:\\b\\*.*", "/B/C/D/E/F/I/N/O/Q/R/S/W/Y/T"}},
  };
  for (const Case& c : cases) {
    std::int16_t states[FORM_BOX_COUNT] = {};
    for (int k : c.ticked) states[k] = 1;
    EXPECT_EQ(go_arguments("c:\\a\\*.*", "c:\\b\\*.*", states), c.args);
  }
}

// The items by name, in focus order.
enum Item {
  DR1,
  DIR1,
  DR2,
  DIR2,
  FILES,
  B,
  C,
  D,
  E,
  F,
  I,
  N,
  O,
  Q,
  R,
  S,
  W,
  Y,
  T,
  HELP,
  VIEW_DOC,
  GO,
  EXIT,
  PAST_END
};

TEST(FormItems, FourteenBoxesWithTInTheFreePlaceBesideN) {
  EXPECT_EQ(FORM_BOX_COUNT, 14);
  EXPECT_EQ(FORM_ITEM_COUNT, 23);
  EXPECT_EQ(OPTION_LABELS[13].letter, 't');
  EXPECT_STREQ(OPTION_LABELS[13].label, " /~T  Track deletions, conflicts");
  struct Case {
    int box;
    int column, row;
  };
  // The two columns as they were, and T at the foot of the right one.
  const Case cases[] = {{0, 0, 8}, {6, 0, 14}, {7, 37, 8}, {12, 37, 13}, {13, 37, 14}};
  for (const Case& c : cases) {
    const CellPlace place = form_box_place(c.box);
    EXPECT_EQ(place.column, c.column) << OPTION_LABELS[c.box].label;
    EXPECT_EQ(place.row, c.row) << OPTION_LABELS[c.box].label;
  }
}

TEST(FormFocus, ArrowsMoveAlongAndAcrossTheColumnsWithTAfterY) {
  struct Case {
    int from;
    int key;
    int to;
  };
  const Case cases[] = {
      // T in the column order: after Y, before the Help button.
      {Y, KEY_DOWN, T},
      {T, KEY_DOWN, HELP},
      {HELP, KEY_UP, T},
      {T, KEY_UP, Y},
      {HELP, KEY_LEFT, T},
      // Across: T beside N; Right from T wraps as from the rest of its column.
      {N, KEY_RIGHT, T},
      {T, KEY_LEFT, N},
      {T, KEY_RIGHT, DR1},
      // Every other move as before.
      {B, KEY_RIGHT, O},
      {I, KEY_RIGHT, Y},
      {Y, KEY_LEFT, I},
      {O, KEY_LEFT, B},
      {O, KEY_RIGHT, VIEW_DOC},
      {Q, KEY_RIGHT, GO},
      {R, KEY_RIGHT, EXIT},
      {S, KEY_RIGHT, DR1},
      {W, KEY_RIGHT, DR1},
      {Y, KEY_RIGHT, DR1},
      {B, KEY_LEFT, EXIT},
      {C, KEY_LEFT, EXIT},
      {D, KEY_LEFT, DR1},
      {N, KEY_LEFT, FILES},
      {N, KEY_DOWN, O},
      {O, KEY_UP, N},
      {B, KEY_UP, FILES},
      {FILES, KEY_DOWN, B},
      {EXIT, KEY_DOWN, DR1},
      {EXIT, KEY_RIGHT, DR1},
      {DR1, KEY_UP, EXIT},
      {PAST_END, KEY_UP, EXIT},
      {HELP, KEY_RIGHT, VIEW_DOC},
      {GO, KEY_LEFT, VIEW_DOC},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(form_focus_move(c.from, c.key), c.to) << c.from << " key " << std::hex << c.key;
  }
  EXPECT_EQ(form_focus_move(T, ' '), -1);
  EXPECT_EQ(form_focus_move(T, 'T'), -1);
}

TEST(BarQuestion, CutBeforeTheKeyListWithoutItsLeadingLineFeed) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Erase C:\\A\\X.TXT? [yn!]", "Erase C:\\A\\X.TXT? "},
      {"\nCopy A to B? [yn!]", "Copy A to B? "},
      {"\n\nTwo line feeds [yn]", "\nTwo line feeds "},
      {"No key list", "No key list"},
  };
  for (const Case& c : cases) EXPECT_EQ(bar_question(c.in), c.out) << c.in;
  // At most 79 characters; a key list beyond them is not looked for.
  std::string long_question = std::string(100, 'x') + " [yn!]";
  EXPECT_EQ(bar_question(long_question), std::string(79, 'x'));
}

TEST(BarFocus, TabAndArrowsWrapAroundTheButtons) {
  constexpr int SHIFT_TAB = 0x0F00;
  // Tab four times from Yes reaches Help; a fifth wraps to Yes.
  int focus = 0;
  for (int i = 0; i < 4; ++i) focus = bar_focus_move(focus, 5, 9);
  EXPECT_EQ(focus, 4);
  EXPECT_EQ(bar_focus_move(focus, 5, 9), 0);
  EXPECT_EQ(bar_focus_move(0, 5, SHIFT_TAB), 4);
  EXPECT_EQ(bar_focus_move(0, 5, KEY_LEFT), 4);
  EXPECT_EQ(bar_focus_move(3, 5, KEY_RIGHT), 4);
  EXPECT_EQ(bar_focus_move(1, 2, KEY_RIGHT), 0);
  EXPECT_EQ(bar_focus_move(0, 2, SHIFT_TAB), 1);
  EXPECT_EQ(bar_focus_move(2, 5, 'y'), -1);
  EXPECT_EQ(bar_focus_move(2, 5, KEY_UP), -1);
}

TEST(MessageBox, CentredOnRowElevenFourWiderThanTheMessage) {
  struct Case {
    int length, column, width;
  };
  const Case cases[] = {{30, 23, 34}, {31, 23, 35}, {0, 38, 4}, {76, 0, 80}, {1, 38, 5}};
  for (const Case& c : cases) {
    BoxGeometry box = message_box_geometry(c.length);
    EXPECT_EQ(box.column, c.column) << c.length;
    EXPECT_EQ(box.width, c.width) << c.length;
    EXPECT_EQ(box.row, 11);
    EXPECT_EQ(box.height, 3);
  }
}

TEST(CodePage, Utf8NamesShownInCodePage437OrAsAPlaceholder) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain.txt", "plain.txt"},
      {"caf\xc3\xa9.txt", "caf\x82.txt"},  // e acute is 82h
      {"\xc3\x9c"
       "ber",
       "\x9a"
       "ber"},                        // U umlaut is 9Ah
      {"\xe2\x82\xac.txt", "?.txt"},  // the euro sign has no glyph
      {"\xf0\x9f\x98\x80", "?"},      // nor has an emoji
      {"bad\xff"
       "byte",
       "bad?byte"},         // not UTF-8 at all
      {"cut\xc3", "cut?"},  // a sequence cut short
  };
  for (const Case& c : cases) EXPECT_EQ(to_cp437(c.in), c.out) << c.in;
  // Typed text comes back as the host's UTF-8; plain text as it is.
  EXPECT_EQ(from_cp437("caf\x82.txt"), "caf\xc3\xa9.txt");
  EXPECT_EQ(from_cp437("\x9a"
                       "ber\\x"),
            "\xc3\x9c"
            "ber\\x");
  EXPECT_EQ(from_cp437("plain"), "plain");
}

}  // namespace
