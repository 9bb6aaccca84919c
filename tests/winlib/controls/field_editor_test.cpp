// The field editor: picture masks, types, literal characters, insert mode,
// deleting, word moves, right-to-left entry, leaving and entering, the
// mouse and the help key.
#include <functional>

#include "tests/winlib/controls/controls_fixture.h"

namespace {

// Feeds prepared keys and mouse actions to field_edit and compares the field's value, the
// navigation code and the ending key with tables of expected results. Tests that need just keys go
// through edit, which builds a field, lets prepare adjust it, queues the keys, runs the editor and
// reads the value back. Tests with a mouse script, or whose field or window disappears, call
// field_edit themselves. The window, prepare, the library settings and the insert mode outlive a
// single edit, so a test with several cases sets them again where they matter. The keys must
// contain one that ends the editing.
class FieldEditor : public ControlsTest {
 protected:
  // The base SetUp comes first because it closes open windows and resets the library. The window
  // has no border, so content (c, r) lies at screen (5 + c, 3 + r).
  void SetUp() override {
    ControlsTest::SetUp();
    window = plain(5, 3, 60, 8);
    ASSERT_NE(window, nullptr);
  }

  // nav is what field_edit returned; key is what it left in its key argument, the key that ended
  // the editing.
  struct Outcome {
    std::string value;
    int nav;
    int key;
  };

  // Edits a fresh field (prompt "F: " at content (2, 1)) with the keys queued.
  Outcome edit(const char* templ, const char* mask, const char* value, int entry_key,
               const std::vector<int>& keys, InputField** out = nullptr) {
    // The prompt takes three cells, so from content (2, 1) the first position is at content column
    // 5, which is screen column 10 on row 4.
    InputField* f = field_create("F: ", templ);
    EXPECT_NE(f, nullptr);
    // The mask goes in before the value because setting a mask can change what the field holds: a
    // field with "ab" reads "0000" once it gets the mask "9999".
    if (mask != nullptr) {
      EXPECT_EQ(field_set_mask(f, mask), 0);
    }
    if (value != nullptr) field_set_value(f, value);
    // Runs after mask and value but before the first key, so a case can change settings without
    // losing them to the steps above.
    prepare(f);
    for (int k : keys) key_queue_append(k);
    // Goes in as the key that entered the field and comes out as the one that ended the editing.
    // KEY_LEFT going in puts the cursor on the last position, 0 on the first.
    int key = entry_key;
    const int nav = field_edit(window, 2, 1, f, &key);
    char buffer[128];
    field_get_value(f, buffer, sizeof buffer);
    // With out given, the field stays alive and belongs to the caller, who can read more from it;
    // otherwise it ends here, after its value was copied.
    if (out != nullptr) {
      *out = f;
    } else {
      field_destroy(f);
    }
    // The string member copies the characters, so the result does not point into the local buffer.
    return {buffer, nav, key};
  }
  // Set before the keys run (for a case's own field settings).
  std::function<void(InputField*)> prepare = [](InputField*) {};

