// Check boxes and radio buttons: drawing, clicks, activation, state
// variables, radio groups, properties and callbacks.
#include "tests/winlib/controls/controls_fixture.h"

namespace {

// The box tests use a 50 by 10 window with its content at screen cell (10, 5), again with sx and
// sy for the conversion. The static callback notes each code it receives and returns the result
// chosen by the test, so a test can see how often it was called and in which order.
class Boxes : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    window = plain(10, 5, 50, 10);
    ASSERT_NE(window, nullptr);
  }
  static constexpr int sx(int x) { return 10 + x; }
  static constexpr int sy(int y) { return 5 + y; }
  Window* window = nullptr;

  static std::vector<int> seen;
  static int result;
  static int callback(InputEvent* event) {
    seen.push_back(event->code);
    return result;
  }
};
std::vector<int> Boxes::seen;
int Boxes::result = 0;

// The mark "[ ]" takes 3 cells and the label 28, so the box is 31 wide; it has no shadow and is
// one row high. The box lies at column 1, which puts the B of the label at 1 + 3 + 2 = 6.
TEST_F(Boxes, TheDefaultCheckBoxDrawsItsMarkFirstAndAClickChecksIt) {
  // The box is given the address of this variable and writes to it on each change, so the variable
  // has to exist for as long as the box can be operated.
  std::int16_t state = 0;
  ControlItem* box = checkbox_add(window, " /~B  Run in DOS command mode", 1, 2, 0xD000, 0, &state);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->flags, 0x0121);
  EXPECT_EQ(box->width, 31);
  EXPECT_EQ(box->height, 1);
  EXPECT_EQ(text(sx(1), sy(2), 31), "[ ] /B  Run in DOS command mode");
  EXPECT_EQ(attr(sx(1), sy(2)), 112);  // brackets, setting 69
  EXPECT_EQ(attr(sx(2), sy(2)), 112);  // mark, setting 72
  EXPECT_EQ(attr(sx(6), sy(2)), 127);  // B: hot-key span, setting 70
  EXPECT_EQ(attr(sx(5), sy(2)), 112);
  EXPECT_EQ(attr(sx(7), sy(2)), 112);
  mouse_on();
  click_at(sx(10), sy(2));
  EXPECT_EQ(keys_until('z'), std::vector<int>{0xD000});
  EXPECT_EQ(text(sx(1), sy(2), 3), "[X]");
  EXPECT_EQ(box->checked, 1);
  EXPECT_EQ(state, 1);
  click_at(sx(2), sy(2));
  // Clearing the box posts the same key as checking it. A program tells the two apart by the state
  // variable or by checked.
  EXPECT_EQ(keys_until('z'), std::vector<int>{0xD000});
  EXPECT_EQ(text(sx(1), sy(2), 3), "[ ]");
  EXPECT_EQ(state, 0);
}

// The press alone only marks the box as pressed. The change and the key belong to a release over
// the box, so dragging off first leaves state at 0 and the key list empty.
TEST_F(Boxes, ReleasingOffTheBoxChangesNothing) {
  std::int16_t state = 0;
  ControlItem* box = checkbox_add(window, "~Bold", 1, 2, 'b', 0, &state);
  ASSERT_NE(box, nullptr);
  mouse_on();
  bool pressed = false;
  front.mouse_move_to_cell(sx(2), sy(2))
      .idle(3)
      .mouse_press(0)
      .idle(10)
      .call([&] { pressed = box->pressed == 1; })
      .mouse_move_to_cell(sx(30), sy(8))
      .idle(10)
      .mouse_release(0);
  EXPECT_TRUE(keys_until('z').empty());
  EXPECT_TRUE(pressed);
  EXPECT_EQ(box->pressed, 0);
  EXPECT_EQ(state, 0);
}

