// The results window's scroll keys, the question bar's answers by key, focus
// and click, the results bar's keys, and the message box as it stands on the screen, on the
// headless PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/front/front.h"
#include "menu/menu_internal.h"
#include "menu/menu_parts.h"
#include "tests/winlib/library_reset.h"
#include "winlib/controls/controls.h"

namespace {

constexpr std::uint16_t SHIFT_TAB = 0x0F00;

class MenuScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_library_and_input(PcConfig{});
    colour_schemes_reset();
    front.set_idle_limit(2000);
    run_options = RunOptions{};
    menu_state = MenuState{};
    winlib_set(SET_BORDER_STYLE, -1);
    results_create();
    // As a run shows it (the form hides it otherwise).
    window_show(menu_state.results);
    mouse_init();
  }
  void TearDown() override {
    if (winlib_state.bottom != nullptr) window_close_all();
    if (mouse_state.present) mouse_shutdown();
    menu_state = MenuState{};
    run_options = RunOptions{};
  }
  int top() { return window_get_info(menu_state.results, 1); }

  HeadlessFrontEnd front;
  std::vector<std::string> screens;
};

TEST_F(MenuScreen, ScrollKeysStopAtTheEndsOfTheContent) {
  Window* view = menu_state.results;
  ASSERT_EQ(window_get_info(view, 3), 18);
  ASSERT_EQ(window_get_info(view, 5), 400);
  struct Step {
    std::uint16_t key;
    int top;
  };
  // End is 400 - 18; PgDn with fewer rows than a view below goes to the last.
  const Step steps[] = {{KEY_HOME, 0},   {KEY_UP, 0},     {KEY_PGUP, 0},   {KEY_DOWN, 1},
                        {KEY_PGDN, 19},  {KEY_PGUP, 1},   {KEY_PGUP, 0},   {KEY_END, 382},
                        {KEY_PGDN, 382}, {KEY_DOWN, 382}, {KEY_UP, 381},   {KEY_UP, 380},
                        {KEY_PGUP, 362}, {KEY_UP, 361},   {KEY_PGDN, 379}, {KEY_PGDN, 382},
                        {KEY_HOME, 0}};
  for (const Step& s : steps) {
    EXPECT_TRUE(results_scroll_key(view, s.key));
    EXPECT_EQ(top(), s.top) << "after key " << std::hex << s.key;
  }
  EXPECT_FALSE(results_scroll_key(view, 'x'));
}

TEST_F(MenuScreen, TheQuestionBarAnswersByKeyAndByFocus) {
  struct Case {
    std::vector<std::uint16_t> keys;
    int answer;
    bool prompting_after;
  };
  const Case cases[] = {
      {{'Y'}, 'y', true},
      {{'n'}, 'n', true},
      {{'q', 'N'}, 'n', true},  // a key that means nothing only rings
      {{13}, 'y', true},        // Enter on Yes, which has the focus
      {{9, 13}, 'n', true},
      {{9, 9, 9, 9, 9, 13}, 'y', true},  // five Tabs wrap to Yes
      {{SHIFT_TAB, KEY_RIGHT, KEY_RIGHT, ' '}, 'n', true},
      {{KEY_LEFT, KEY_LEFT, KEY_LEFT, 13}, 'y', false},  // Auto
      {{'!'}, 'y', false},
  };
  for (const Case& c : cases) {
    run_options.prompting = 1;
    for (std::uint16_t key : c.keys) front.key(key);
    EXPECT_EQ(question_bar_ask("\nErase C:\\X.TXT? [yn!]"), c.answer) << c.keys.size();
    EXPECT_EQ(run_options.prompting != 0, c.prompting_after);
  }
}