  Window* window = nullptr;
};

// No row needs Enter: the accepted characters fill the field, and the last of them leaves it with
// NAV_NEXT. A refused character leaves the cursor where it was. With "AA" and the keys 1 x - Y,
// the 1 and the minus are dropped, x and Y fill both positions, and the value is "xY".
TEST_F(FieldEditor, PictureMasksAndTypes) {
  struct Case {
    const char* name;
    // Has as many underscores as the mask has characters, because a mask of another length is
    // refused.
    const char* templ;
    const char* mask;
    std::vector<int> keys;
    const char* value;
  } cases[] = {
      {"9 refuses a letter and takes a digit", "_", "9", {'a', '7'}, "7"},
      {"! makes capitals", "___", "!!!", {'a', 'b', 'c'}, "ABC"},
      {"l makes small letters", "___", "lll", {'A', 'B', 'C'}, "abc"},
      {"Y keeps a small y", "_", "Y", {'q', 'y'}, "y"},
      {"A takes letters only", "__", "AA", {'1', 'x', '-', 'Y'}, "xY"},
      {"& makes capital letters", "__", "&&", {'3', 'q', 'r'}, "QR"},
      {"L makes small letters of letters", "__", "LL", {'1', 'Q', 'r'}, "qr"},
      {"# takes digits, blanks and signs", "___", "###", {'a', '-', ' ', '5'}, "- 5"},
      {"* turns a blank into a star", "__", "**", {' ', 'z'}, "*z"},
      {". takes a point", "__", "..", {'x', '.', '+'}, ".+"},
      {"N takes letters, digits and blanks", "__", "NN", {'-', 'a', '1'}, "a1"},
      {"X takes anything", "__", "XX", {'-', '~'}, "-~"},
      {"a control character is refused", "_", "X", {27, 'e'}, "e"},
  };
  for (const Case& c : cases) {
    const Outcome r = edit(c.templ, c.mask, nullptr, 0, c.keys);
    EXPECT_EQ(r.value, c.value) << c.name;
    EXPECT_EQ(r.nav, NAV_NEXT) << c.name;
  }
}

// Reads fresh fields without editing them, so the value is made of blanks alone. Each mask
// character brings its own: 9 gives 0, A, & and U give A, L gives a, * gives a star, Y gives N,
// and the point and X give a space.
TEST_F(FieldEditor, BlanksOfMasksAndTypes) {
  struct Case {
    const char* mask;
    int type;
    // 0 means that the row sets no fill character. A fill wins over the blank of the type: digits
    // with '-' read "---" instead of "000".
    int fill;
    const char* value;
  } cases[] = {
      {"9A&LU*Y.X", 0, 0, "0AAaA*N  "},
      {nullptr, 0, 0, "   "},
      {nullptr, TYPE_DIGITS, 0, "000"},
      {nullptr, TYPE_LETTERS, 0, "AAA"},
      {nullptr, TYPE_DIGITS | TYPE_BLANK, 0, "   "},
      {nullptr, TYPE_DIGITS, '-', "---"},
  };
  for (const Case& c : cases) {
    // Rows without a mask use three positions, to match their three-character values.
    const int length = c.mask != nullptr ? static_cast<int>(std::strlen(c.mask)) : 3;
    InputField* f = field_create("", std::string(static_cast<std::size_t>(length), '_').c_str());
    ASSERT_NE(f, nullptr);
    field_set_type(f, c.type);
    if (c.fill != 0) field_set_fill(f, c.fill);
    if (c.mask != nullptr) field_set_mask(f, c.mask);
    char buffer[32];
    field_get_value(f, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.value) << (c.mask != nullptr ? c.mask : "type") << " " << c.type;
    field_destroy(f);
  }
}

// With no mask, the type of the field filters the keys, provided the check setting is on. The last
// row types a letter into a digits field with the check off and keeps it.
TEST_F(FieldEditor, TypesDecideWithoutAMask) {
  struct Case {
    int type;
    int check;
    std::vector<int> keys;
    const char* value;
  } cases[] = {
      {0, 1, {'a', '1'}, "a1"},
      {TYPE_PRINTABLE, 1, {0xE9, 'a', '1'}, "a1"},
      {TYPE_DIGITS, 1, {'a', '1', '2'}, "12"},
      {TYPE_LETTERS | TYPE_SIGNS, 1, {'1', '+', 'b'}, "+b"},
      {TYPE_DIGITS, 0, {'a', '1'}, "a1"},  // setting 27 off: anything
  };
  for (const Case& c : cases) {
    // Set in each round, since the setting stays as the previous row left it.
    winlib_set(SET_FIELD_CHECK_TYPE, c.check);
    // Holding c by reference works because edit calls prepare within the same round.
    prepare = [&](InputField* f) { field_set_type(f, c.type); };
    const Outcome r = edit("__", nullptr, nullptr, 0, c.keys);
    EXPECT_EQ(r.value, c.value) << "type " << c.type << " check " << c.check;
  }
}

TEST_F(FieldEditor, TheNumberTemplateAlignsOnThePoint) {
  InputField* f = nullptr;
  // The empty field shows 0000.00.
  f = field_create("Code: ", "____.__");
  // The template has seven characters but the value six: the point is a literal, drawn but not
  // stored.
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(field_set_mask(f, "9999.99"), 0);
  // Draws the field at a place given in the call; it has not been placed in a form.
  ASSERT_EQ(form_draw_field_at(window, 2, 1, f), 0);
  EXPECT_EQ(text(5 + 2, 3 + 1, 13), "Code: 0000.00");
  field_destroy(f);

  // 1, 2 and a point give 0012 before it, and the cursor after it: the 5
  // lands in the first position after the point.
  Outcome r = edit("____.__", "9999.99", nullptr, 0, {'1', '2', '.', 13});
  EXPECT_EQ(r.value, "001200");
  r = edit("____.__", "9999.99", nullptr, 0, {'1', '2', '.', '5', 13}, &f);
  EXPECT_EQ(r.value, "001250");
  char formatted[16];
  // The result is one more than the seven characters of "0012.50", unlike field_get_value, which
  // returns 4 for a four-character value.
  EXPECT_EQ(field_get_formatted(f, formatted, sizeof formatted), 8);
  EXPECT_STREQ(formatted, "0012.50");
  EXPECT_EQ(text(5 + 2 + 3, 3 + 1, 7), "0012.50");  // the positions, drawn by the editor
  // A point as the first key: the whole segment is cleared.
  r = edit("____.__", "9999.99", "123456", 0, {'.', '7', 13});
  // The segment before the point goes from 1234 to 0000, while the digits after it stay: 7
  // overwrites the 5 of 56, giving 76.
  EXPECT_EQ(r.value, "000076");
}

// Without a mask the blank is a space. Deleting pulls the rest one place left and puts a blank at
// the end: in "abcd", two moves right and a backspace remove the b and give "acd ". Inserting
// pushes the rest right, and what passes the last position is lost.
TEST_F(FieldEditor, DeletingInsertingAndMoving) {
  struct Case {
    const char* name;
    const char* value;
    int entry_key;
    std::vector<int> keys;
    const char* expected;
    int nav;
  } cases[] = {
      {"backspace on the first position does nothing", "abcd", 0, {8, 13}, "abcd", NAV_NEXT},
      {"del on the last position puts the blank", "abcd", KEY_LEFT, {0x5300, 13}, "abc ", NAV_NEXT},
      {"backspace deletes before the cursor",
       "abcd",
       0,
       {KEY_RIGHT, KEY_RIGHT, 8, 13},
       "acd ",
       NAV_NEXT},
      {"del deletes at the cursor", "abcd", 0, {KEY_RIGHT, 0x5300, 13}, "acd ", NAV_NEXT},
      {"insert moves the rest right", "abc ", 0, {0x5200, 'x', 13}, "xabc", NAV_NEXT},
      {"insert drops the last character", "abcd", 0, {0x5200, 'x', 13}, "xabc", NAV_NEXT},
      {"overwrite replaces", "abcd", 0, {'x', 13}, "xbcd", NAV_NEXT},
      {"typing in the last position leaves", "abc ", KEY_LEFT, {'z'}, "abcz", NAV_NEXT},
      {"left in the first position leaves", "abcd", 0, {KEY_LEFT}, "abcd", NAV_PREVIOUS},
      {"right in the last position leaves", "abcd", 0, {KEY_END, KEY_RIGHT}, "abcd", NAV_NEXT},
      {"entering by left starts on the last position", "    ", KEY_LEFT, {'x'}, "   x", NAV_NEXT},
      {"entering by ctrl+left too", "    ", 0x7300, {'x'}, "   x", NAV_NEXT},
      {"home and end", "abcd", 0, {KEY_END, KEY_HOME, 'x', 13}, "xbcd", NAV_NEXT},
      {"ctrl+home clears", "abcd", 0, {KEY_RIGHT, 0x7700, 13}, "    ", NAV_NEXT},
      {"ctrl+end clears to the end", "abcd", 0, {KEY_RIGHT, 0x7500, 13}, "a   ", NAV_NEXT},
      {"up leaves to the previous field", "abcd", 0, {KEY_UP}, "abcd", NAV_PREVIOUS},
      {"down leaves to the next", "abcd", 0, {KEY_DOWN}, "abcd", NAV_NEXT},
      {"tab", "abcd", 0, {9}, "abcd", NAV_NEXT_WRAP},
      {"shift+tab", "abcd", 0, {0x0F00}, "abcd", NAV_PREVIOUS_WRAP},
      {"ctrl+pgup", "abcd", 0, {0x8400}, "abcd", NAV_FIRST},
      {"ctrl+pgdn", "abcd", 0, {0x7600}, "abcd", NAV_LAST},
      {"an unknown extended key is refused", "abcd", 0, {0x4400, 13}, "abcd", NAV_NEXT},
  };
  for (const Case& c : cases) {
    // The insert key 0x5200 switches a global that outlasts the field, so a row that turned it on
    // would make later rows insert instead of overwrite.
    field_insert_mode = 0;
    const Outcome r = edit("____", nullptr, c.value, c.entry_key, c.keys);
    EXPECT_EQ(r.value, c.expected) << c.name;
    EXPECT_EQ(r.nav, c.nav) << c.name;
    // The last key of a row is the one meant to end it; an earlier exit would report another key.
    EXPECT_EQ(r.key, c.keys.back()) << c.name;
  }
}

// Positions count from 0. In "ab  cd  " ctrl+right goes from 0 to 4, the c, and a second one to 6,
// the blank after the d. Ctrl+left from 7 goes to 4 and then to 0. With no further word,
// ctrl+right goes to position 7, where X fills the last place and leaves without Enter.
TEST_F(FieldEditor, WordMoves) {
  struct Case {
    const char* name;
    const char* value;
    std::vector<int> keys;
    const char* expected;
  } cases[] = {
      {"ctrl+right to the next word", "ab  cd  ", {0x7400, 'X', 13}, "ab  Xd  "},
      {"ctrl+right after the last word stops on its first blank",
       "ab  cd  ",
       {0x7400, 0x7400, 'X', 13},
       "ab  cdX "},
      {"ctrl+right from a blank to the end",
       "ab      ",
       {KEY_RIGHT, KEY_RIGHT, 0x7400, 'X'},
       "ab     X"},
      {"ctrl+left to the start of the word", "ab  cd  ", {KEY_END, 0x7300, 'X', 13}, "ab  Xd  "},
      {"ctrl+left twice", "ab  cd  ", {KEY_END, 0x7300, 0x7300, 'X', 13}, "Xb  cd  "},
  };
  for (const Case& c : cases) {
    const Outcome r = edit("________", nullptr, c.value, 0, c.keys);
    EXPECT_EQ(r.value, c.expected) << c.name;
  }
  // Already in the first position, ctrl+left leaves to the previous field, as plain left does.
  const Outcome r = edit("________", nullptr, "ab", 0, {0x7300});
  EXPECT_EQ(r.nav, NAV_PREVIOUS);
  // A literal of the template ends a word move.
  const Outcome lit = edit("___-___", nullptr, "abcdef", 0, {0x7400, 'X', 13});
  // The value holds no blank between c and d, yet the move stops at position 3, just after the
  // dash, so X replaces the d.
  EXPECT_EQ(lit.value, "abcXef");
}

// The b lands in the last position and the cursor stays there, so c overwrites it and Enter does
// the leaving. Without the hold, b would already end the editing with "ab".
TEST_F(FieldEditor, HoldAtEndKeepsTheCursorInTheLastPosition) {
  prepare = [](InputField* f) { field_set_hold_at_end(f, 1); };
  const Outcome r = edit("__", nullptr, nullptr, 0, {'a', 'b', 'c', 13});
  EXPECT_EQ(r.value, "ac");
  EXPECT_EQ(r.nav, NAV_NEXT);
  EXPECT_EQ(r.key, 13);
  // Setting 30 is the default of new fields.
  prepare = [](InputField*) {};
  // Must be set before edit creates the field, which takes the setting as its default; prepare is
  // empty here, so nothing else turns the hold on.
  winlib_set(SET_FIELD_STAY_AT_END, 1);
  EXPECT_EQ(edit("__", nullptr, nullptr, 0, {'a', 'b', 'c', 13}).value, "ac");
}

// With the cursor at the end, digits push the number left: 0000, 0001, 0012.
TEST_F(FieldEditor, RightToLeftEntryGrowsAndShrinksNumbersFromTheRight) {
  prepare = [](InputField* f) { field_set_cursor_start(f, CURSOR_AT_END, 0); };
  EXPECT_EQ(edit("____", "9999", nullptr, 0, {'1', '2', 13}).value, "0012");
  // Backspace takes the last digit and moves the rest right: 0123 becomes 0012.
  EXPECT_EQ(edit("____", "9999", nullptr, 0, {'1', '2', '3', 8, 13}).value, "0012");
  // Full: the first position holds a digit, and the next one is refused.
  EXPECT_EQ(edit("____", "9999", nullptr, 0, {'1', '2', '3', '4'}).value, "1234");
  // 2000h + '.': the cursor before the point, entering from the right.
  prepare = [](InputField* f) { field_set_cursor_start(f, CURSOR_BEFORE_CHAR, '.'); };
  // The number grows in the segment before the point, 0004 and then 0042, and the two positions
  // after it keep their zeros.
  EXPECT_EQ(edit("____.__", "9999.99", nullptr, 0, {'4', '2', 13}).value, "004200");
  // 3000h + k: k positions skipped.
  prepare = [](InputField* f) { field_set_cursor_start(f, CURSOR_SKIP, 2); };
  EXPECT_EQ(edit("____", nullptr, "abcd", 0, {'x', 13}).value, "abxd");
}

// Clearing happens when the first key is a character. A cursor move first cancels it, so after
// KEY_RIGHT the x just replaces the b.
TEST_F(FieldEditor, ClearOnFirstKeyAndExitKeys) {
  prepare = [](InputField* f) { field_set_clear_on_first_key(f, 1); };
  EXPECT_EQ(edit("____", nullptr, "abcd", 0, {'x', 13}).value, "x   ");
  EXPECT_EQ(edit("____", nullptr, "abcd", 0, {KEY_RIGHT, 'x', 13}).value, "axcd");
  prepare = [](InputField*) {};
  // The 0 ends the list.
  static const std::uint16_t exits[] = {0x4400, KEY_ESC, 0};
  ASSERT_EQ(form_set_exit_keys(exits), 0);
  const Outcome r = edit("____", nullptr, "abcd", 0, {'x', KEY_ESC});
  // An exit key ends the editing with NAV_EXIT but undoes nothing: the x typed before it stays in
  // the value.
  EXPECT_EQ(r.nav, NAV_EXIT);
  EXPECT_EQ(r.key, KEY_ESC);
  EXPECT_EQ(r.value, "xbcd");
  // A rebound key.
  ASSERT_EQ(form_set_key(CMD_ENTER, 'q'), 0);
  EXPECT_EQ(edit("____", nullptr, "abcd", 0, {13, 'q'}).nav, NAV_NEXT);
  EXPECT_EQ(form_set_key(0xF014, 1), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_UNKNOWN_COMMAND);
}

// The meaning of a filter's result depends on its mode. In mode 1 it judges typed characters: 2
// lets one in and 0 refuses it. In mode 0 it judges leaving: 0 lets the editor go and 4 keeps it
// in the field.
TEST_F(FieldEditor, FiltersCheckCharactersAndLeaving) {
  // Static, so that a lambda without captures can count in it; it therefore has to be set to 0 by
  // hand.
  static int calls;
  calls = 0;
  // Mode 1: only digits go through the filter.
  prepare = [](InputField* f) {
    field_set_filter(
        f, [](InputField*, int key) { return (key >= '0' && key <= '9') ? 2 : 0; }, 1);
  };
  EXPECT_EQ(edit("___", nullptr, nullptr, 0, {'a', '1', 'b', 13}).value, "1  ");
  // Mode 0: the first attempt to leave is refused.
  prepare = [](InputField* f) {
    field_set_filter(
        f, [](InputField*, int) { return ++calls == 1 ? 4 : 0; }, 0);
  };
  const Outcome r = edit("___", nullptr, nullptr, 0, {13, 'x', 13});
  EXPECT_EQ(r.value, "x  ");
  // One call for each Enter; the x typed between them did not reach the filter.
  EXPECT_EQ(calls, 2);
}

TEST_F(FieldEditor, TheHelpKeyCallsTheHookWithTheTopic) {
  static std::string topic;
  topic.clear();
  set_help_hook([](const char* t) { topic = t != nullptr ? t : "(none)"; });
  prepare = [](InputField* f) { field_set_help_topic(f, "NAME"); };
  // The help key neither ends the editing nor changes the value, so Enter has to follow.
  const Outcome r = edit("___", nullptr, "abc", 0, {HELP_KEY, 13});
  EXPECT_EQ(topic, "NAME");
  EXPECT_EQ(r.value, "abc");
}

// The mask refuses letters, so a and b each trigger the reaction that is switched on, while 1 goes
// in and the second position keeps its blank 0, giving "10".
TEST_F(FieldEditor, RefusedCharactersRingOrCallHelpAsSet) {
  static int helps;
  helps = 0;
  set_help_hook([](const char*) { ++helps; });
  winlib_set(SET_FIELD_HELP_ON_REFUSED, 1);
  prepare = [](InputField* f) { field_set_help_topic(f, "CODE"); };
  // Capturing starts before the first edit, so it covers both the help round and the bell round.
  testing::internal::CaptureStdout();
  EXPECT_EQ(edit("__", "99", nullptr, 0, {'a', 'b', '1', 13}).value, "10");
  EXPECT_EQ(helps, 2);
  EXPECT_EQ(front.bells(), 0u) << "no bell with setting 28 at 0";
  winlib_set(SET_FIELD_BELL, 1);
  winlib_set(SET_FIELD_HELP_ON_REFUSED, 0);
  EXPECT_EQ(edit("__", "99", nullptr, 0, {'a', '1', 'b', 13}).value, "10");
  // The front end's count runs through the whole test; it was 0 after the first round, so both
  // rings belong to the second.
  EXPECT_EQ(front.bells(), 2u) << "one bell for each refused character, through the console";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "never a raw byte on standard output";
  EXPECT_EQ(helps, 2) << "no help with setting 29 off";
}

TEST_F(FieldEditor, ACharacterTheCodePageCannotHoldRingsOnceAndChangesNothing) {
  // Rung whatever setting 28 says: the character would be lost without a sign.
  // The cursor stays on the first position, where the c then goes.
  EXPECT_EQ(edit("___", nullptr, "ab", 0, {PC_KEY_NO_GLYPH, PC_KEY_NO_GLYPH, 'c', 13}).value,
            "cb ");
  // One ring for each of the two keys without a glyph.
  EXPECT_EQ(front.bells(), 2u);
}

// Screen column 12 is the third position, so x replaces the c. The keys are part of the mouse
// script instead of the key queue, so that x arrives after the press has moved the cursor.
TEST_F(FieldEditor, APressOnTheFieldMovesTheCursor) {
  mouse_on();
  InputField* f = field_create("F: ", "____");
  ASSERT_NE(f, nullptr);
  field_set_value(f, "abcd");
  // Prompt at content (2, 1): positions at screen columns 10-13 on row 4.
  front.mouse_move_to_cell(12, 4)
      .idle(3)
      .mouse_press(0)
      .idle(3)
      .mouse_release(0)
      .idle(3)
      .key('x')
      .key(13);
  int key = 0;
  EXPECT_EQ(field_edit(window, 2, 1, f, &key), NAV_NEXT);
  char value[8];
  field_get_value(f, value, sizeof value);
  EXPECT_STREQ(value, "abxd");
  field_destroy(f);
}

}  // namespace