TEST_F(Boxes, TheStateVariableGivesTheStartingStateAndFollowsProperty9) {
  // A starting value of 1 makes the box begin checked. After that the box writes to the variable.
  std::int16_t state = 1;
  ControlItem* box = checkbox_add(window, "~Colour", 0, 0, 'c', CHECK_MARK_FIRST, &state);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->checked, 1);
  EXPECT_EQ(text(sx(0), sy(0), 9), "[X]Colour");
  // The result 1 is the earlier value. The new one goes to the variable as well, although no mouse
  // or key was involved.
  EXPECT_EQ(item_set_property(box, PROP_CHECKED, 0, 1), 1);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(text(sx(0), sy(0), 3), "[ ]");
  // Without the mark-first flag the mark follows the label.
  ControlItem* after = checkbox_add(window, "Tail", 0, 1, 't', 0x0001, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(text(sx(0), sy(1), 7), "Tail[ ]");
}

TEST_F(Boxes, PropertyOneIsTheKindAndSettingTheRowFails) {
  ControlItem* box = checkbox_add(window, "~Bold", 1, 2, 'b', 0, nullptr);
  ControlItem* radio = radio_add(window, "~One", 1, 3, 'o', 1, 0, nullptr);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(item_get_property(box, PROP_KIND), 2);
  EXPECT_EQ(item_get_property(radio, PROP_KIND), 3);
  // A check box belongs to no group and gives -1 here, while the radio button gives the group
  // number it was created with.
  EXPECT_EQ(item_get_property(box, PROP_STYLE_OR_GROUP), -1);
  EXPECT_EQ(item_get_property(radio, PROP_STYLE_OR_GROUP), 1);
  // For a box this property is the width of the mark: two brackets and the mark itself.
  EXPECT_EQ(item_get_property(box, PROP_STYLE_FOCUSED_OR_MARK), 3);
  winlib_state.last_error = 0;
  EXPECT_EQ(item_set_property(box, PROP_ROW, 5, 0), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_PROPERTY);
  EXPECT_EQ(box->row, 2);
  // Items are indexed from the newest, so the radio button, added last, comes first.
  EXPECT_EQ(item_by_index(window, 0), radio);
  EXPECT_EQ(item_by_index(window, 1), box);
}

