// Run output into the results window: whatever the text, the content, the
// cursor and the view end as character-by-character teletype output leaves
// them, a line feed right after a filled row only ending the line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/front/front.h"
#include "menu/menu_internal.h"
#include "tests/winlib/library_reset.h"
#include "winlib/controls/controls.h"

namespace {

// The reference: one character at a time.
void write_by_character(Window* w, const std::string& text, bool& filled) {
  for (char c : text) {
    // Writing the last column has already moved the cursor to the next row, so this line feed
    // would leave a blank row. It is dropped once; a second one in a row does go down.
    if (c == '\n' && filled) {
      filled = false;
      continue;
    }
    // Through unsigned char, so that a byte of 80h or more does not become a negative number.
    window_write_char(w, static_cast<unsigned char>(c));
    // Column 0 after a printed character means the row was just filled. Line feed, return and
    // backspace can leave the cursor there too without filling anything, so they are ruled out.
    // The caller holds the flag, which lets it carry over from one write to the next.
    filled = c != '\n' && c != '\r' && c != '\b' && window_get_info(w, 6) == 0;
  }
}

// Each line is cut or padded to `length` and then ended: lines(2, 5) is "0:aaa", "1:bbb", each
// with a line feed. The number tells rows apart, so a row that is lost or out of place shows up in
// the comparison.
std::string lines(int count, int length) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string line = std::to_string(i) + ":";
    line.resize(static_cast<std::size_t>(length), static_cast<char>('a' + i % 26));
    text += line + "\n";
  }
  return text;
}

struct Case {
  const char* name;
  std::vector<std::string> writes;
};

class ResultsOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_library_and_input(PcConfig{});
    winlib_set(SET_BORDER_STYLE, -1);
    menu_state = MenuState{};
  }
  void TearDown() override {
    // A failed ASSERT leaves the test with both windows still open; they are closed here.
    if (winlib_state.bottom != nullptr) window_close_all();
    menu_state = MenuState{};
  }
  Window* open_results() {
    winlib_set(SET_SCROLL, 1);
    Window* w = window_open(2, 3, RESULTS_WIDTH, 18);
    EXPECT_EQ(window_resize_content(w, RESULTS_WIDTH, 400), 0);
    return w;
  }
  HeadlessFrontEnd front;
};