namespace {

// The prompt and positions cover content columns 40 to 49 on row 7. A view of 20 by 5 moves just
// far enough to show them: origin 30 gives columns 30 to 49, origin 3 gives rows 3 to 7. The case
// without following comes first because the loop does not put the origin back.
TEST_F(ControlsTest, WithViewFollowingTheViewMovesToShowTheWholeField) {
  Window* w = window_create(0, 0, 20, 5, 60, 10, nullptr, 0x07, 1, 1);
  ASSERT_NE(w, nullptr);
  InputField* f = field_create("Far: ", "_____");
  ASSERT_NE(f, nullptr);
  struct Case {
    int follow;
    int origin_x, origin_y;
  } cases[] = {{0, 0, 0}, {1, 30, 3}};
  winlib_set(SET_VIEW_FOLLOWS_CURSOR, 0);  // only the field's own following
  for (const Case& c : cases) {
    // This word switches the field's own following on and off.
    winlib_state.module_words[3] = static_cast<std::int16_t>(c.follow);
    key_queue_append(13);
    int key = 0;
    field_edit(w, 40, 7, f, &key);
    EXPECT_EQ(w->geometry->origin_x, c.origin_x) << c.follow;
    EXPECT_EQ(w->geometry->origin_y, c.origin_y) << c.follow;
  }
  winlib_state.module_words[3] = 0;
  field_destroy(f);
}

}  // namespace

