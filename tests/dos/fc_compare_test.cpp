/*
 * Runs fc_compare on file contents held in strings and checks its status and its whole report,
 * byte for byte. The text tests cover how a block of differences opens and closes, the switches
 * that change comparison or layout, and the point where the search for matching lines gives up.
 * The binary tests cover offsets, byte values and unequal lengths. Status 0 stands for equal and 1
 * for different, also when resynchronising fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "dos/tools.h"

namespace {

// Sets only the number of lines that must match again after a difference; the other options keep
// their defaults.
FcOptions with(int resync) {
  FcOptions o;
  o.resync_lines = resync;
  return o;
}

struct FcCase {
  const char* what;
  std::string file1;
  std::string file2;
  FcOptions options;
  int status;
  std::string expected;  // after the "Comparing files" line
};

TEST(Fc, TextCompareInDosFormat) {
  FcOptions numbers = with(3);
  numbers.numbers = true;
  FcOptions abbreviate = with(2);
  abbreviate.abbreviate = true;
  FcOptions nocase = with(2);
  nocase.ignore_case = true;
  FcOptions blanks = with(2);
  blanks.compress_blanks = true;
  // A block opens with the last equal line before the change and closes with the first equal line
  // after it. In "a changed line" only c and d match again although three lines are asked for, yet
  // the block closes at c, because both files end there.
  const FcCase cases[] = {
      {"equal files", "a\nb\nc\n", "a\nb\nc\n", with(3), 0, "FC: no differences encountered\n\n"},
      {"two empty files", "", "", with(3), 0, "FC: no differences encountered\n\n"},
      {"a changed line", "a\nb\nc\nd\n", "a\nB\nc\nd\n", with(3), 1,
       "***** A\na\nb\nc\n***** B\na\nB\nc\n*****\n\n"},
      {"an added line", "a\nb\nc\nd\n", "a\nb\nnew\nc\nd\n", with(3), 1,
       "***** A\nb\nc\n***** B\nb\nnew\nc\n*****\n\n"},
      {"a removed line", "a\nb\nc\nd\n", "a\nc\nd\n", with(2), 1,
       "***** A\na\nb\nc\n***** B\na\nc\n*****\n\n"},
      {"a change in the first line", "x\nb\nc\n", "y\nb\nc\n", with(2), 1,
       "***** A\nx\nb\n***** B\ny\nb\n*****\n\n"},
      {"lines added at the end", "a\nb\n", "a\nb\nc\nd\n", with(2), 1,
       "***** A\nb\n***** B\nb\nc\nd\n*****\n\n"},
      {"two separate changes", "1\n2\n3\n4\n5\n6\n7\n", "1\nX\n3\n4\n5\nY\n7\n", with(2), 1,
       "***** A\n1\n2\n3\n***** B\n1\nX\n3\n*****\n\n***** A\n5\n6\n7\n***** "
       "B\n5\nY\n7\n*****\n\n"},
      {"carriage returns dropped", "a\r\nb\r\n", "a\nb\n", with(2), 0,
       "FC: no differences encountered\n\n"},
      {"last line without line feed", "a\nb", "a\nc", with(2), 1,
       "***** A\na\nb\n***** B\na\nc\n*****\n\n"},
      {"tabs to every eighth column", "a\tb\nz\n", "a       b\ny\n", with(2), 1,
       "***** A\na       b\nz\n***** B\na       b\ny\n*****\n\n"},
      {"/N numbers the lines", "a\nb\nc\nd\n", "a\nB\nc\nd\n", numbers, 1,
       "***** A\n    1:  a\n    2:  b\n    3:  c\n***** B\n    1:  a\n    2:  B\n    3:  c\n"
       "*****\n\n"},
      {"/A abbreviates", "a\n1\n2\n3\nz\nz2\n", "a\n4\n5\n6\nz\nz2\n", abbreviate, 1,
       "***** A\na\n...\nz\n***** B\na\n...\nz\n*****\n\n"},
      {"/C ignores case", "Hello\n", "hELLO\n", nocase, 0, "FC: no differences encountered\n\n"},
      {"/W compresses blanks", "a  b\t c\n", "a b c \n", blanks, 0,
       "FC: no differences encountered\n\n"},
  };
  for (const FcCase& c : cases) {
    std::string out;
    int status = fc_compare(c.file1, c.file2, "A", "B", c.options, out);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(out, "Comparing files A and B\n" + c.expected) << c.what;
  }
}

TEST(Fc, ResyncNeedsTheGivenNumberOfLines) {
  // One matching line between two changes does not resynchronise under /2.
  std::string out;
  fc_compare("a\nb\nc\nd\ne\n", "a\nX\nc\nY\ne\n", "A", "B", with(2), out);
  // After b/X the line c matches, but d/Y follows at once, so one match is short of the two
  // required and both changes share a block.
  EXPECT_EQ(out,
            "Comparing files A and B\n***** A\na\nb\nc\nd\ne\n***** B\na\nX\nc\nY\ne\n*****\n\n");
  // out still holds the first report, so the expected text also shows that fc_compare replaces it.
  // With one line enough, c closes the first block and opens the second.
  fc_compare("a\nb\nc\nd\ne\n", "a\nX\nc\nY\ne\n", "A", "B", with(1), out);
  EXPECT_EQ(out,
            "Comparing files A and B\n***** A\na\nb\nc\n***** B\na\nX\nc\n*****\n\n"
            "***** A\nc\nd\ne\n***** B\nc\nY\ne\n*****\n\n");
}

TEST(Fc, ResyncFailsWhenTheBufferFills) {
  std::string a, b;
  for (int i = 0; i < 150; ++i) {
    a += "a" + std::to_string(i) + "\n";
    b += "b" + std::to_string(i) + "\n";
  }
  std::string out;
  // The 150 lines on each side have none in common, so no block is printed, only the message.
  EXPECT_EQ(fc_compare(a, b, "A", "B", with(2), out), 1);
  EXPECT_EQ(out, "Comparing files A and B\nResync failed.  Files are too different.\n");
}

TEST(Fc, LongLinesAreSplit) {
  std::string line(200, 'x');
  auto lines = fc_text_lines(line + "\n", FcOptions{});
  ASSERT_EQ(lines.size(), 2u);
  // 200 characters make a piece of 127 and one of 73; the line feed is not counted.
  EXPECT_EQ(lines[0].size(), 127u);
  EXPECT_EQ(lines[1].size(), 73u);
}

TEST(Fc, BinaryCompare) {
  FcOptions binary;
  binary.binary = true;
  // Offsets count from zero in eight hex digits. With unequal lengths the common part is compared
  // first: "ab" against "aXc" reports offset 1, then which file is longer.
  const FcCase cases[] = {
      {"equal", "abc", "abc", binary, 0, "FC: no differences encountered\n\n"},
      {"two bytes differ", std::string("ab\x01\xff", 4), std::string("aB\x01\x10", 4), binary, 1,
       "00000001: 62 42\n00000003: FF 10\n"},
      {"first longer", "abcd", "abc", binary, 1, "FC: A longer than B\n\n"},
      {"second longer", "ab", "aXc", binary, 1, "00000001: 62 58\nFC: B longer than A\n\n"},
  };
  for (const FcCase& c : cases) {
    std::string out;
    EXPECT_EQ(fc_compare(c.file1, c.file2, "A", "B", c.options, out), c.status) << c.what;
    EXPECT_EQ(out, "Comparing files A and B\n" + c.expected) << c.what;
  }
  std::string big_a(0x12345, 'z'), big_b = big_a;
  // The offset lies beyond 0xFFFF, so a 16-bit offset would show up here as a wrong number.
  big_b[0x12340] = 'q';
  std::string out;
  fc_compare(big_a, big_b, "A", "B", binary, out);
  EXPECT_EQ(out, "Comparing files A and B\n00012340: 7A 71\n");
}

}  // namespace
