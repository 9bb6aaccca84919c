// Push buttons: the default button's face and shadow, the hot-key span,
// pressing, dragging off and releasing, callbacks, activation, properties
// and the errors of the item operations.
#include "tests/winlib/controls/controls_fixture.h"

namespace {

// The button tests share a 40 by 10 window whose content starts at screen cell (10, 5). Tests
// place buttons in content cells, and sx and sy turn these into the screen cells that the reading
// helpers and the mouse use, so the offsets there must match the window opened in SetUp.
class Buttons : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    window = plain(10, 5, 40, 10);
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // window without a null check.
    ASSERT_NE(window, nullptr);
  }
  // Screen cell of content cell (x, y).
  static constexpr int sx(int x) { return 10 + x; }
  static constexpr int sy(int y) { return 5 + y; }

  Window* window = nullptr;
  // The callback is a plain function without captures, so its result and its record are static.
  // They keep their values from one test or case to the next, so a test that uses them sets the
  // result and clears the record first.
  static int callback_result;
  static std::vector<int> callback_codes;
  static int callback(InputEvent* event) {
    callback_codes.push_back(event->code);
    return callback_result;
  }
};
int Buttons::callback_result = 0;
std::vector<int> Buttons::callback_codes;

// Flags of 0 select the default look, which is read back as 0x0221. The label without its markers
// is 9 characters, and the shadow adds one column and one row: 9 + 1 = 10 wide, 1 + 1 = 2 high.
TEST_F(Buttons, TheDefaultHelpButtonIsTenByTwoWithItsShadowAndHotKey) {
  ControlItem* b = button_add(window, " ~F1~=Help ", 2, 1, HELP_KEY, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 10);
  EXPECT_EQ(b->height, 2);
  EXPECT_EQ(b->flags, 0x0221);
  EXPECT_STREQ(item_label(b), " F1=Help ");
  EXPECT_EQ(text(sx(2), sy(1), 9), " F1=Help ");
  for (int x = 0; x < 9; ++x) {
    // The markers enclose F1, which stands at columns 1 and 2 of the displayed label because
    // column 0 is the leading space.
    const bool hot = x == 1 || x == 2;
    EXPECT_EQ(attr(sx(2 + x), sy(1)), hot ? 15 : 7) << "face column " << x;
  }
  EXPECT_EQ(ch(sx(11), sy(1)), 220);
  EXPECT_EQ(attr(sx(11), sy(1)), 120);
  EXPECT_EQ(ch(sx(2), sy(2)), ' ');  // the background under the first column
  EXPECT_EQ(attr(sx(2), sy(2)), 0x1E);
  // The bottom shadow starts one column in, so it covers columns 1 to 9 of the item and leaves
  // column 0 to the window background.
  for (int x = 1; x < 10; ++x) {
    EXPECT_EQ(ch(sx(2 + x), sy(2)), 223) << "bottom column " << x;
  }
}

// The span counts characters of the displayed text, not of the label, and its end is exclusive. In
// "x~~y~z~" the double marker shows as one character, so z stands at 3 and the span is 3 to 4. A
// single marker that is never closed covers just the next character: "~Open" gives 0 to 1.
TEST_F(Buttons, LabelsOfTwoMarkersInARowShowOneMarkerAndHaveNoSpan) {
  struct Case {
    const char* label;
    const char* display;
    int start, end;
  } cases[] = {
      {"A~~B", "A~B", 0, 0},
      {" ~F1~=Help ", " F1=Help ", 1, 3},
      {" /~B  Run in DOS command mode", " /B  Run in DOS command mode", 2, 3},
      {"~Open", "Open", 0, 1},
      {"Plain", "Plain", 0, 0},
      {"x~~y~z~", "x~yz", 3, 4},
  };
  for (const Case& c : cases) {
    char display[64];
    // Starting at -1 shows that label_display writes both ends even for a label without a span,
    // where it has to store 0 and 0.
    int start = -1, end = -1;
    const int length = label_display(c.label, -1, display, sizeof display, &start, &end);
    EXPECT_STREQ(display, c.display) << c.label;
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.display))) << c.label;
    EXPECT_EQ(start, c.start) << c.label;
    EXPECT_EQ(end, c.end) << c.label;
  }
  ControlItem* b = button_add(window, "A~~B", 0, 0, 'a', 0);
  ASSERT_NE(b, nullptr);
  // Three displayed characters and the shadow column.
  EXPECT_EQ(b->width, 4);
  // An empty span is recognised by equal ends, so the test compares the two properties with each
  // other.
  EXPECT_EQ(item_get_property(b, PROP_HOTKEY_START), item_get_property(b, PROP_HOTKEY_END));
  EXPECT_EQ(text(sx(0), sy(0), 3), "A~B");
}