namespace {

// The script samples the display while form_run is still waiting for keys: once in overwrite mode
// and once after the insert key. The second insert key switches the mode off again before Enter
// ends the run.
TEST_F(ControlsTest, InsertModeShowsAHalfHeightCursorWhileEditing) {
  Window* w = plain(0, 0, 40, 3);
  window_set_cursor_shape(w, 6, 7);
  InputField* f = field_create("X: ", "____");
  ASSERT_EQ(form_place_field(w, 0, 0, f), 0);
  PcDisplay overwrite{}, insert{};
  front.idle(2)
      .call([&] { overwrite = pc_display(); })
      .key(0x5200)
      .idle(2)
      .call([&] { insert = pc_display(); })
      .key(0x5200)
      .key(13);
  EXPECT_EQ(form_run(w, nullptr), 13);
  EXPECT_EQ(overwrite.cursor_start, 6);
  EXPECT_TRUE(overwrite.cursor_visible);
  // The prompt "X: " fills columns 0 to 2.
  EXPECT_EQ(overwrite.cursor_col, 3);
  EXPECT_EQ(insert.cursor_start, 3);
  EXPECT_EQ(insert.cursor_end, 7);
  EXPECT_EQ(w->geometry->cursor_start, 6);    // the window's own shape again
  EXPECT_FALSE(pc_display().cursor_visible);  // the run gave the cursor back
  EXPECT_EQ(field_insert_mode, 0);
}

}  // namespace

