// Forms: running a form from field to field, the wrap setting, protected
// fields, enter and leave procedures, values, the mouse in and outside the
// form, check boxes in a form, colour schemes and the errors.
#include "tests/winlib/controls/controls_fixture.h"

namespace {

class Forms : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    window = plain(5, 3, 50, 10);
    ASSERT_NE(window, nullptr);
    visits.clear();
  }
  InputField* add(const char* prompt, const char* templ, int row) {
    InputField* f = field_create(prompt, templ);
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(form_place_field(window, 1, row, f), 0);
    return f;
  }
  // Runs the form with the keys queued; the ending key.
  int run(InputField* start, const std::vector<int>& keys) {
    for (int k : keys) key_queue_append(k);
    return form_run(window, start);
  }
  static std::string value(InputField* f) {
    char buffer[64];
    field_get_value(f, buffer, sizeof buffer);
    return buffer;
  }

  Window* window = nullptr;
  static std::vector<std::string> visits;
  static int on_enter(InputField* f) {
    visits.push_back(std::string("enter ") + f->prompt);
    return 0;
  }
  static int on_leave(InputField* f) {
    visits.push_back(std::string("leave ") + f->prompt);
    return 0;
  }
};
std::vector<std::string> Forms::visits;

TEST_F(Forms, AOneFieldFormEndsOnEnterOrDownAndTabStays) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int end;
    const char* value;
  } cases[] = {
      {"enter", {'a', 13}, 13, "a  "},
      {"down", {'b', KEY_DOWN}, KEY_DOWN, "b  "},
      {"tab stays, then enter", {9, 'c', 13}, 13, "c  "},
      {"up before the first ends", {KEY_UP}, KEY_UP, "   "},
  };
  for (const Case& c : cases) {
    InputField* f = add("Name: ", "___", 1);
    EXPECT_EQ(run(nullptr, c.keys), c.end) << c.name;
    EXPECT_EQ(value(f), c.value) << c.name;
    EXPECT_EQ(form_current_field, nullptr);
    form_remove_field(window, f);
    field_destroy(f);
  }
}

TEST_F(Forms, TheFormIsDrawnWithPromptsAndValues) {
  InputField* a = add("Name: ", "____", 1);
  InputField* b = add("Code: ", "__.__", 2);
  field_set_value(a, "ab");
  field_set_value(b, "1234");
  ASSERT_EQ(form_draw(window, nullptr), 0);
  EXPECT_EQ(text(6, 4, 10), "Name: ab  ");
  EXPECT_EQ(text(6, 5, 11), "Code: 12.34");
  EXPECT_EQ(attr(6, 4), 112);  // prompt, setting 25
  EXPECT_EQ(attr(12, 4), 7);   // input, setting 24
  field_set_echo(a, '*');
  form_draw(window, a);
  EXPECT_EQ(text(12, 4, 4), "****");
  field_set_echo(a, 0);
  form_draw(window, a);
  EXPECT_EQ(text(12, 4, 4), "    ");
}

TEST_F(Forms, Setting77LetsDownWrapButEnterEndsOnTheLastField) {
  InputField* a = add("A: ", "__", 1);
  InputField* b = add("B: ", "__", 2);
  winlib_set(SET_FORM_WRAP, 1);
  // Down on the last field wraps to the first; Enter on the last ends.
  EXPECT_EQ(run(nullptr, {'1', '1', '2', KEY_DOWN, 'x', 13, 13}), 13);
  EXPECT_EQ(value(a), "x1");
  EXPECT_EQ(value(b), "2 ");
  // Up on the first wraps to the last.
  EXPECT_EQ(run(nullptr, {KEY_UP, 'y', 13}), 13);
  EXPECT_EQ(value(b), "y ");
  // Tab wraps with bit 1 only.
  winlib_set(SET_FORM_WRAP, 0);
  EXPECT_EQ(run(b, {9, 'q', 13}), 13);
  EXPECT_EQ(value(b), "q ");
  winlib_set(SET_FORM_WRAP, 2);
  EXPECT_EQ(run(b, {9, 'r', 13, 13}), 13);
  EXPECT_EQ(value(a), "r1");
  EXPECT_EQ(run(a, {0x0F00, 's', 13}), 13);
  EXPECT_EQ(value(b), "s ");
}