TEST_F(Buttons, APressMovesTheFaceRightDraggingOffRestoresItAndAReleaseOffPostsNothing) {
  ControlItem* b = button_add(window, " ~F1~=Help ", 2, 1, HELP_KEY, 0);
  ASSERT_NE(b, nullptr);
  mouse_on();
  // The button is up again when the script has ended, so the states in between are recorded by
  // calls inside the script and checked afterwards.
  bool pressed_face = false, restored_face = false;
  // The script presses on the label, looks at the pressed face, drags to a cell well outside the
  // button, looks again while the mouse button is still held, and only then releases.
  front.mouse_move_to_cell(sx(4), sy(1))
      .idle(3)
      .mouse_press(0)
      .idle(10)
      .call([&] {
        // Face one column right, over the shadow; the first column and the
        // bottom row show the background.
        pressed_face = b->pressed == 1 && text(sx(3), sy(1), 9) == " F1=Help " &&
                       ch(sx(2), sy(1)) == ' ' && attr(sx(2), sy(1)) == 0x1E &&
                       ch(sx(11), sy(2)) == ' ' && attr(sx(4), sy(1)) == 15;
      })
      .mouse_move_to_cell(sx(20), sy(6))
      .idle(10)
      .call([&] {
        restored_face = b->pressed == 0 && text(sx(2), sy(1), 9) == " F1=Help " &&
                        ch(sx(11), sy(1)) == 220 && ch(sx(5), sy(2)) == 223;
      })
      .mouse_release(0);
  // The returned list leaves out the closing 'z', so an empty list means that the button posted
  // nothing.
  const std::vector<int> keys = keys_until('z');
  EXPECT_TRUE(pressed_face) << front.screen_text();
  EXPECT_TRUE(restored_face) << front.screen_text();
  EXPECT_TRUE(keys.empty()) << hex(keys.empty() ? 0 : keys[0]);
  EXPECT_EQ(b->pressed, 0);
}

TEST_F(Buttons, AClickOnTheButtonPostsItsKeyAndThePointerFollowsTheFace) {
  ControlItem* b = button_add(window, " ~F1~=Help ", 2, 1, HELP_KEY, 0);
  ASSERT_NE(b, nullptr);
  mouse_on();
  // The pointer has to be sampled during the press, when the face is shifted. The mouse x position
  // is divided by 8 to get a screen column.
  int pointer_while_pressed = -1;
  front.mouse_move_to_cell(sx(4), sy(1))
      .idle(3)
      .mouse_press(0)
      .idle(10)
      .call([&] { pointer_while_pressed = pc_mouse_state().x / 8; })
      .mouse_release(0);
  EXPECT_EQ(keys_until('z'), std::vector<int>{HELP_KEY});
  // The press happened at content column 4. The face moves one column right and takes the pointer
  // along, so it is found at column 5, still over the same character of the label.
  EXPECT_EQ(pointer_while_pressed, sx(5));
  EXPECT_EQ(b->pressed, 0);
  EXPECT_EQ(ch(sx(11), sy(1)), 220);  // drawn up again
}