namespace {

// At namespace scope, so that the region's procedure, a lambda without captures, can count in it.
int region_calls = 0;

// A press in a child window of the form window goes to the child's regions
// and the editing goes on; a press that no region takes, there or in a window
// of another family, is put back and ends the editing with 5 (for another
// family only while setting 76 is on).
TEST_F(FieldEditor, APressInAChildWindowGoesToItsRegions) {
  struct Case {
    const char* name;
    bool child;         // the press lies in a child of the form window
    bool region;        // the pressed window has a region under the press
    int press_outside;  // setting 76
    int nav;            // what the editor returns
    int regions;        // calls of the region's procedure
    const char* value;  // the value afterwards
  } cases[] = {
      {"a region of the child takes it", true, true, 1, NAV_NEXT, 1, "x   "},
      {"no region of the child takes it", true, false, 1, NAV_PRESS_OUTSIDE, 0, "    "},
      {"the child's regions even with setting 76 off", true, true, 0, NAV_NEXT, 1, "x   "},
      {"another family with setting 76 on", false, true, 1, NAV_PRESS_OUTSIDE, 0, "    "},
      {"another family with setting 76 off", false, true, 0, NAV_NEXT, 0, "x   "},
  };
  for (const Case& c : cases) {
    // Gives each row a fresh library and form window; the fixture closes the window left from
    // before.
    SetUp();
    mouse_on();
    // Comes after SetUp, which resets the library.
    winlib_set(SET_PRESS_OUTSIDE_ENDS, c.press_outside);
    // The form window covers screen rows 3-10; the other window lies below.
    Window* other = plain(40, 14, 4, 2);
    ASSERT_NE(other, nullptr) << c.name;
    if (c.child) {
      // Attaching makes the other window a child of the form window; without it the two belong to
      // different families.
      ASSERT_EQ(window_attach(window, other, nullptr), 0) << c.name;
    }
    region_calls = 0;
    if (c.region) {
      // Covers the whole window of 4 by 2 cells, so the press at its cell (1, 1) hits it.
      ASSERT_EQ(region_add(
                    other, 0, 0, 3, 1, [](InputEvent*) { ++region_calls; }, MOUSE_LEFT_PRESS),
                0)
          << c.name;
    }
    InputField* f = field_create("F: ", "____");
    ASSERT_NE(f, nullptr) << c.name;
    // The pointer rests on the other window before the press.
    pc_mouse_move(41 * 8 + 4, 15 * 8 + 4);
    // Takes in the movement and then drops its events, so that the editor meets the press first.
    mouse_poll();
    mouse_flush();
    front.mouse_press(0).idle(3).mouse_release(0).idle(3).key('x').key(13);
    int key = 0;
    const int nav = field_edit(window, 2, 1, f, &key);
    EXPECT_EQ(nav, c.nav) << c.name;
    EXPECT_EQ(region_calls, c.regions) << c.name;
    char value[8];
    // When the editing went on, x and Enter were read and the value is "x   "; when the press
    // ended it, x was not typed and the field is still blank.
    field_get_value(f, value, sizeof value);
    EXPECT_STREQ(value, c.value) << c.name;
    if (nav == NAV_PRESS_OUTSIDE) {
      EXPECT_TRUE(is_mouse_press(key)) << c.name << ": the press ended the editing";
      InputEvent again;
      // Reading once more must give the same press, still tied to the window it hit, so that the
      // caller can act on it.
      EXPECT_TRUE(is_mouse_press(read_event(&again))) << c.name << ": the press was put back";
      EXPECT_EQ(again.window, other) << c.name;
    }
    field_destroy(f);
    // Drops keys that an early end left unread, before the next row.
    key_flush();
    TearDown();
  }
}

}  // namespace