TEST_F(MenuScreen, TheQuestionBarShowsTheQuestionAndItsButtonsAndEscLeavesTheRun) {
  front.call([&] { screens.push_back(front.screen_text()); }).key(27);
  EXPECT_THROW(question_bar_ask("\nErase C:\\WORK\\X.TXT? [yn!]"), RestartLoop);
  ASSERT_EQ(screens.size(), 1u);
  auto row = [&](int n) { return screens[0].substr(static_cast<std::size_t>(n) * 81, 80); };
  EXPECT_EQ(row(21).substr(2, 24), "Erase C:\\WORK\\X.TXT?    ") << screens[0];
  const std::string buttons = row(22);
  EXPECT_EQ(buttons.substr(11, 4), " Yes");
  EXPECT_EQ(buttons.substr(21, 3), " No");
  EXPECT_EQ(buttons.substr(30, 6), " !Auto");
  EXPECT_EQ(buttons.substr(41, 10), "ESC=Cancel");
  EXPECT_EQ(buttons.substr(56, 8), " F1=Help");
  // The bar is gone again.
  EXPECT_EQ(front.row_text(22).find("Yes"), std::string::npos);
}

TEST_F(MenuScreen, AClickOnAButtonAnswersAsItsKey) {
  // No at column 19 of the bar (screen column 21), Auto at 28, on row 22.
  front.mouse_move_to_cell(23, 22).mouse_click(0);
  EXPECT_EQ(question_bar_ask("Copy A to B? [yn!]"), 'n');
  front.mouse_move_to_cell(32, 22).mouse_click(0);
  EXPECT_EQ(question_bar_ask("Copy A to B? [yn!]"), 'y');
  EXPECT_EQ(run_options.prompting, 0);
}

TEST_F(MenuScreen, TheMessageBoxIsCentredOnRowElevenUntilAKey) {
  const std::string message(30, 'm');
  std::vector<int> attrs;
  front.idle(5)
      .call([&] {
        screens.push_back(front.screen_text());
        for (int column : {22, 23, 56, 57}) attrs.push_back(front.attr_at(column, 11));
      })
      .key('x');
  report("%s", message.c_str());
  // Columns 23 to 56 are the box; 22 and 57 lie outside it.
  EXPECT_NE(attrs[0], 0x70);
  EXPECT_EQ(attrs[1], 0x70);
  EXPECT_EQ(attrs[2], 0x70);
  EXPECT_NE(attrs[3], 0x70);
  ASSERT_EQ(screens.size(), 1u);
  // A box 34 wide at column 23: the message at its column 2, in black on grey.
  const std::string row11 = screens[0].substr(12 * 81, 80);
  EXPECT_EQ(row11.substr(25, 30), message) << screens[0];
  const std::string row10 = screens[0].substr(11 * 81, 80);
  EXPECT_EQ(row10.substr(22, 36).find_first_not_of(' '), std::string::npos);
  EXPECT_FALSE(front.shows(message));  // closed after the key
}

TEST_F(MenuScreen, TheResultsBarClosesOnlyOnEsc) {
  struct Case {
    std::vector<std::uint16_t> keys;
    int top_after;  // the results view's first row once the bar is closed
  };
  // Stray keys and the scroll keys leave the bar open; Enter and Space press
  // the button in focus, and the focus moves wrap between the two buttons.
  const Case cases[] = {
      {{27}, 0},
      {{'x', 'y', 27}, 0},
      {{13}, 0},
      {{9, 9, ' '}, 0},
      {{SHIFT_TAB, KEY_RIGHT, KEY_LEFT, KEY_LEFT, 13}, 0},
      {{KEY_DOWN, KEY_DOWN, KEY_UP, 27}, 1},
      {{KEY_END, 27}, 382},
  };
  for (const Case& c : cases) {
    window_scroll_view(menu_state.results, SCROLL_UP, top());
    ASSERT_EQ(top(), 0);
    front.call([&] { screens.push_back(front.row_text(22)); });
    for (std::uint16_t key : c.keys) front.key(key);
    results_bar_run(menu_state.results);
    EXPECT_EQ(front.actions_left(), 0u) << "closed before its last key: " << c.keys.size();
    EXPECT_EQ(top(), c.top_after) << c.keys.size();
    // Its buttons were shown, and the bar is gone again.
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back().substr(24, 9), " Esc=Exit") << screens.back();
    EXPECT_EQ(screens.back().substr(44, 8), " F1=Help") << screens.back();
    EXPECT_EQ(front.row_text(22).find("Esc=Exit"), std::string::npos);
  }
}

}  // namespace