TEST_F(Buttons, ACallbackDecidesWhatAClickPosts) {
  struct Case {
    const char* name;
    int result;
    std::vector<int> posted;
  } cases[] = {
      {"-1 cancels", -1, {}},
      {"another key is posted", 'q', {'q'}},
  };
  // Each case adds a new button at the same place and deletes it at the end, so that a click in
  // the next case meets one button only.
  for (const Case& c : cases) {
    ControlItem* b = button_add(window, " ~O~K ", 2, 1, 'o', 0);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(item_set_callback(b, callback), 0);
    callback_result = c.result;
    callback_codes.clear();
    mouse_on();
    click_at(sx(3), sy(1));
    EXPECT_EQ(keys_until('z'), c.posted) << c.name;
    // The callback receives the button's own key in event->code, even in the case where its result
    // 'q' replaces that key.
    EXPECT_EQ(callback_codes, std::vector<int>{'o'}) << c.name;
    item_delete(b);
  }
}

// Both ways of operating the button are tried before the keys are read, so one empty list covers
// the click and the activation through PROP_PRESSED.
TEST_F(Buttons, ADisabledButtonIgnoresClicksAndActivation) {
  ControlItem* b = button_add(window, " ~O~K ", 2, 1, 'o', 0);
  ASSERT_NE(b, nullptr);
  // item_set_property returns the value the property had before, here 0. The last argument asks
  // for a redraw, without which the attribute check below would see the old face.
  EXPECT_EQ(item_set_property(b, PROP_DISABLED, 1, 1), 0);
  EXPECT_EQ(attr(sx(3), sy(1)), 120);  // setting 74
  mouse_on();
  click_at(sx(3), sy(1));
  item_set_property(b, PROP_PRESSED, 1, 0);
  EXPECT_TRUE(keys_until('z').empty());
}