TEST_F(ResultsOutput, EndsAsCharacterByCharacterOutputDoes) {
  const int W = RESULTS_WIDTH;
  // The content has 400 rows, so the counts are chosen around that. After lines(395, 10) the
  // cursor is on row 395; "a" to "d" bring it to row 399, the last, and the line feed after "e" is
  // the first to scroll.
  const Case cases[] = {
      {"short lines", {lines(10, 20)}},
      {"lines as wide as the window take one row each", {lines(5, W)}},
      {"a filled row, then its line feed in the next write", {std::string(W, 'x'), "\nnext\n"}},
      {"a line of two rows and a bit", {std::string(2 * W + 3, 'y') + "\n", "after\n"}},
      {"a line of exactly two rows", {std::string(2 * W, 'z') + "\n", "after\n"}},
      {"more rows than the content, in one write", {lines(1000, 40)}},
      {"mid-row, then more rows than the content", {"start", lines(450, 10)}},
      {"past the bottom from the middle", {lines(200, 30), lines(250, 50)}},
      {"one line at a time past the bottom",
       {lines(395, 10), "a\n", "b\n", "c\n", "d\n", "e\n", "f\n", std::string(W, 'w') + "\n", "g"}},
      {"long lines past the bottom", {lines(390, 10), lines(30, 3 * W + 5)}},
      {"returns and backspaces", {lines(398, 12), "abc\rX\b\bYZ\n", "tail\r\n", "end"}},
      {"exact rows at the bottom", {lines(420, W), lines(3, W - 1), lines(2, W)}},
      {"a text ending on a filled row", {lines(399, 8), std::string(W, 'q'), "\n", "r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window* fast = open_results();
    Window* slow = open_results();
    // Comes before the first write of a case, as `filled` starts false: a row filled by the
    // previous case must not swallow a line feed of this one.
    results_new_window();
    bool filled = false;
    for (const std::string& text : c.writes) {
      results_put_text(fast, text);
      write_by_character(slow, text, filled);
    }
    // Selector 1 is the view's first row, 6 and 7 are the cursor's column and row.
    for (int selector : {0, 1, 6, 7}) {
      EXPECT_EQ(window_get_info(fast, selector), window_get_info(slow, selector))
          << "selector " << selector;
    }
    // A cell is two bytes, character and attribute, and both must agree.
    const std::size_t bytes = 2u * static_cast<std::size_t>(W) * 400u;
    const std::uint8_t* a = pc_plain_ptr(fast->content, bytes);
    const std::uint8_t* b = pc_plain_ptr(slow->content, bytes);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (std::size_t i = 0; i < bytes; i += 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
        ADD_FAILURE() << "content differs at row " << i / 2 / W << " column " << i / 2 % W;
        // The first difference is enough; one shifted row would otherwise report nearly every cell
        // after it.
        break;
      }
    }
    window_close(fast);
    window_close(slow);
  }
}

TEST_F(ResultsOutput, AListingLineFillsItsRowWithoutABlankRowAfterIt) {
  Window* w = open_results();
  results_new_window();
  const std::string line(RESULTS_WIDTH, 'L');
  results_put_text(w, line + "\n" + line + "\nend\n");
  // The two full lines take rows 0 and 1 and "end" row 2, which leaves the cursor on row 3. Were
  // their line feeds to count, it would stand on row 5.
  EXPECT_EQ(window_get_info(w, 7), 3);
  EXPECT_EQ(window_get_info(w, 6), 0);
}

TEST(TextLayout, RowsAndTheirStarts) {
  // `column` and `filled` are the state before the text, `rows` is how far the cursor goes down.
  // In "abcdefgh\n\n" at width 4 two rows fill, the first line feed is dropped and the second goes
  // down: 3 rows.
  struct Row {
    const char* text;
    int width, column;
    bool filled;
    const char* laid_out;
    int rows;
    bool ends_filled;
  };
  const Row rows[] = {
      {"abc\n", 4, 0, false, "abc\n", 1, false},
      {"abcd\n", 4, 0, false, "abcd", 1, false},
      {"\nab", 4, 0, true, "ab", 0, false},
      {"cd", 4, 2, false, "cd", 1, true},
      {"abcdefghi\n", 4, 0, false, "abcdefghi\n", 3, false},
      {"abcdefgh\n\n", 4, 0, false, "abcdefgh\n", 3, false},
  };
  for (const Row& r : rows) {
    TextLayout layout = lay_out_text(r.text, r.width, r.column, r.filled);
    EXPECT_EQ(layout.text, r.laid_out) << r.text;
    EXPECT_EQ(layout.rows, r.rows) << r.text;
    EXPECT_EQ(layout.filled, r.ends_filled) << r.text;
  }
  EXPECT_EQ(text_row_start("ab\ncdefgh\nij", 4, 0, 0), 0u);
  EXPECT_EQ(text_row_start("ab\ncdefgh\nij", 4, 0, 1), 3u);
  // Offset 3 follows the line feed; "cdef" then fills the width of 4, so row 2 starts at "g",
  // offset 7.
  EXPECT_EQ(text_row_start("ab\ncdefgh\nij", 4, 0, 2), 7u);
  EXPECT_EQ(text_row_start("ab\ncdefgh\nij", 4, 0, 3), 10u);
  // Starting in column 2 leaves room for just two characters on row 0, so row 1 starts at offset 2
  // and row 2 four further on, at 6.
  EXPECT_EQ(text_row_start("abcdefg", 4, 2, 1), 2u);
  EXPECT_EQ(text_row_start("abcdefg", 4, 2, 2), 6u);
}

}  // namespace