TEST_F(Boxes, CheckingTheSecondRadioButtonOfAGroupClearsTheFirst) {
  // Each radio button has its own variable. Two groups start with one checked button each, so the
  // test can show that a change stays within its group.
  std::int16_t first = 1, second = 0, other = 1;
  ControlItem* a = radio_add(window, "~First", 0, 0, 'f', 1, 0, &first);
  ControlItem* b = radio_add(window, "~Second", 0, 1, 's', 1, 0, &second);
  ControlItem* c = radio_add(window, "~Other", 0, 2, 'o', 2, 0, &other);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(text(sx(0), sy(0), 3), "(\x07)");
  mouse_on();
  click_at(sx(4), sy(1));
  // Just the clicked button posts a key; the one that is cleared by it changes its variable and
  // its mark silently.
  EXPECT_EQ(keys_until('z'), std::vector<int>{'s'});
  EXPECT_EQ(b->checked, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(a->checked, 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(text(sx(0), sy(0), 3), "( )");
  EXPECT_EQ(c->checked, 1);  // another group
  EXPECT_EQ(other, 1);
  // Through property 9 the same.
  item_set_property(a, PROP_CHECKED, 1, 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  // A checked radio button stays checked when clicked again.
  click_at(sx(4), sy(0));
  // The click changes nothing but still posts the key.
  EXPECT_EQ(keys_until('z'), std::vector<int>{'f'});
  EXPECT_EQ(first, 1);
}

// Activation through PROP_PRESSED normally toggles the box and posts its key. With flags 0x0401
// the key is posted and the state stays as it was, and a disabled box does neither.
TEST_F(Boxes, ActivationTogglesUnlessPostOnlyAndDisabledBoxesIgnoreIt) {
  struct Case {
    const char* name;
    int flags;
    int disabled;
    std::vector<int> posted;
    int checked;
  } cases[] = {
      {"default", 0, 0, {'x'}, 1},
      {"post only", 0x0401, 0, {'x'}, 0},
      {"disabled", 0, 1, {}, 0},
  };
  for (const Case& c : cases) {
    std::int16_t state = 0;
    ControlItem* box = checkbox_add(window, "~X", 0, 4, 'x', c.flags, &state);
    ASSERT_NE(box, nullptr);
    box->disabled = static_cast<std::uint16_t>(c.disabled);
    item_set_property(box, PROP_PRESSED, 1, 0);
    EXPECT_EQ(keys_until('z'), c.posted) << c.name;
    EXPECT_EQ(box->checked, c.checked) << c.name;
    // The variable and the checked field must agree in each case, also where nothing changes.
    EXPECT_EQ(state, c.checked) << c.name;
    if (!c.disabled) {
      EXPECT_EQ(box->pressed, 0) << c.name;
    }
    // The next case puts its box on the same cells, so this one has to go first.
    ASSERT_EQ(item_delete(box), 0);
  }
}

// The callback is asked with the box's key before anything changes, and -1 stops both the change
// and the key. With another result the box changes and the callback is called a second time with
// code 0xFFFF. The refused activation therefore leaves one entry in seen, the accepted one two.
TEST_F(Boxes, TheCallbackCanRefuseAndHearsTheChangeAfterwards) {
  std::int16_t state = 0;
  ControlItem* box = checkbox_add(window, "~Y", 0, 0, 'y', 0, &state);
  ASSERT_NE(box, nullptr);
  item_set_callback(box, callback);
  seen.clear();
  result = -1;
  item_set_property(box, PROP_PRESSED, 1, 0);
  EXPECT_TRUE(keys_until('z').empty());
  EXPECT_EQ(state, 0);
  EXPECT_EQ(seen, std::vector<int>{'y'});
  // The first round's entry is removed, so the list compared below holds the second activation
  // only.
  seen.clear();
  result = 0;
  item_set_property(box, PROP_PRESSED, 1, 0);
  EXPECT_EQ(keys_until('z'), std::vector<int>{'y'});
  EXPECT_EQ(state, 1);
  EXPECT_EQ(seen, (std::vector<int>{'y', 0xFFFF}));
}

TEST_F(Boxes, FocusAndDisabledAttributesAndANarrowMark) {
  ControlItem* box = checkbox_add(window, "~Bold", 0, 0, 'b', 0, nullptr);
  ASSERT_NE(box, nullptr);
  item_set_property(box, PROP_FOCUSED, 1, 1);
  EXPECT_EQ(attr(sx(4), sy(0)), 127);  // label focused, setting 71
  EXPECT_EQ(attr(sx(1), sy(0)), 127);  // mark focused, setting 71
  item_set_property(box, PROP_DISABLED, 1, 1);
  // The box is still focused, but the disabled attribute takes precedence over all 7 cells, 3 of
  // the mark and 4 of the label.
  for (int x = 0; x < 7; ++x) EXPECT_EQ(attr(sx(x), sy(0)), 120) << x;
  // Without brackets the mark is one cell; the rest shows the background.
  item_set_property(box, PROP_GLYPH_FIRST + GLYPH_LEFT_BRACKET, 0, 0);
  // A glyph of 0 removes a bracket. Only this second call asks for a redraw, so both changes
  // appear together.
  item_set_property(box, PROP_GLYPH_FIRST + GLYPH_RIGHT_BRACKET, 0, 1);
  EXPECT_EQ(item_get_property(box, PROP_STYLE_FOCUSED_OR_MARK), 1);
  // The label keeps its place at column 3 although the mark has shrunk to one cell. The two cells
  // between them show the window's attribute 0x1E.
  EXPECT_EQ(text(sx(0), sy(0), 7), "   Bold");
  EXPECT_EQ(attr(sx(1), sy(0)), 0x1E);
  EXPECT_EQ(attr(sx(2), sy(0)), 0x1E);
}

TEST_F(Boxes, AClosedWindowTakesItsItemsAlong) {
  ControlItem* box = checkbox_add(window, "~Bold", 0, 0, 'b', 0, nullptr);
  ASSERT_NE(box, nullptr);
  // Taken after the box was added, so the comparison below shows that closing the window gives
  // near memory back.
  const std::size_t before = pc_near_in_use();
  ASSERT_EQ(window_close(window), 0);
  EXPECT_LT(pc_near_in_use(), before);
  // The test never deletes the box itself; closing the window did, and the old pointer is now
  // refused as no item.
  EXPECT_EQ(item_get_property(box, PROP_KIND), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_ITEM);
}

}  // namespace

namespace {

struct Restart {};
int throwing_calls = 0;
int throwing_callback(InputEvent*) {
  ++throwing_calls;
  throw Restart{};
}

// The program's restart points are exceptions: a callback that leaves by
// one is no longer taken for running, so the next activation calls it again.
TEST_F(Boxes, ACallbackLeavingByAnExceptionIsCalledAgainNextTime) {
  ControlItem* box = checkbox_add(window, "~Y", 0, 0, 'y', 0, nullptr);
  ASSERT_NE(box, nullptr);
  item_set_callback(box, throwing_callback);
  throwing_calls = 0;
  EXPECT_THROW(item_set_property(box, PROP_PRESSED, 1, 0), Restart);
  // The exception passed through the library, which must have cleared its note of the running item
  // on the way out.
  EXPECT_EQ(item_in_callback(), nullptr);
  // The exception leaves the activation midway, so the test puts the field back itself before it
  // activates the box again.
  box->pressed = 0;
  EXPECT_THROW(item_set_property(box, PROP_PRESSED, 1, 0), Restart);
  EXPECT_EQ(throwing_calls, 2);
}

}  // namespace

namespace {

// The callback is a plain function that gets only the event, so the window to close is passed in a
// global.
Window* closing_window = nullptr;
int close_the_window(InputEvent*) {
  window_close(closing_window);
  return 'o';  // what a button posts; a box posts its key for any result but -1
}

// A callback may close the item's window, as the OK button of a dialog
// does: the key is still posted, and nothing of the item is touched after.
TEST_F(ControlsTest, ACallbackThatClosesTheWindowStillPostsTheKey) {
  struct Case {
    const char* name;
    int kind;
    bool click;  // by the mouse, else through property 7
  } cases[] = {
      {"button activated", ITEM_BUTTON, false},      {"button clicked", ITEM_BUTTON, true},
      {"check box activated", ITEM_CHECKBOX, false}, {"check box clicked", ITEM_CHECKBOX, true},
      {"radio button activated", ITEM_RADIO, false},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh library state, so the fixture is set up and torn down by hand. The
    // test framework also calls SetUp before the body and TearDown after it, so both must bear
    // being called twice in a row.
    SetUp();
    closing_window = plain(10, 5, 30, 5);
    plain(0, 20, 5, 2);  // the library stays up when the dialog goes
    ControlItem* item = c.kind == ITEM_BUTTON ? button_add(closing_window, "~OK", 1, 1, 'o', 0)
                        : c.kind == ITEM_CHECKBOX
                            ? checkbox_add(closing_window, "~OK", 1, 1, 'o', 0, nullptr)
                            : radio_add(closing_window, "~OK", 1, 1, 'o', 1, 0, nullptr);
    ASSERT_NE(item, nullptr) << c.name;
    item_set_callback(item, close_the_window);
    if (c.click) {
      mouse_on();
      // The item starts at screen cell (11, 6). Column 12 is its second cell: the K of the button
      // or the mark inside the brackets of the box.
      click_at(12, 6);
      EXPECT_EQ(keys_until('z'), std::vector<int>{'o'}) << c.name;
    } else {
      // The redraw flag is set, although the item is gone when the callback returns. The library
      // has to notice this and leave the drawing out.
      item_set_property(item, PROP_PRESSED, 1, 1);
      EXPECT_EQ(keys_until('z'), std::vector<int>{'o'}) << c.name;
    }
    EXPECT_FALSE(window_is_valid(closing_window)) << c.name;
    TearDown();
  }
}

}  // namespace
