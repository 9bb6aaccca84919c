// The documentation viewer: the file found along the DOS path or its message,
// the three-blank margin, long lines in pieces and wrapped, the last 400 rows
// of a long document, the scroll keys, and a viewer shown again and again.
#include "menu/doc_reader.h"
#include "menu/menu_parts.h"
#include "tests/menu_viewers/viewer_fixture.h"

namespace {

using DocViewer = ViewerTest;

constexpr std::uint16_t KEY_ESCAPE = 27, KEY_HOME_ = 0x4700, KEY_END_ = 0x4F00, KEY_PGDN_ = 0x5100;

// The view's rows on the screen: column 2, rows 3-20, 73 wide.
std::string view_row(const std::string& screen, int row) {
  return screen.substr(static_cast<std::size_t>((3 + row) * 81 + 2), 73);
}

std::string numbered(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) {
    const std::string number = std::to_string(i);
    s += "line " + std::string(3 - number.size(), '0') + number + "\n";
  }
  return s;
}

// Shows the document: the screen at each of the keys, then Esc.
void show_with_keys(ViewerTest* test, HeadlessFrontEnd& front, std::vector<std::string>& screens,
                    const std::vector<std::uint16_t>& keys) {
  (void)test;
  for (std::uint16_t key : keys) {
    front.idle(50).call([&] { screens.push_back(front.screen_text()); }).key(key);
  }
  front.idle(50).call([&] { screens.push_back(front.screen_text()); }).key(KEY_ESCAPE);
  doc_viewer_show();
}

TEST_F(DocViewer, AMissingDocumentGivesItsMessage) {
  answer_waits(1);
  doc_viewer_show();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_NE(screens[0].find("Oops! Can't find or load KELDAR.DOC documentation file"),
            std::string::npos)
      << screens[0];
  EXPECT_EQ(winlib_state.bottom, nullptr);
}

TEST_F(DocViewer, TheMarginIsDroppedAndLongLinesComeInPiecesAndWrap) {
  write_data("KELDAR.DOC",
             "   Introduction\r\n"
             "  two blanks stay\n" +
                 std::string(100, 'h') + "\n" +
                 // 127 characters are one piece; the next piece starts with
                 // three blanks, which are dropped like a margin.
                 std::string(127, 'p') + "   tail\n" + "\tTab\n");
  show_with_keys(this, front, screens, {});
  ASSERT_EQ(screens.size(), 1u);
  const std::string& s = screens[0];
  EXPECT_EQ(view_row(s, 0).substr(0, 13), "Introduction ");
  EXPECT_EQ(view_row(s, 1).substr(0, 17), "  two blanks stay");
  EXPECT_EQ(view_row(s, 2), std::string(73, 'h'));
  EXPECT_EQ(view_row(s, 3).substr(0, 28), std::string(27, 'h') + " ");
  EXPECT_EQ(view_row(s, 4), std::string(73, 'p'));
  EXPECT_EQ(view_row(s, 5).substr(0, 59), std::string(54, 'p') + "tail ");
  EXPECT_EQ(winlib_state.bottom, nullptr) << "the view and its bar are closed";
}

TEST_F(DocViewer, ALongDocumentKeepsItsLast400RowsAndTheKeysScrollThem) {
  write_data("KELDAR.DOC", numbered(500));
  show_with_keys(this, front, screens, {KEY_END_, KEY_HOME_});
  ASSERT_EQ(screens.size(), 3u);
  // The line feed after the 500th line scrolled once more: the first 101
  // lines are gone. End stops at the last line, on the view's last row.
  EXPECT_EQ(view_row(screens[0], 0).substr(0, 8), "line 102");
  EXPECT_EQ(view_row(screens[1], 17).substr(0, 8), "line 500");
  EXPECT_EQ(view_row(screens[2], 0).substr(0, 8), "line 102");
}

TEST_F(DocViewer, PgDnStopsAtTheDocumentsLastLine) {
  write_data("KELDAR.DOC", numbered(10));
  show_with_keys(this, front, screens, {KEY_PGDN_});
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(view_row(screens[0], 0).substr(0, 8), "line 001");
  EXPECT_EQ(screens[1], screens[0]) << "shorter than the view: nothing moves";

  screens.clear();
  write_data("KELDAR.DOC", numbered(30));
  show_with_keys(this, front, screens, {KEY_PGDN_, KEY_PGDN_});
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(view_row(screens[1], 0).substr(0, 8), "line 013");
  EXPECT_EQ(view_row(screens[1], 17).substr(0, 8), "line 030");
  EXPECT_EQ(screens[2], screens[1]);
}

TEST_F(DocViewer, TwentyShowsInARowShowTheDocumentEveryTime) {
  write_data("KELDAR.DOC", "   Introduction\n");
  for (int time = 0; time < 20; ++time) {
    screens.clear();
    show_with_keys(this, front, screens, {});
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(view_row(screens[0], 0).substr(0, 12), "Introduction") << "time " << time;
    EXPECT_EQ(winlib_state.bottom, nullptr) << "time " << time;
  }
}

struct PieceCase {
  const char* name;
  std::string file;
  std::vector<std::string> pieces;
};

TEST(DocReader, LinesAndPiecesAsDosTextIsRead) {
  const PieceCase cases[] = {
      {"line feeds kept", "a\nb\n", {"a\n", "b\n"}},
      {"carriage return before a line feed dropped", "a\r\nb\r\n", {"a\n", "b\n"}},
      {"a lone carriage return stays", "a\rb\n", {"a\rb\n"}},
      {"no line feed at the end", "a\nlast", {"a\n", "last"}},
      {"Ctrl+Z ends the file",
       "a\n\x1a"
       "hidden\n",
       {"a\n"}},
      {"127 characters and a line feed",
       std::string(127, 'x') + "\n",
       {std::string(127, 'x'), "\n"}},
      {"126 characters and a line feed",
       std::string(126, 'x') + "\n",
       {std::string(126, 'x') + "\n"}},
      {"an empty file", "", {}},
  };
  for (const PieceCase& c : cases) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(c.file.data(), 1, c.file.size(), file);
    std::rewind(file);
    std::vector<std::string> pieces;
    char buffer[DOC_LINE_BUFFER];
    while (doc_read_line(file, buffer, sizeof buffer)) pieces.push_back(buffer);
    EXPECT_EQ(pieces, c.pieces) << c.name;
    EXPECT_FALSE(doc_read_line(file, buffer, sizeof buffer)) << c.name << ": stays at the end";
    std::fclose(file);
  }
  EXPECT_STREQ(doc_without_margin("   x"), "x");
  EXPECT_STREQ(doc_without_margin("    x"), " x");
  EXPECT_STREQ(doc_without_margin("  x"), "  x");
}

}  // namespace
