// The help viewer: the search for KELDAR.HLP, every message of a broken or
// missing help file, topics found by their first eight letters, the centred
// window, and the settings given back afterwards.
#include "menu/menu_parts.h"
#include "tests/menu_viewers/viewer_fixture.h"

namespace {

using HelpViewer = ViewerTest;

// A match must lie within one screen row: screen_text() gives a row 81 characters, so words
// carried over to the next row are not found.
bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// The content is written only when present is true; a missing file leaves it unused.
struct BrokenFileCase {
  const char* name;
  bool present;
  std::string content;
};

TEST_F(HelpViewer, AMissingOrBrokenHelpFileGivesItsMessageForEveryTopic) {
  // A valid topic goes into the files of all the broken cases, so the one rule a case breaks is
  // what stops the file: 79 characters is one over the longest line, 401 lines one over the
  // longest topic.
  const std::string good_topic = "(dr1)\n" + lines_of(3, "Drive of path 1");
  const BrokenFileCase cases[] = {
      {"missing", false, ""},
      {"no end line", true, good_topic},
      {"a line of 79 characters", true, good_topic + std::string(79, 'x') + "\n(end)\n"},
      {"a topic of 401 lines", true, good_topic + "(big)\n" + lines_of(401, "text") + "(end)\n"},
      {"no topic line first", true, "text before\n" + good_topic + "(end)\n"},
  };
  for (const BrokenFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.present) write_data("KELDAR.HLP", c.content);
    // A missing file brings up two messages, a broken one a single message. The keys are queued
    // first because the calls below return only after their waits are answered.
    answer_waits(c.present ? 1 : 2);
    help_search_file();
    help_show_topic("dr1");
    ASSERT_EQ(screens.size(), c.present ? 1u : 2u);
    if (!c.present) {
      EXPECT_TRUE(has(screens[0], "Oops! Can't find KELDAR.HLP help file in path")) << screens[0];
      EXPECT_TRUE(has(screens[1], "Oops! Can't open help file ''")) << screens[1];
    } else {
      EXPECT_TRUE(has(screens[0], "Oops! Can't open help file 'C:\\HELP\\KELDAR.HLP'"))
          << screens[0];
    }
    EXPECT_EQ(winlib_get(SET_SHOW_NOW), 1) << "settings given back after the message box";
    TearDown();
    screens.clear();
  }
}

TEST_F(HelpViewer, ALineOf78CharactersIsAllowedAndShownWhole) {
  // The viewer adds two columns, so 78 characters need a window of 80, and the centred left edge
  // would be 39 - 80 / 2 = -1. The file itself is valid; only the move is reported.
  write_data("KELDAR.HLP", "(wide)\n" + std::string(78, 'w') + "\n(end)\n");
  help_search_file();
  answer_waits(2);  // the window cannot be centred on 80 columns: reported
  help_show_topic("wide");
  ASSERT_GE(screens.size(), 1u);
  EXPECT_TRUE(has(screens[0], "Window move error")) << screens[0];
  EXPECT_TRUE(has(screens.back(), std::string(78, 'w'))) << screens.back();
}

TEST_F(HelpViewer, ATopicTallerThanTheScreenIsReportedThenShownFromItsTop) {
  std::string topic = "(tall)\n";
  // Thirty lines are more than the 25 rows of the screen, and centring them would put the top at
  // 12 - 30 / 2 = -3. That gives one error for the size and one for the move before the topic's
  // own wait.
  for (int i = 0; i < 30; ++i) topic += " tall line " + std::to_string(i) + "\n";
  write_data("KELDAR.HLP", topic + "(end)\n");
  help_search_file();
  answer_waits(3);
  help_show_topic("tall");
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_TRUE(has(screens[0], "Window viewsize error")) << screens[0];
  EXPECT_TRUE(has(screens[1], "Window move error")) << screens[1];
  // The text is looked for at the very start of the screen, column 0 of row 0, which shows that
  // the window stays in the corner when it cannot be centred.
  EXPECT_EQ(screens[2].substr(0, 12), " tall line 0") << screens[2];
  EXPECT_EQ(winlib_state.bottom, nullptr);
  EXPECT_EQ(winlib_get(SET_SHOW_NOW), 1);
}

struct TopicCase {
  const char* asked;
  const char* expected;  // a line of the topic shown, or the message
};