TEST_F(Forms, AProtectedFirstFieldIsEnteredAndLeftButEditingStartsOnTheSecond) {
  InputField* a = add("A: ", "__", 1);
  InputField* b = add("B: ", "__", 2);
  InputField* c = add("C: ", "__", 3);
  for (InputField* f : {a, b, c}) field_set_procedures(f, on_enter, on_leave);
  ASSERT_EQ(field_set_protected(a, 1), 0);
  // Without a start field, and with the protected field as the start.
  for (InputField* start : {static_cast<InputField*>(nullptr), a}) {
    const char* name = start == nullptr ? "no start field" : "the protected field as start";
    field_set_value(b, "");
    EXPECT_EQ(run(start, {'x', KEY_UP}), KEY_UP) << name;
    EXPECT_EQ(value(a), "  ") << name;
    EXPECT_EQ(value(b), "x ") << name;
    // Up from the second skips the protected first and ends the run.
    EXPECT_EQ(visits,
              (std::vector<std::string>{"enter A: ", "leave A: ", "enter B: ", "leave B: "}))
        << name;
    visits.clear();
  }
  EXPECT_EQ(run(nullptr, {KEY_DOWN, KEY_DOWN}), KEY_DOWN);
  EXPECT_EQ(visits.size(), 6u);
  // First and last field commands skip protected fields.
  field_set_protected(c, 1);
  EXPECT_EQ(run(b, {0x8400, 'f', 13}), 13);
  EXPECT_EQ(value(b), "f ");
  EXPECT_EQ(field_set_protected(a, 2), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_PROTECT_VALUE);
}