// Setting PROP_PRESSED runs the whole activation inside the call: on return the button is up again
// and its key waits to be read. The result 0 is the earlier value of the property, not a status.
TEST_F(Buttons, SettingPressedActivatesTheButtonOnce) {
  ControlItem* b = button_add(window, " ~O~K ", 2, 1, 'o', 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(item_set_property(b, PROP_PRESSED, 1, 1), 0);
  EXPECT_EQ(b->pressed, 0);
  EXPECT_EQ(keys_until('z'), std::vector<int>{'o'});
}

TEST_F(Buttons, FocusDrawsTheFocusedAttributeAndProperty23RecoloursTheHotKey) {
  ControlItem* b = button_add(window, " ~F1~=Help ", 2, 1, HELP_KEY, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(item_set_property(b, PROP_FOCUSED, 1, 1), 0);
  EXPECT_EQ(attr(sx(2), sy(1)), 15);
  EXPECT_EQ(attr(sx(6), sy(1)), 15);
  // The old hot-key attribute, 15, is returned. Only F and 1, at content columns 3 and 4, change
  // to 0x4E; the '=' at column 5 keeps the focused attribute.
  EXPECT_EQ(item_set_property(b, PROP_ATTR_FIRST + BATTR_HOTKEY, 0x4E, 1), 15);
  EXPECT_EQ(attr(sx(3), sy(1)), 0x4E);
  EXPECT_EQ(attr(sx(4), sy(1)), 0x4E);
  EXPECT_EQ(attr(sx(5), sy(1)), 15);
  EXPECT_EQ(item_get_property(b, 23), 0x4E);
}

// The expected values follow from the label: " OK " is 4 characters plus a shadow column, which
// gives width 5, and the O at display column 1 gives the span 1 to 2.
TEST_F(Buttons, PropertiesAndErrors) {
  ControlItem* b = button_add(window, " ~O~K ", 2, 1, 'o', 0);
  ASSERT_NE(b, nullptr);
  struct Case {
    int property, value;
  } gets[] = {{PROP_KIND, 1},
              {PROP_COLUMN, 2},
              {PROP_ROW, 1},
              {PROP_WIDTH, 5},
              {PROP_HEIGHT, 2},
              {PROP_KEY, 'o'},
              {PROP_GLYPH_FIRST, 220},
              {PROP_GLYPH_FIRST + 1, 219},
              {PROP_GLYPH_FIRST + 2, 223},
              {PROP_FLAGS, 0x221},
              {PROP_HOTKEY_START, 1},
              {PROP_HOTKEY_END, 2},
              {26, 0x1E}};
  for (const Case& c : gets) EXPECT_EQ(item_get_property(b, c.property), c.value) << c.property;
  // The error is cleared before a failing call, so that a code left by an earlier failure cannot
  // satisfy the check.
  winlib_state.last_error = 0;
  EXPECT_EQ(item_get_property(b, 0), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_PROPERTY);
  EXPECT_EQ(item_get_property(b, 43), -1);
  winlib_state.last_error = 0;
  // The row can be read as a property but not set; the refused call leaves it at 1. Moving an item
  // goes through item_move, which also checks that it fits.
  EXPECT_EQ(item_set_property(b, PROP_ROW, 3, 0), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_PROPERTY);
  EXPECT_EQ(winlib_state.error_operation, OP_ITEM_SET_PROPERTY);
  EXPECT_EQ(item_get_property(b, PROP_ROW), 1);
  EXPECT_EQ(item_set_property(b, PROP_SPARE_2, 77, 0), 0);
  EXPECT_EQ(item_get_property(b, PROP_SPARE_2), 77);

  // Item operations after a delete: 58.
  ASSERT_EQ(item_delete(b), 0);
  // Deleting a null item succeeds and does nothing, unlike deleting an item a second time, which
  // fails below.
  EXPECT_EQ(item_delete(nullptr), 0);
  winlib_state.last_error = 0;
  // The old pointer value is passed on after the delete. The library has to recognise that it no
  // longer names an item and report this through the result and last_error.
  EXPECT_EQ(item_get_property(b, PROP_KIND), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_ITEM);
  EXPECT_EQ(item_label(b), nullptr);
  EXPECT_EQ(item_redraw(b), -1);
  EXPECT_EQ(item_move(b, 0, 0), -1);
  EXPECT_EQ(winlib_state.error_operation, OP_ITEM_MOVE);
  EXPECT_EQ(item_delete(b), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_ITEM);
}

TEST_F(Buttons, CreationFailures) {
  winlib_state.last_error = 0;
  EXPECT_EQ(button_add(nullptr, "x", 0, 0, 'x', 0), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
  EXPECT_EQ(winlib_state.error_operation, OP_BUTTON_ADD);
  // 10 wide with its shadow: column 31 is the last that fits in 40.
  EXPECT_NE(button_add(window, " ~F1~=Help ", 30, 0, 'a', 0), nullptr);
  EXPECT_EQ(button_add(window, " ~F1~=Help ", 31, 0, 'a', 0), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_ITEM_FIT);
  EXPECT_EQ(button_add(window, "x", 0, 9, 'a', 0), nullptr);  // two rows from row 9
  // A negative column is refused too, here with flags that give a button without a shadow.
  EXPECT_EQ(button_add(window, "x", -1, 0, 'a', 0x0011), nullptr);
  // The budget is lowered to exactly what is in use, so the next allocation from near memory
  // fails. It must be raised again afterwards, or later allocations would fail as well.
  pc_set_near_budget(pc_near_in_use());
  winlib_state.last_error = 0;
  EXPECT_EQ(button_add(window, "x", 0, 0, 'a', 0), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_NEAR_MEMORY);
  pc_set_near_budget(SIZE_MAX);
  // The refused calls must leave no half-made item in the window's list; the one at index 0 is the
  // button added at column 30.
  EXPECT_EQ(item_by_index(window, 1), nullptr);  // only the first button is there
  EXPECT_NE(item_by_index(window, 0), nullptr);
  EXPECT_EQ(item_by_index(nullptr, 0), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
}

TEST_F(Buttons, FramesAlignmentAndWidth) {
  // A framed button without a shadow: the label one cell in, box around it.
  ControlItem* b = button_add(window, "Go", 5, 3, 'g', 0x0411);
  ASSERT_NE(b, nullptr);
  // The column and row passed in are those of the label. The frame lies outside it, so the item
  // starts one cell up and left, at (4, 2), and measures 2 + 2 by 1 + 2.
  EXPECT_EQ(b->column, 4);
  EXPECT_EQ(b->row, 2);
  EXPECT_EQ(b->width, 4);
  EXPECT_EQ(b->height, 3);
  EXPECT_EQ(ch(sx(4), sy(2)), 218);
  EXPECT_EQ(text(sx(5), sy(3), 2), "Go");
  // A wider text area, left and right alignment.
  ControlItem* w = button_add(window, "ab", 20, 0, 'w', 0x0011);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(button_set_width(w, 6, ALIGN_END), 0);
  EXPECT_EQ(w->width, 6);
  EXPECT_EQ(text(sx(20), sy(0), 6), "    ab");
  // A width of 0 or -1 keeps the present 6 columns and changes the alignment only. With alignment
  // 0, as in the last call, the label is centred with two blanks on each side.
  ASSERT_EQ(button_set_width(w, 0, ALIGN_START), 0);
  EXPECT_EQ(text(sx(20), sy(0), 6), "ab    ");
  ASSERT_EQ(button_set_width(w, -1, 0), 0);
  EXPECT_EQ(text(sx(20), sy(0), 6), "  ab  ");
  // Two lines, the hot key on the second.
  ControlItem* two = button_add(window, "One\n~Two~s", 20, 4, 't', 0x0011);
  ASSERT_NE(two, nullptr);
  // The width is that of the widest line after its markers are removed, "Twos" with 4, and the
  // shorter "One" is padded to it. Lines count from 0, so hotkey_line is 1.
  EXPECT_EQ(two->width, 4);
  EXPECT_EQ(two->height, 2);
  EXPECT_EQ(two->hotkey_line, 1);
  EXPECT_EQ(text(sx(20), sy(4), 4), "One ");
  EXPECT_EQ(text(sx(20), sy(5), 4), "Twos");
  EXPECT_EQ(attr(sx(20), sy(5)), 15);
  // The span ends before the s, so that letter has the plain face attribute.
  EXPECT_EQ(attr(sx(23), sy(5)), 7);
}

TEST_F(Buttons, MoveAndDeleteEraseTheButtonAndItsRegions) {
  ControlItem* b = button_add(window, " ~O~K ", 2, 1, 'o', 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(item_move(b, 10, 4), 0);
  EXPECT_EQ(text(sx(2), sy(1), 5), "     ");
  EXPECT_EQ(text(sx(10), sy(4), 4), " OK ");
  // The button is clicked at its old place and then at its new one. A single 'o' shows that the
  // mouse region moved along and none stayed behind.
  mouse_on();
  click_at(sx(3), sy(1));
  click_at(sx(11), sy(4));
  EXPECT_EQ(keys_until('z'), std::vector<int>{'o'});
  // Column 39 plus the width of 5 passes the 40 columns of the window, so the move is refused.
  EXPECT_EQ(item_move(b, 39, 0), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_ITEM_FIT);
  ASSERT_EQ(item_delete(b), 0);
  EXPECT_EQ(text(sx(10), sy(4), 5), "     ");
  EXPECT_EQ(window->regions, nullptr);
}

}  // namespace

namespace {

ControlItem* seen_item = nullptr;
int seen_index = -1;
// Stores what a callback can learn about its item: the item itself from item_in_callback and its
// index in the window from region_value.
int remember_item(InputEvent* event) {
  seen_item = item_in_callback();
  seen_index = event->region_value;
  return 0;
}

TEST_F(ControlsTest, ACallbackFindsItsItem) {
  Window* w = plain(0, 0, 30, 5);
  ControlItem* first = button_add(w, "~One", 0, 0, '1', 0);
  ControlItem* second = button_add(w, "~Two", 10, 0, '2', 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  item_set_callback(first, remember_item);
  // The callback runs before this call returns, so the stored values can be checked at once.
  item_set_property(first, PROP_PRESSED, 1, 0);
  EXPECT_EQ(seen_item, first);
  EXPECT_EQ(seen_index, 1);  // the newest item is 0
  EXPECT_EQ(item_by_index(w, seen_index), first);
  // item_in_callback names an item only while a callback runs; afterwards it is null again.
  EXPECT_EQ(item_in_callback(), nullptr);
}

}  // namespace

namespace {

// A non-zero answer to MSG_DELETE keeps the item alive. The other messages go on to
// button_handler, so the item still behaves as a button.
int refusing_handler(ControlItem* item, int message, InputEvent* event) {
  if (message == MSG_DELETE) return 1;
  return button_handler(item, message, event);
}
int draws = 0;
// Counts the calls and paints nothing, so each redraw request can be counted.
void counting_draw(ControlItem*) {
  ++draws;
}

TEST_F(ControlsTest, HandlersCanRefuseADeleteAndDrawProceduresReplaceTheDrawing) {
  Window* w = plain(0, 0, 30, 5);
  ControlItem* b = button_add(w, "~Keep", 0, 0, 'k', 0);
  ASSERT_NE(b, nullptr);
  winlib_state.last_error = 0;
  EXPECT_EQ(item_set_handler(b, nullptr), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NULL_PROCEDURE);
  EXPECT_EQ(item_set_draw(b, nullptr), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NULL_PROCEDURE);
  ASSERT_EQ(item_set_handler(b, refusing_handler), 0);
  EXPECT_EQ(item_delete(b), -1);
  EXPECT_EQ(item_by_index(w, 0), b);
  ASSERT_EQ(item_set_draw(b, counting_draw), 0);
  draws = 0;
  EXPECT_EQ(item_redraw(b), 0);
  EXPECT_EQ(item_set_property(b, PROP_FOCUSED, 1, 1), 0);
  // One draw comes from item_redraw and one from setting the focus with the redraw flag.
  EXPECT_EQ(draws, 2);
  // An unknown property with the redraw flag: drawn, then 59.
  EXPECT_EQ(item_set_property(b, 50, 1, 1), -1);
  EXPECT_EQ(draws, 3);
  EXPECT_EQ(winlib_state.last_error, ERR_PROPERTY);
}

}  // namespace

namespace {

// The label is asked for at column 5 and the shadow takes the column before it, so the item starts
// at 4 and is 2 + 1 wide. The bottom shadow covers columns 4 and 5 and leaves the last one free.
TEST_F(ControlsTest, AShadowOnTheLeftMirrorsTheFaceAndThePress) {
  Window* w = plain(0, 0, 30, 5);
  ControlItem* b = button_add(w, "OK", 5, 1, 'o', 0x0111);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->column, 4);
  EXPECT_EQ(b->width, 3);
  EXPECT_EQ(b->height, 2);
  EXPECT_EQ(ch(4, 1), 220);
  EXPECT_EQ(text(5, 1, 2), "OK");
  EXPECT_EQ(ch(4, 2), 223);
  EXPECT_EQ(ch(5, 2), 223);
  EXPECT_EQ(ch(6, 2), ' ');
  // The field is set directly because PROP_PRESSED would activate the button and release it again
  // before its pressed face could be read.
  b->pressed = 1;
  item_redraw(b);
  // The face has moved one column left, over the shadow, and the column it left shows the
  // background.
  EXPECT_EQ(text(4, 1, 3), "OK ");
  EXPECT_EQ(text(4, 2, 3), "   ");
}

}  // namespace

namespace {

TEST_F(ControlsTest, ALongLabelIsKeptWhole) {
  // The window shows 40 columns of a content 320 wide, which leaves room for the whole button.
  Window* w = window_create(0, 0, 40, 3, 320, 3, nullptr, 0x1E, 1, 1);
  ASSERT_NE(w, nullptr);
  // The displayed label has 150 + 1 + 149 = 300 characters before the Z, so the span is 300 to 301
  // and the width, without a shadow, is 301.
  const std::string label = std::string(150, 'a') + "~~" + std::string(149, 'b') + "~Z~";
  ControlItem* b = button_add(w, label.c_str(), 0, 0, 'z', 0x0011);
  ASSERT_NE(b, nullptr);
  const std::string display = std::string(150, 'a') + "~" + std::string(149, 'b') + "Z";
  EXPECT_EQ(item_label(b), display);
  EXPECT_EQ(b->width, 301);
  EXPECT_EQ(b->hotkey_start, 300);
  EXPECT_EQ(b->hotkey_end, 301);
  // Column 300 lies outside the visible part, so the cell is read from the window's content
  // memory. The low byte of a cell is its character.
  EXPECT_EQ(pc_peek16(cell_address(w->content, 300, 0, w->geometry->content_w)) & 0xFF, 'Z');
}

}  // namespace