TEST_F(HelpViewer, TopicsAreFoundByTheirFirstEightLettersInAnyCase) {
  // "(directory-help)" is known by "director", its first eight letters. "(empty)" is followed at
  // once by the next topic line and so has no text, and what comes after "(end)" does not count.
  write_data("KELDAR.HLP",
             "(dr1) Drive of path 1, with words after the name\n"
             " the drive of side one\n"
             "(unclosed parenthesis is a text line\n"
             "(directory-help)\n"
             " how to type a directory\n"
             "(empty)\n"
             "(B)\n"
             " box B\n"
             "(end)\n"
             "(after) never read\n"
             " hidden\n");
  help_search_file();
  // Names asked for are cut as well: "directory-something" becomes "director" and matches. A topic
  // without text gets the same message as an unknown one.
  const TopicCase cases[] = {
      {"dr1", " the drive of side one"},
      {"DR1", " the drive of side one"},
      {"dr1", "(unclosed parenthesis is a text line"},
      {"DIRECTOR", " how to type a directory"},
      {"director", " how to type a directory"},
      {"directory-something", " how to type a directory"},
      {"b", " box B"},
      {"empty", "Sorry. No help 'empty' is available."},
      {"after", "Sorry. No help 'after' is available."},
      {"nothere", "Sorry. No help 'nothere' is available."},
  };
  for (const TopicCase& c : cases) {
    screens.clear();
    // A topic and a "no help" message both wait once, so one key serves either outcome.
    answer_waits(1);
    help_show_topic(c.asked);
    ASSERT_EQ(screens.size(), 1u) << c.asked;
    EXPECT_TRUE(has(screens[0], c.expected)) << c.asked << "\n" << screens[0];
    EXPECT_EQ(winlib_state.bottom, nullptr) << c.asked << ": every window closed again";
  }
}

TEST_F(HelpViewer, ATopicOf10LinesAnd40ColumnsIsCentredInA42By10Window) {
  std::string topic = "(ten)\n";
  for (int i = 0; i < 10; ++i) {
    topic += (i == 3 ? std::string(40, 'L') : "line " + std::to_string(i)) + "\n";
  }
  write_data("KELDAR.HLP", topic + "(end)\n");
  help_search_file();
  // Something under the window, to see where it ends.
  Window* below = window_create(0, 0, 80, 25, 80, 25, nullptr, 0x1E, 1, 1);
  ASSERT_NE(below, nullptr);
  std::vector<std::vector<int>> attrs;
  // The attributes must be read while the window is up, which answer_waits() does not do. The area
  // read is one cell larger than the window on all sides, so a window too big or out of place
  // shows.
  front.idle(500)
      .call([&] {
        attrs.clear();
        for (int row = 6; row <= 17; ++row) {
          attrs.emplace_back();
          for (int column = 17; column <= 60; ++column)
            attrs.back().push_back(front.attr_at(column, row));
        }
        screens.push_back(front.screen_text());
      })
      .key(' ');
  help_show_topic("ten");
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(text(18, 7, 6), "      ") << "the screen after the wait is the form again";
  // Rows 7-16 and columns 18-59 are the window, in black on grey.
  for (int row = 6; row <= 17; ++row) {
    for (int column = 17; column <= 60; ++column) {
      const bool inside = row >= 7 && row <= 16 && column >= 18 && column <= 59;
      // The captured area starts at row 6, column 17, so the window's corner at row 7, column 18
      // is attrs[1][1].
      EXPECT_EQ(attrs[row - 6][column - 17], inside ? 0x70 : 0x1E)
          << "column " << column << ", row " << row;
    }
  }
  const std::string& shown = screens[0];
  const std::size_t row7 = 7 * 81, row10 = 10 * 81;
  EXPECT_EQ(shown.substr(row7 + 18, 8), "line 0  ");
  EXPECT_EQ(shown.substr(row10 + 18, 42), std::string(40, 'L') + "  ");
  EXPECT_EQ(winlib_get(SET_SHOW_NOW), 1);
  // 112 is 0x70, the attribute expected inside the window above.
  EXPECT_EQ(winlib_get(SET_WINDOW_ATTR), 112);
}

TEST_F(HelpViewer, TheSameTopicShowsAgainAndTheFileIsClosedBetween) {
  write_data("KELDAR.HLP", "(dr1)\n drive one\n(end)\n");
  help_search_file();
  for (int time = 0; time < 3; ++time) {
    screens.clear();
    answer_waits(1);
    help_show_topic("dr1");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(has(screens[0], " drive one")) << "time " << time;
    EXPECT_EQ(help_topics(), nullptr) << "the file is open only while a topic is shown";
  }
  // Reopening loads the topics without showing one, so no key is queued; the list then stays until
  // help_close_file().
  help_reopen_file();
  EXPECT_NE(help_topics(), nullptr);
  help_close_file();
  EXPECT_EQ(help_topics(), nullptr);
}

TEST_F(HelpViewer, TheHelpHookShowsAFieldsTopic) {
  write_data("KELDAR.HLP", "(files)\n which files\n(end)\n");
  help_search_file();
  help_install_hook();
  answer_waits(1);
  // The hook shows the topic before it returns, so the answer is queued ahead of the call.
  EXPECT_EQ(help_key_field(0x3B00, "files"), 1);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(has(screens[0], " which files"));
}

}  // namespace
