// Help files: opening and indexing, the line limits, topic windows with their
// automatic size, and built-in topics.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "tests/winlib/controls/controls_fixture.h"

namespace {

namespace fs = std::filesystem;

// These tests write small help files into a temporary directory, open them through their DOS paths
// and check the topic index, the error codes and the windows made from the topics. The fixture
// prepares the drive, the directory and an exit routine that throws, and takes the open file and
// the built-in table down again. The library keeps one open file with its index, one built-in
// table and winlib_state, and these carry over from call to call within a test. A test therefore
// opens a file or loads a table first, turns the border off if a window is to touch the screen
// edge, and then asks for windows.
struct LibraryExit {};
// Throwing unwinds out of the library to gtest, which by default reports the exception as a
// failure of the running test and goes on with the next one. Returning would let the library run
// on after its exit.
void throw_exit(const char*, int) {
  throw LibraryExit{};
}

// Each copy ends in a line feed, the last one too, so a topic line or "(end)" can be appended
// directly.
std::string lines(int count, const std::string& text) {
  std::string s;
  for (int i = 0; i < count; ++i) s += text + "\n";
  return s;
}

// A copy of one index entry. The name is held as a std::string, so the copy stays valid after
// help_open frees the list it was taken from.
struct TopicView {
  std::string name;
  int width, height;
  // For a file this is the byte offset of the topic's first text line; for a built-in table it is
  // the index of that line's string.
  long offset;
  bool operator==(const TopicView&) const = default;
};

// Keeps the order of the list, so comparing two results also compares the order of the topics. A
// null head, which means nothing is open, gives an empty vector.
std::vector<TopicView> index_of(const HelpTopic* t) {
  std::vector<TopicView> v;
  for (; t != nullptr; t = t->next) v.push_back({t->name, t->width, t->height, t->offset});
  return v;
}

class HelpFiles : public ControlsTest {
 protected:
  void SetUp() override {
    // The help files lie in the temporary directory, reached through the
    // default drive C: (the host root), whatever drives the caller maps.
    unsetenv("KELDAR_DRIVES");
    // The environment is read again after the variable is removed and before the base SetUp, so
    // that the drive mapping is in force for everything that follows.
    dos_reload_environment();
    ControlsTest::SetUp();
    // Set after the base SetUp, so nothing done there can replace it.
    winlib_exit_routine = throw_exit;
    // The random number keeps test processes running at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("keldar-help-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  // The help file is closed before its directory is removed. The near memory budget is lifted here
  // as well, so a test that stops early with a small budget cannot starve the next one.
  void TearDown() override {
    help_open(nullptr);
    help_load_builtin(nullptr);
    ControlsTest::TearDown();
    pc_set_near_budget(SIZE_MAX);
    // With an error code remove_all reports a failure without throwing, so a leftover directory
    // does not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Writes a help file and returns its DOS path.
  std::string write(const std::string& content, const std::string& name = "test.hlp") {
    const fs::path host = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the library opens the file. Binary mode writes line feeds unchanged, which the byte offsets
    // and the CR LF cases depend on.
    std::ofstream(host, std::ios::binary) << content;
    std::string dos;
    EXPECT_TRUE(dos_from_host_path(host.string(), dos)) << host;
    return dos;
  }

  // Reads the window's content buffer and not the screen, so it also works for hidden windows and
  // for rows outside the view. The low byte of a cell is the character and the high byte its
  // attribute.
  static std::string row_text(const Window* w, int row, int n) {
    std::string s;
    for (int x = 0; x < n; ++x) {
      s += static_cast<char>(pc_peek16(cell_address(w->content, x, row, w->geometry->content_w)) &
                             0xFF);
    }
    return s;
  }

  fs::path dir_;
};

struct OpenCase {
  const char* name;
  std::string content;
  int result;
  int error;  // expected last_error when the open fails
};

// The cases sit on both sides of each limit: 400 text lines in a topic, counted anew for the next
// topic, and 78 characters in a line, not counting CR LF. Ctrl+Z ends a DOS text file, so an
// "(end)" behind it is not seen.
TEST_F(HelpFiles, OpeningChecksTheFormat) {
  const OpenCase cases[] = {
      {"one topic", "(a)\nline\n(end)\n", 0, 0},
      {"first line a text line", "text\n(a)\nline\n(end)\n", -1, ERR_HELP_FORMAT},
      {"empty file", "", -1, ERR_HELP_FORMAT},
      {"no end line", "(a)\nline\n", -1, ERR_HELP_FORMAT},
      {"400 text lines", "(a)\n" + lines(400, "x") + "(end)\n", 0, 0},
      {"401 text lines", "(a)\n" + lines(401, "x") + "(end)\n", -1, ERR_HELP_FORMAT},
      {"400 lines in each of two topics",
       "(a)\n" + lines(400, "x") + "(b)\n" + lines(400, "y") + "(end)\n", 0, 0},
      {"78 characters", "(a)\n" + std::string(78, 'x') + "\n(end)\n", 0, 0},
      {"79 characters", "(a)\n" + std::string(79, 'x') + "\n(end)\n", -1, ERR_HELP_FORMAT},
      {"78 characters with CR LF", "(a)\r\n" + std::string(78, 'x') + "\r\n(end)\r\n", 0, 0},
      {"a long line after the end line is never read",
       "(a)\nx\n(end)\n" + std::string(200, 'z') + "\n", 0, 0},
      {"end line without a line feed", "(a)\nx\n(end)", 0, 0},
      {"Ctrl+Z before the end line", "(a)\nx\n\x1a(end)\n", -1, ERR_HELP_FORMAT},
      {"END in capitals is a topic, not the end", "(a)\nx\n(END)\n", -1, ERR_HELP_FORMAT},
      {"topic of no text lines", "(a)\n(b)\nx\n(end)\n", 0, 0},
  };
  for (const OpenCase& c : cases) {
    // Cleared for each case, so a code left by the case before cannot pass for this one.
    winlib_state.last_error = 0;
    const std::string path = write(c.content);
    EXPECT_EQ(help_open(path.c_str()), c.result) << c.name;
    if (c.result != 0) {
      EXPECT_EQ(winlib_state.last_error, c.error) << c.name;
      EXPECT_EQ(winlib_state.error_operation, OP_HELP_OPEN) << c.name;
      // A failed open must not leave a partial index, nor the one of the file opened by an earlier
      // case.
      EXPECT_EQ(help_topics(), nullptr) << c.name << ": nothing open afterwards";
    } else {
      EXPECT_NE(help_topics(), nullptr) << c.name;
    }
  }
}

TEST_F(HelpFiles, AFileThatCannotBeOpenedGives39) {
  // A good file is opened first, so that the null index further down shows that the failed open
  // closed it.
  ASSERT_EQ(help_open(write("(a)\nx\n(end)\n").c_str()), 0);
  // The path uses the plain file "x" as if it were a directory, so nothing can exist under it.
  EXPECT_EQ(help_open((write("", "x") + "\\NOSUCH.HLP").c_str()), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_HELP_OPEN);
  EXPECT_EQ(help_topics(), nullptr) << "the old file was closed first";
  EXPECT_EQ(help_topic_window("a", 0, 0, 0, 0), nullptr);
}

TEST_F(HelpFiles, AnEmptyNameOrADirectoryCannotBeOpened) {
  const std::string file = write("(a)\nx\n(end)\n");
  // Cutting at the last backslash leaves the DOS path of the temporary directory, which exists but
  // is not a file.
  const std::string dir = file.substr(0, file.rfind('\\'));
  for (const std::string& name : {std::string(), dir}) {
    winlib_state.last_error = 0;
    EXPECT_EQ(help_open(name.c_str()), -1) << name;
    EXPECT_EQ(winlib_state.last_error, ERR_HELP_OPEN) << name;
  }
}

// The longest line is two characters less than the screen width: 132 columns take 130 characters
// and 40 take 38. A width of 0 counts as 80 columns and gives 78.
TEST_F(HelpFiles, TheLineLimitFollowsTheScreenWidth) {
  struct WidthCase {
    int columns, length, result;
  } cases[] = {
      {132, 130, 0}, {132, 131, -1}, {40, 38, 0}, {40, 39, -1}, {0, 78, 0}, {0, 79, -1},
  };
  for (const WidthCase& c : cases) {
    winlib_state.columns = static_cast<std::uint16_t>(c.columns);
    EXPECT_EQ(help_open(write("(a)\n" + std::string(c.length, 'x') + "\n(end)\n").c_str()),
              c.result)
        << c.columns << " columns, a line of " << c.length;
  }
}

// Offsets are counted in bytes from the start of the file. The line "(dr1) the first field" has 21
// characters and a line feed, so the text of dr1 starts at 22; its two lines and
// "(directory-help)" take 9, 27 and 17 bytes more, which puts the text of director at 75. Names
// are cut to eight characters but keep their case, and a repeated name gets an entry of its own.
TEST_F(HelpFiles, TheIndexHoldsNamesSizesAndOffsets) {
  const std::string text =
      "(dr1) the first field\n"
      "  Path 1\n"
      "(not closed is a text line\n"
      "(directory-help)\n"
      "abc\n"
      "(Dr1)\n"
      "second of the name\n"
      "(end)\n";
  ASSERT_EQ(help_open(write(text).c_str()), 0);
  const std::vector<TopicView> expected = {
      {"dr1", 26, 2, 22},
      {"director", 3, 1, 75},
      {"Dr1", 18, 1, 85},
  };
  EXPECT_EQ(index_of(help_topics()), expected);
}

// Opening again must build the list afresh and not append to the old one, which would give six
// entries in place of three.
TEST_F(HelpFiles, OpeningTwiceGivesTheSameIndexAndANullNameCloses) {
  const std::string path =
      write("(one)\nalpha\nbeta\n(two)\ngamma\r\n(three)\n" + lines(5, "delta") + "(end)\n");
  ASSERT_EQ(help_open(path.c_str()), 0);
  const std::vector<TopicView> first = index_of(help_topics());
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(help_open(path.c_str()), 0);
  EXPECT_EQ(index_of(help_topics()), first);

  // A border style of -1 means no border. With a border a window at column 0, row 0 would be
  // refused, as its frame would lie off the screen.
  winlib_set(SET_BORDER_STYLE, -1);
  Window* w = help_topic_window("two", 0, 0, 0, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(row_text(w, 0, 5), "gamma");
  window_close(w);

  // Cleared so that the check at the end shows that the failed lookup itself left the code alone.
  winlib_state.last_error = 0;
  EXPECT_EQ(help_open(nullptr), 0);
  EXPECT_EQ(help_topics(), nullptr);
  EXPECT_EQ(help_topic_window("two", 0, 0, 0, 0), nullptr);
  EXPECT_EQ(winlib_state.last_error, 0) << "an unknown topic records no code";
}

// The name asked for is cut to eight characters like the stored ones and must then match in full:
// "Directory" becomes "director" and is found, while the shorter "direct" is not. Of dr1 and DR1,
// equal but for case, the first in the file wins.
TEST_F(HelpFiles, TopicsAreFoundByTheirFirstEightCharactersInAnyCase) {
  ASSERT_EQ(help_open(write("(directory-help)\nd\n(dr1)\nfirst\n(DR1)\nsecond\n(end)\n").c_str()),
            0);
  winlib_set(SET_BORDER_STYLE, -1);
  struct Lookup {
    const char* name;
    const char* first_line;  // null: not found
  } lookups[] = {
      {"DIRECTOR", "d"}, {"Directory", "d"}, {"directory-help", "d"}, {"direct", nullptr},
      {"dr1", "first"},  {"Dr1", "first"},   {"dr", nullptr},         {"dr12", nullptr},
  };
  for (const Lookup& l : lookups) {
    Window* w = help_topic_window(l.name, 0, 0, 0, 0);
    if (l.first_line == nullptr) {
      EXPECT_EQ(w, nullptr) << l.name;
      continue;
    }
    ASSERT_NE(w, nullptr) << l.name;
    EXPECT_EQ(row_text(w, 0, static_cast<int>(std::string(l.first_line).size())), l.first_line)
        << l.name;
    window_close(w);
  }
}

// The screen has 25 rows. From row 0 a height of 100 passes the edge, so the view is cut to 25 - 0
// - 1 = 24 rows, while the content keeps all 100 lines.
TEST_F(HelpFiles, AHundredLineTopicAtRowZeroHasAViewOf24Rows) {
  std::string text = "(long)\n";
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
  ASSERT_EQ(help_open(write(text + "(end)\n").c_str()), 0);
  winlib_set(SET_BORDER_STYLE, -1);
  winlib_set(SET_SHOW_NOW, 0);
  winlib_set(SET_WINDOW_ATTR, 0x70);
  Window* w = help_topic_window("long", 0, 0, 0, 0);
  ASSERT_NE(w, nullptr);
  const ViewGeometry* g = w->geometry;
  EXPECT_EQ(g->view_h, 24);
  EXPECT_EQ(g->content_h, 100);
  EXPECT_EQ(g->view_w, 7);
  EXPECT_EQ(g->content_w, 7);
  EXPECT_EQ(g->visible, 0) << "not shown while setting 21 is 0";
  EXPECT_EQ(w->frame, nullptr) << "no border with setting 14 at -1";
  EXPECT_EQ(row_text(w, 0, 6), "line 0");
  EXPECT_EQ(row_text(w, 99, 7), "line 99");
  // Column 0 of row 50 stands for the whole buffer here; its high byte shows that the attribute
  // set above was used to fill the content.
  EXPECT_EQ(pc_peek16(cell_address(w->content, 0, 50, g->content_w)) >> 8, 0x70);
  EXPECT_EQ(front.row_text(0).substr(0, 6), std::string(6, ' ')) << "nothing on the screen yet";
  window_show(w);
  EXPECT_EQ(front.row_text(23).substr(0, 7), "line 23");
}

// The first four numbers go to help_topic_window, where a width or height of 0 asks for the
// automatic size. The last four are the geometry expected back.
struct SizeCase {
  const char* name;
  int column, row, width, height;
  int view_w, view_h, content_w, content_h;
};

// An automatic size is cut when position plus size reaches the screen edge, and then stops one
// cell short of it. At column 10, 10 + 70 = 80 reaches the edge and the view gets 80 - 10 - 1 =
// 69; at column 9 the sum is 79 and all 70 stay. The content takes the larger of the topic's size
// and the view's, so a small view can scroll and a large one is filled.
TEST_F(HelpFiles, TheAutomaticSizeIsCutToTheScreen) {
  // A topic 70 wide and 10 high.
  ASSERT_EQ(
      help_open(write("(t)\n" + std::string(70, 'w') + "\n" + lines(9, "h") + "(end)\n").c_str()),
      0);
  winlib_set(SET_BORDER_STYLE, -1);
  const SizeCase cases[] = {
      {"automatic at the corner", 0, 0, 0, 0, 70, 10, 70, 10},
      {"column + width reaches the edge", 10, 0, 0, 0, 69, 10, 70, 10},
      {"column + width just short of the edge", 9, 0, 0, 0, 70, 10, 70, 10},
      {"row + height reaches the edge", 0, 15, 0, 0, 70, 9, 70, 10},
      {"a larger size gives a larger content", 2, 2, 75, 20, 75, 20, 75, 20},
      {"a smaller size keeps the topic's content", 2, 2, 30, 5, 30, 5, 70, 10},
  };
  for (const SizeCase& c : cases) {
    Window* w = help_topic_window("t", c.column, c.row, c.width, c.height);
    ASSERT_NE(w, nullptr) << c.name;
    const ViewGeometry* g = w->geometry;
    EXPECT_EQ(g->view_w, c.view_w) << c.name;
    EXPECT_EQ(g->view_h, c.view_h) << c.name;
    EXPECT_EQ(g->content_w, c.content_w) << c.name;
    EXPECT_EQ(g->content_h, c.content_h) << c.name;
    EXPECT_EQ(g->x, c.column) << c.name;
    EXPECT_EQ(g->y, c.row) << c.name;
    window_close(w);
  }
}

TEST_F(HelpFiles, TheFrameFollowsTheSettings) {
  ASSERT_EQ(help_open(write("(t)\nabc\n(end)\n").c_str()), 0);
  // The default single border needs a cell around the view.
  EXPECT_EQ(help_topic_window("t", 0, 0, 0, 0), nullptr);
  // The failure is one of position and not of the topic, which opens at column 5, row 5 below.
  EXPECT_EQ(winlib_state.last_error, ERR_OFF_SCREEN);
  winlib_set(SET_BORDER_ATTR, 0x1E);
  Window* w = help_topic_window("t", 5, 5, 0, 0);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->frame, nullptr);
  EXPECT_EQ(w->frame->style, BOX_SINGLE);
  EXPECT_EQ(w->frame->border_attr, 0x1E);
  EXPECT_EQ(w->geometry->visible, 1) << "setting 21 shows it";
  // The view starts at column 5, so the frame's sides are in columns 4 and 8. The expected string
  // is split after the first B3h because a hex escape takes in all hex digits that follow, and
  // "abc" would be read as part of it.
  EXPECT_EQ(front.row_text(5).substr(4, 5),
            "\xB3"
            "abc\xB3");
}

// The topic line is followed at once by another, so its size is 0 by 0. It is indexed all the
// same, but the window is refused with ERR_SIZE. The border is off so that ERR_OFF_SCREEN cannot
// come first.
TEST_F(HelpFiles, ATopicWithoutTextGetsNoWindow) {
  ASSERT_EQ(help_open(write("(empty)\n(t)\nx\n(end)\n").c_str()), 0);
  winlib_set(SET_BORDER_STYLE, -1);
  EXPECT_EQ(help_topic_window("empty", 0, 0, 0, 0), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_SIZE);
}

TEST_F(HelpFiles, NoMemoryForTheIndexGives6) {
  const std::string path = write("(a)\nx\n(b)\ny\n(end)\n");
  // Leaves room for one index entry, while the file has two topics. The open must then fail as a
  // whole and give back the entry it had already made.
  pc_set_near_budget(pc_near_in_use() + sizeof(HelpTopic));
  EXPECT_EQ(help_open(path.c_str()), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NEAR_MEMORY);
  EXPECT_EQ(help_topics(), nullptr);
  pc_set_near_budget(SIZE_MAX);
  EXPECT_EQ(help_open(path.c_str()), 0);
  EXPECT_EQ(help_open(nullptr), 0);
  // Compared with zero and not with an earlier reading, so this holds as long as nothing else in
  // the test keeps near memory.
  EXPECT_EQ(pc_near_in_use(), 0u) << "closing frees the index";
}

// The file is written as bare.hlp and opened as BARE.HLP, so the lookup must also ignore case, as
// DOS does.
TEST_F(HelpFiles, ABareNameIsLookedForInTheCurrentDirectory) {
  const std::string path = write("(a)\nfound\n(end)\n", "bare.hlp");
  std::string saved;
  ASSERT_TRUE(dos_get_current_dir(saved));
  const std::string dir = path.substr(0, path.rfind('\\'));
  ASSERT_EQ(dos_set_current_dir(dir), 0);
  EXPECT_EQ(help_open("BARE.HLP"), 0);
  EXPECT_EQ(help_open("NOSUCH.HLP"), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_HELP_OPEN);
  // The current directory is put back because TearDown deletes the one set here. The checks in
  // between are EXPECTs, which do not leave the test, so a failed check cannot skip this line.
  dos_set_current_dir(saved);
}

// The end line is recognised by exactly "(end)" in lower case at the start of the line; words
// after the bracket are ignored. Without a closing bracket, or with a space before the opening
// one, the line is text.
TEST_F(HelpFiles, ClassifyingLines) {
  struct LineCase {
    const char* line;
    int kind;
    const char* after;
  } cases[] = {
      {"(name) words", HELP_LINE_TOPIC, "name"},
      {"(no close", HELP_LINE_TEXT, "(no close"},
      {"(end)", HELP_LINE_END, "end"},
      {"(end) and more", HELP_LINE_END, "end"},
      {"(End)", HELP_LINE_TOPIC, "End"},
      {" (a)", HELP_LINE_TEXT, " (a)"},
      {"()", HELP_LINE_TOPIC, ""},
      {"plain", HELP_LINE_TEXT, "plain"},
  };
  for (const LineCase& c : cases) {
    // The function edits its argument in place, cutting a topic or end line down to the bare name,
    // so each literal is copied into a writable buffer first.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s", c.line);
    EXPECT_EQ(help_classify_line(buffer), c.kind) << c.line;
    EXPECT_STREQ(buffer, c.after) << c.line;
  }
}

TEST_F(HelpFiles, ReadingLinesAfterTheEndLine) {
  // The open stops at the end line; the lines after it are read one by one.
  ASSERT_EQ(
      help_open(write("(a)\nx\n(end)\nafter\r\n" + std::string(79, 'y') + "\n(t) z\nabcdef\nshort")
                    .c_str()),
      0);
  char buffer[256];
  struct Step {
    int kind;
    const char* text;
  } steps[] = {
      {HELP_LINE_TEXT, "after"},
      {HELP_LINE_UNREADABLE, nullptr},
      {HELP_LINE_TEXT, ""},
      {HELP_LINE_TOPIC, "t"},
  };
  // The line of 79 characters is one over the limit. The read takes its characters but not its
  // line feed, so the next read finds an empty text line before it reaches "(t) z".
  for (const Step& step : steps) {
    EXPECT_EQ(help_read_line(buffer, sizeof buffer), step.kind) << (step.text ? step.text : "-");
    if (step.text != nullptr) {
      EXPECT_STREQ(buffer, step.text);
    }
  }
  // Four bytes hold three characters and the terminating null. The rest of the line is not
  // skipped: "abcdef" gives "abc" as unreadable, and the next read returns "def".
  char small[4];
  EXPECT_EQ(help_read_line(small, sizeof small), HELP_LINE_UNREADABLE)
      << "a line longer than the buffer";
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(help_read_line(buffer, sizeof buffer), HELP_LINE_TEXT);
  EXPECT_STREQ(buffer, "def");
  EXPECT_EQ(help_read_line(buffer, sizeof buffer), HELP_LINE_TEXT) << "a last line at the end";
  EXPECT_STREQ(buffer, "short");
  EXPECT_EQ(help_read_line(buffer, sizeof buffer), HELP_LINE_UNREADABLE) << "the end of the file";
  help_open(nullptr);
  EXPECT_EQ(help_read_line(buffer, sizeof buffer), HELP_LINE_UNREADABLE) << "no file open";
}

// --- Built-in topics --------------------------------------------------------

TEST_F(HelpFiles, BuiltInTopicsAreSearchedBeforeTheFile) {
  static const char* const table[] = {"(intro)", "built in", "second line", "(only)",
                                      "x",       "(end)",    nullptr};
  ASSERT_EQ(help_open(write("(intro)\nfrom the file\n(file)\nfile only\n(end)\n").c_str()), 0);
  ASSERT_EQ(help_load_builtin(table), 0);
  // The offsets are positions in the table: "built in" is entry 1 and "x" is entry 4.
  const std::vector<TopicView> expected = {{"intro", 11, 2, 1}, {"only", 1, 1, 4}};
  EXPECT_EQ(index_of(help_builtin_topics()), expected);
  winlib_set(SET_BORDER_STYLE, -1);
  Window* w = help_topic_window("INTRO", 0, 0, 0, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(row_text(w, 0, 8), "built in");
  EXPECT_EQ(row_text(w, 1, 11), "second line");
  EXPECT_EQ(w->geometry->view_h, 2);
  window_close(w);
  w = help_topic_window("file", 0, 0, 0, 0);
  ASSERT_NE(w, nullptr) << "the file is searched next";
  EXPECT_EQ(row_text(w, 0, 9), "file only");
  window_close(w);

  // Unloading the table uncovers the topic of the same name in the file, which has stayed open all
  // along.
  ASSERT_EQ(help_load_builtin(nullptr), 0);
  EXPECT_EQ(help_builtin_topics(), nullptr);
  w = help_topic_window("intro", 0, 0, 0, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(row_text(w, 0, 13), "from the file");
  window_close(w);
  help_open(nullptr);
  // This table is still loaded when the test body ends, so it is static and outlives the body
  // until TearDown unloads it.
  static const char* const alone[] = {"(t)", "no file needed", "(end)", nullptr};
  ASSERT_EQ(help_load_builtin(alone), 0);
  w = help_topic_window("t", 0, 0, 0, 0);
  ASSERT_NE(w, nullptr) << "built-in topics need no open file";
}

// A built-in line may have 80 characters, two more than a file line on an 80-column screen. A
// table has to reach "(end)" before its null pointer.
TEST_F(HelpFiles, BadTablesOfTopicsGive40) {
  const std::string long_line(81, 'x');
  const std::string full_line(80, 'x');
  static const char* const good[] = {"(g)", "x", "(end)", nullptr};
  const char* const first_text[] = {"text", "(a)", "(end)", nullptr};
  const char* const no_end[] = {"(a)", "x", nullptr};
  const char* const too_long[] = {"(a)", long_line.c_str(), "(end)", nullptr};
  const char* const full[] = {"(a)", full_line.c_str(), "(end)", nullptr};
  struct TableCase {
    const char* name;
    const char* const* table;
    int result;
  } cases[] = {
      {"first line a text line", first_text, -1},
      {"no end line before the table ends", no_end, -1},
      {"a line of 81 characters", too_long, -1},
      {"a line of 80 characters", full, 0},
  };
  for (const TableCase& c : cases) {
    // A good table is loaded before each case, so that an empty list afterwards shows that the
    // failed load dropped it.
    ASSERT_EQ(help_load_builtin(good), 0);
    winlib_state.last_error = 0;
    EXPECT_EQ(help_load_builtin(c.table), c.result) << c.name;
    if (c.result != 0) {
      EXPECT_EQ(winlib_state.last_error, ERR_HELP_FORMAT) << c.name;
      EXPECT_EQ(winlib_state.error_operation, OP_HELP_LOAD_BUILTIN) << c.name;
      EXPECT_EQ(help_builtin_topics(), nullptr) << c.name << ": the old table is dropped";
    }
  }
}

}  // namespace