namespace {

// Global because the hooks, filters and region procedures below have no captures and still must
// reach the field and the window.
InputField* edited = nullptr;
Window* edit_window = nullptr;

// A help hook that destroys the field, a filter that does, and a region of a
// child window that closes the form window: the editor leaves at once with
// the exit code and touches nothing that is gone.
TEST_F(FieldEditor, TheEditorLeavesWhenItsFieldOrWindowIsGone) {
  struct Case {
    const char* name;
    bool close_window;  // else the field is destroyed
    // Called once the field and window exist, since it attaches filters to the one and a child to
    // the other.
    std::function<void()> arrange;
  } cases[] = {
      {"the help hook destroys the field", false,
       [] {
         set_help_hook([](const char*) { field_destroy(edited); });
         key_queue_append(HELP_KEY);
       }},
      {"a filter of typed characters destroys the field", false,
       [] {
         // Mode 1, so the typed a destroys the field in the middle of handling that character; the
         // result 3 reaches an editor whose field is gone.
         field_set_filter(
             edited,
             [](InputField* f, int) {
               field_destroy(f);
               return 3;
             },
             1);
         key_queue_append('a');
       }},
      {"a filter of leaving destroys the field", false,
       [] {
         // Mode 0, so the field disappears while Enter is asking to leave it.
         field_set_filter(
             edited,
             [](InputField* f, int) {
               field_destroy(f);
               return 5;
             },
             0);
         key_queue_append(13);
       }},
      {"a region of a child window closes the form window", true,
       [] {
         Window* child = window_create(40, 14, 4, 2, 4, 2, nullptr, 0x1E, 1, 1);
         window_attach(edit_window, child, nullptr);
         // The press goes to the child's region, whose procedure closes the window that field_edit
         // is working in.
         region_add(
             child, 0, 0, 3, 1, [](InputEvent*) { window_close(edit_window); }, MOUSE_LEFT_PRESS);
         pc_mouse_move(41 * 8 + 4, 15 * 8 + 4);
         mouse_poll();
         mouse_flush();
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    mouse_on();
    edit_window = window;
    edited = field_create("F: ", "____");
    ASSERT_NE(edited, nullptr) << c.name;
    field_insert_mode = 1;  // a cursor shape of its own to give back
    c.arrange();
    // The other rows have their one key queued by arrange; this one needs a real press on the
    // child.
    if (c.close_window) front.mouse_press(0).idle(3).mouse_release(0).idle(3).key(13);
    int key = 0;
    EXPECT_EQ(field_edit(window, 2, 1, edited, &key), NAV_EXIT) << c.name;
    // Closing the window does not destroy the field, so exactly one of the two is still valid, and
    // in that row the field has to be destroyed below.
    EXPECT_EQ(field_is_valid(edited), c.close_window) << c.name;
    EXPECT_EQ(window_is_valid(window), !c.close_window) << c.name;
    if (c.close_window) field_destroy(edited);
    // The hook would otherwise stay set and act on a field that no longer exists.
    set_help_hook(nullptr);
    key_flush();
    TearDown();
  }
}

}  // namespace