TEST_F(Forms, SetAndGetValues) {
  InputField* f = field_create("X: ", "____");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(field_set_value(f, "abcdefg"), 4);
  EXPECT_EQ(value(f), "abcd");
  EXPECT_EQ(field_set_value(f, "ab"), 2);
  char buffer[16];
  EXPECT_EQ(field_get_value(f, buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "ab  ");
  EXPECT_EQ(field_get_trimmed(f, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "ab");
  // A masked field pads with its own blanks.
  ASSERT_EQ(field_set_mask(f, "9999"), 0);
  EXPECT_EQ(value(f), "0000");
  field_set_value(f, "12");
  EXPECT_EQ(value(f), "1200");
  EXPECT_EQ(field_set_mask(f, "99"), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_MASK_LENGTH);
  // Help topics.
  EXPECT_EQ(field_get_help_topic(f, buffer, sizeof buffer), 0);
  ASSERT_EQ(field_set_help_topic(f, "TOPIC"), 0);
  EXPECT_EQ(field_get_help_topic(f, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "TOPIC");
  EXPECT_EQ(field_set_clear_on_first_key(f, 1), 0);
  EXPECT_EQ(field_set_clear_on_first_key(f, 0), 1);
  // A value of another length than the template: 44.
  f->value[2] = '\0';
  EXPECT_EQ(field_get_formatted(f, buffer, sizeof buffer), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_VALUE_LENGTH);
  EXPECT_EQ(form_place_field(window, 0, 0, f), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_VALUE_LENGTH);
  f->value[2] = '0';
  field_destroy(f);
}

TEST_F(Forms, FieldAndFormErrors) {
  EXPECT_EQ(field_create("x", "abc"), nullptr);  // no input position
  InputField* f = field_create("Name: ", "____");
  ASSERT_NE(f, nullptr);
  InputField* g = field_create("G: ", "_");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(form_run(window, nullptr), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NO_FORM);
  EXPECT_EQ(winlib_state.error_operation, OP_FORM_RUN);
  EXPECT_EQ(form_draw(window, nullptr), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NO_FORM);
  EXPECT_EQ(form_run(nullptr, nullptr), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
  EXPECT_EQ(form_place_field(window, 41, 0, f), -1);  // 41 + 6 + 4 > 50
  EXPECT_EQ(winlib_state.last_error, ERR_FIELD_WIDTH);
  EXPECT_EQ(form_place_field(window, 40, 0, f), 0);
  EXPECT_EQ(form_insert_field(window, 0, 1, g, g), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_FIELD_NOT_IN_FORM);
  EXPECT_EQ(form_place_field(window, 0, 10, g), -1);  // rows 0-9
  EXPECT_EQ(winlib_state.last_error, ERR_FIELD_WIDTH);
  EXPECT_EQ(form_insert_field(window, 0, 10, g, f), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_FIELD_WIDTH);
  EXPECT_EQ(form_insert_field(window, 0, 1, g, f), 0);
  EXPECT_EQ(window->form_entries->next->field, g);
  EXPECT_EQ(form_remove_field(window, g), 0);
  EXPECT_EQ(form_remove_field(window, g), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_FIELD_NOT_IN_FORM);
  EXPECT_EQ(form_place_field(nullptr, 0, 0, g), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_WINDOW);
  ASSERT_EQ(field_destroy(g), 0);
  // A destroyed field is no longer a field.
  EXPECT_EQ(field_set_echo(g, 1), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_FIELD);
  EXPECT_EQ(winlib_state.error_operation, OP_FIELD_SET_ECHO);
  EXPECT_EQ(field_get_value(g, nullptr, 0), -1);
  EXPECT_EQ(field_destroy(g), -1);
  // Exit keys: at most 101.
  std::vector<std::uint16_t> many(102, 'a');
  many.push_back(0);
  EXPECT_EQ(form_set_exit_keys(many.data()), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_EXIT_LIST_TOO_LONG);
  many.erase(many.begin());
  EXPECT_EQ(form_set_exit_keys(many.data()), 0);
  form_set_exit_keys(nullptr);
}

TEST_F(Forms, AClickOnAnotherFieldMovesThereAndAClickOnABoxActsAndCanEndTheForm) {
  InputField* a = add("A: ", "____", 1);
  InputField* b = add("B: ", "____", 2);
  std::int16_t state = 0;
  ASSERT_NE(checkbox_add(window, " /~B  Bold", 1, 5, 0xD000, 0, &state), nullptr);
  static const std::uint16_t exits[] = {0xD000, KEY_ESC, 0};
  form_set_exit_keys(exits);
  mouse_on();
  // Screen: the window at (5, 3); B's positions start at content column 4.
  click_at(5 + 1 + 3 + 2, 3 + 2);
  front.key('z').idle(3);
  click_at(5 + 3, 3 + 5);
  const int end = form_run(window, nullptr);
  EXPECT_EQ(end, 0xD000);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(value(a), "    ");
  EXPECT_EQ(value(b), "  z ");
}

TEST_F(Forms, APressOutsideTheWindowEndsTheFormWithSetting76) {
  add("A: ", "____", 1);
  mouse_on();
  struct Case {
    int setting;
    int end;
  } cases[] = {{1, MOUSE_LEFT_PRESS}, {0, 13}};
  for (const Case& c : cases) {
    winlib_set(SET_PRESS_OUTSIDE_ENDS, c.setting);
    click_at(70, 20);
    front.key(13);
    const int end = form_run(window, nullptr);
    if (c.setting == 1) {
      // The press is put back for the caller; the key that ended the
      // editing is the press.
      EXPECT_EQ(end, MOUSE_LEFT_PRESS) << c.setting;
      InputEvent e;
      EXPECT_EQ(read_event(&e), MOUSE_LEFT_PRESS);
      while (front.actions_left() > 0 || key_queue_count() > 0) {
        if (read_event(&e) == 13) break;
      }
    } else {
      EXPECT_EQ(end, c.end) << c.setting;
    }
  }
}

TEST_F(Forms, ColourSchemesSetTheColourSettings) {
  ASSERT_EQ(colour_scheme_apply(1), 0);
  EXPECT_EQ(winlib_get(45), 1);
  EXPECT_EQ(winlib_get(69), 112);
  EXPECT_EQ(winlib_get(67), 121);
  EXPECT_EQ(winlib_get(68), 112);
  EXPECT_EQ(winlib_get(44), 219);
  EXPECT_EQ(colour_scheme_apply(32), -1);
  EXPECT_EQ(colour_scheme_apply(-1), -1);
  // Schemes 17 to 31 are added in turn; the 33rd replaces the 32nd.
  for (int i = 17; i < 32; ++i) EXPECT_EQ(colour_scheme_add(i, 0, 0, 0, 0, 0, 0), i);
  EXPECT_EQ(colour_scheme_add(0x4E, 2, 3, 4, 5, 6, 7), 31);
  EXPECT_EQ(colour_schemes[31].slots[0], 0x4E);
  EXPECT_EQ(colour_schemes[31].slots[7], 0);
  EXPECT_EQ(winlib_get(45), 0x4E);
  EXPECT_EQ(winlib_get(12), 6);
  EXPECT_EQ(winlib_get(44), 0);
  EXPECT_EQ(colour_scheme_count, 32);
}

TEST_F(Forms, AddingTheSameSchemeAgainAppliesItWithoutANewPlace) {
  // A program that applies its scheme at every restart of its screen.
  const int first = colour_scheme_add(0, 14, 112, 7, 63, 112, 8);
  EXPECT_EQ(first, 17);
  for (int restart = 0; restart < 20; ++restart) {
    winlib_set(SET_WINDOW_ATTR, 0x1F);
    EXPECT_EQ(colour_scheme_add(0, 14, 112, 7, 63, 112, 8), first) << "restart " << restart;
    EXPECT_EQ(winlib_get(SET_WINDOW_ATTR), 14) << "applied again";
  }
  EXPECT_EQ(colour_scheme_count, 18);
  // Another scheme still takes the next place; a predefined scheme with the
  // same colours does not stand for an added one.
  EXPECT_EQ(colour_scheme_add(0, 14, 112, 7, 63, 112, 9), 18);
  EXPECT_EQ(colour_scheme_add(7, 7, 15, 15, 112, 112, 8), 19);
}

TEST_F(Forms, TheExitKeysMayLiveInTheCallersStorage) {
  add("A: ", "____", 1);
  {
    std::uint16_t exits[] = {0xD000, 0x4400, KEY_ESC, 0};
    ASSERT_EQ(form_set_exit_keys(exits), 0);
    exits[0] = exits[1] = exits[2] = 'q';  // the caller's array is used for something else
  }
  EXPECT_EQ(run(nullptr, {'q', 0x4400}), 0x4400);
  EXPECT_EQ(run(nullptr, {KEY_ESC}), KEY_ESC);
  ASSERT_EQ(form_set_exit_keys(nullptr), 0);
}

TEST_F(Forms, SchemesEightToFifteenSwitchOnBrightBackgrounds) {
  ASSERT_EQ(colour_scheme_apply(9), 0);
  EXPECT_EQ(winlib_state.blink_mode, 0);
  EXPECT_FALSE(pc_display().blink);
  set_bright_backgrounds(1);
  EXPECT_EQ(winlib_state.blink_mode, 1);
  EXPECT_TRUE(pc_display().blink);
}

}  // namespace

namespace {

TEST_F(ControlsTest, ADestroyedFieldLeavesTheFormsItWasIn) {
  Window* w = plain(0, 0, 40, 5);
  InputField* a = field_create("A: ", "__");
  InputField* b = field_create("B: ", "__");
  ASSERT_EQ(form_place_field(w, 0, 0, a), 0);
  ASSERT_EQ(form_place_field(w, 0, 1, b), 0);
  ASSERT_EQ(field_destroy(a), 0);
  ASSERT_NE(w->form_entries, nullptr);
  EXPECT_EQ(w->form_entries->field, b);
  EXPECT_EQ(w->form_entries->next, nullptr);
  key_queue_append('x');
  key_queue_append(13);
  EXPECT_EQ(form_run(w, nullptr), 13);
  field_destroy(b);
  EXPECT_EQ(w->form_entries, nullptr);
  EXPECT_EQ(form_run(w, nullptr), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NO_FORM);
}

TEST_F(ControlsTest, APointAlignsALongSegment) {
  Window* w = plain(0, 0, 80, 3);
  const std::string templ = std::string(300, '_') + "." + "__";
  InputField* f = field_create("", templ.c_str());
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 290; ++i) front.key('7');
  front.key('.').key(13);
  int key = 0;
  EXPECT_EQ(field_edit(w, 0, 0, f, &key), NAV_NEXT);
  EXPECT_EQ(std::string(f->value).substr(0, 10), std::string(10, ' '));
  EXPECT_EQ(std::string(f->value).substr(10, 290), std::string(290, '7'));
  field_destroy(f);
}

}  // namespace

namespace {

Window* run_window = nullptr;
InputField* doomed = nullptr;
int destroy_it(InputField* f) {
  field_destroy(f);
  return 1;
}
int remove_it(InputField* f) {
  form_remove_field(run_window, f);
  return 1;
}
int remove_the_next(InputField*) {
  form_remove_field(run_window, doomed);
  return 0;
}
void close_the_window(InputEvent*) {
  window_close(run_window);
}

// A procedure may destroy its field or take it out of the form, and a
// region may close the form window: the run ends there, and touches nothing
// that is gone.
TEST_F(Forms, AFormChangedByItsProceduresEndsTheRun) {
  struct Case {
    const char* name;
    FieldProcedure enter, leave;
    bool destroyed;  // the procedure destroys the first field
  } cases[] = {
      {"enter destroys", destroy_it, nullptr, true},
      {"leave destroys", nullptr, destroy_it, true},
      {"enter removes", remove_it, nullptr, false},
      {"leave removes", nullptr, remove_it, false},
  };
  for (const Case& c : cases) {
    run_window = window;
    InputField* a = add("A: ", "__", 1);
    InputField* b = add("B: ", "__", 2);
    field_set_procedures(a, c.enter, c.leave);
    key_queue_append('x');
    key_queue_append(13);
    key_queue_append('y');
    key_queue_append(13);
    form_run(window, nullptr);
    EXPECT_EQ(form_current_field, nullptr) << c.name;
    if (!c.destroyed) field_destroy(a);
    form_remove_field(window, b);
    field_destroy(b);
    key_flush();
  }
  // The leave procedure of the first takes the second out: the run ends on
  // Enter instead of going to it.
  InputField* a = add("A: ", "__", 1);
  doomed = add("B: ", "__", 2);
  field_set_procedures(a, nullptr, remove_the_next);
  key_queue_append(13);
  key_queue_append('y');
  EXPECT_EQ(form_run(window, nullptr), 13);
  EXPECT_EQ(key_queue_count(), 1);
  key_flush();
  field_destroy(doomed);

  // A click on a region of the form window that closes it.
  ASSERT_EQ(region_add(window, 0, 8, 49, 9, close_the_window, MOUSE_LEFT_PRESS), 0);
  mouse_on();
  click_at(5 + 10, 3 + 8);
  front.key(13);
  form_run(window, nullptr);
  EXPECT_FALSE(window_is_valid(window));
  field_destroy(a);
}

}  // namespace
