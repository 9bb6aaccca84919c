/*
 * Tests the yes/no question and the output functions by feeding scripted keys and comparing the
 * captured streams. The fixture replaces the function pointer console_read_key with scripted_key,
 * which takes its keys from two globals because a plain function pointer carries no state of its
 * own. A test calls script before it asks, and next_key afterwards tells how many keys were used.
 * Questions and echoed answers are expected on standard error, listing and trace text on standard
 * output.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/front/front.h"
#include "tests/app/front/front_test_support.h"

namespace {

// Keys for console_ask, one script per test; 'n' when it runs out, as at the
// end of standard input.
std::string keys;
std::size_t next_key = 0;
int scripted_key() {
  // The position does not move here, so next_key counts only keys that were really in the script:
  // an empty script leaves it at 0.
  if (next_key >= keys.size()) return 'n';
  // Through unsigned char a byte above 127 stays positive instead of turning into a negative key
  // code.
  return static_cast<unsigned char>(keys[next_key++]);
}

class Console : public testing::Test {
 protected:
  void SetUp() override {
    reset_front_state();
    saved_reader_ = console_read_key;
    console_read_key = scripted_key;
  }
  // The pointer is global to the program, so the reader found at SetUp has to return for the tests
  // that follow.
  void TearDown() override { console_read_key = saved_reader_; }
  void script(const std::string& k) {
    keys = k;
    next_key = 0;
  }
  int (*saved_reader_)();
};

const std::string CONFIRM =
    "\nContinue automatically (/y mode) with no prompts? (CTRL+C aborts) [yn]";

struct AskRow {
  const char* name;
  std::string keys;
  int answer;
  std::string err;  // all that standard error shows
  int prompting_after;
  std::size_t keys_read;
};

TEST_F(Console, AskTable) {
  const std::string q = "\nCopy A to B? [yn!]";
  // Each ! opens one more confirmation and each n closes one. For "!!nny" two confirmations
  // appear, the first n brings back the earlier one, the second n brings back the question, and y
  // answers it: five keys. The function key row gives its length of 3 because the text would
  // otherwise end at the zero byte.
  const AskRow rows[] = {
      {"y", "y", 'y', q + "y\r\n", 1, 1},
      {"upper case Y is y", "Y", 'y', q + "y\r\n", 1, 1},
      {"n", "N", 'n', q + "n\r\n", 1, 1},
      {"line feed is n", "\n", 'n', q + "n\r\n", 1, 1},
      {"Enter, Esc and others ring the bell", "\r\x1bxq y", 'y', q + "\a\a\a\a\ay\r\n", 1, 6},
      {"a function key is two bells", std::string("\0;y", 3), 'y', q + "\a\ay\r\n", 1, 3},
      {"! then y: automatic from now on", "!y", 'y', q + CONFIRM + "y\r\n", 0, 2},
      {"! then n asks again", "!nn", 'n', q + CONFIRM + "n\r\n\r\n" + q + "n\r\n", 1, 3},
      {"! then a bad key rings", "!zY", 'y', q + CONFIRM + "\ay\r\n", 0, 3},
      {"! at the confirmation asks it once more", "!!y", 'y', q + CONFIRM + CONFIRM + "y\r\n", 0,
       3},
      {"n takes one confirmation away", "!!nny", 'y',
       q + CONFIRM + CONFIRM + "n\r\n\r\n" + CONFIRM + "n\r\n\r\n" + q + "y\r\n", 1, 5},
      {"end of input answers n", "", 'n', q + "n\r\n", 1, 0},
  };
  for (const AskRow& r : rows) {
    // A row that ends in automatic mode leaves prompting at 0, and the next row would then get its
    // answer without a question.
    reset_front_state();
    script(r.keys);
    testing::internal::CaptureStderr();
    int answer = ask_yn("yn", "\nCopy %s to %s? [yn!]", "A", "B");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.err) << r.name;
    EXPECT_EQ(answer, r.answer) << r.name;
    EXPECT_EQ(run_options.prompting, r.prompting_after) << r.name;
    EXPECT_EQ(next_key, r.keys_read) << r.name;
  }
}

TEST_F(Console, AfterTheAutomaticSwitchNothingMoreIsAsked) {
  script("!y");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ask_yn("yn", "first? [yn!]"), 'y');
  // The script is used up by now and a further read would give n, so the answer y shows that no
  // key was asked for.
  EXPECT_EQ(ask_yn("yn", "second? [yn!]"), 'y');
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "first? [yn!]" + CONFIRM + "y\r\n");
}

TEST_F(Console, ALongRunOfExclamationMarksEndsAtTheEndOfInput) {
  // Every "!" asks the confirmation once more; the end of input then answers
  // n to each of them and to the question itself.
  const std::size_t marks = 200000;
  script(std::string(marks, '!'));
  testing::internal::CaptureStderr();
  EXPECT_EQ(ask_yn("yn", "q? [yn!]"), 'n');
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(run_options.prompting, 1);
  std::size_t asked = 0;
  for (std::size_t at = err.find(CONFIRM); at != std::string::npos; at = err.find(CONFIRM, at + 1))
    ++asked;
  EXPECT_EQ(asked, 2 * marks - 1);
  EXPECT_TRUE(err.ends_with("\r\nq? [yn!]n\r\n"));
}

TEST_F(Console, NoQuestionUnderCompareOnlyOrAutomaticMode) {
  script("y");
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // With both settings on, compare-only wins and the answer is n; automatic mode alone gives y.
  // The scripted y must stay unread in both cases.
  run_options.compare_only = 1;
  run_options.prompting = 0;
  EXPECT_EQ(ask_yn("yn", "question? [yn!]"), 'n');
  run_options.compare_only = 0;
  EXPECT_EQ(ask_yn("yn", "question? [yn!]"), 'y');
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(next_key, 0u);
}

TEST_F(Console, ArgumentsAreNeverReadAsFormats) {
  script("y");
  testing::internal::CaptureStderr();
  ask_yn("yn", "Erase %s? [yn!]", "C:\\100%s%d.TXT");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erase C:\\100%s%d.TXT? [yn!]y\r\n");

  testing::internal::CaptureStdout();
  // The result is the number of characters written: 50%s, the bar, 7 and the line feed make 7.
  EXPECT_EQ(show("%s|%d\n", "50%s", 7), 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "50%s|7\n");
}

TEST_F(Console, StreamsAndTrace) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  show("listing %d\n", 1);
  show_err("(These are %s files.)\r\n", "text");
  // Tracing is still off here, so this line must not appear in the output.
  trace("hidden %d\n", 1);
  run_options.trace_on = 1;
  trace("shown %d\n", 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "listing 1\nshown 2\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "(These are text files.)\r\n");
}

TEST_F(Console, LongTextsAreWholly) {
  std::string name(3000, 'X');
  testing::internal::CaptureStdout();
  // 3000 letters and two brackets; both the count and the text must survive without being cut at a
  // buffer size.
  EXPECT_EQ(show("[%s]", name.c_str()), 3002);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[" + name + "]");
}

TEST(ConsoleDeathTest, FatalWritesTheMessageAndTraceAndEndsWithOne) {
  // This test does not use the fixture, so it has to reset the state itself.
  reset_front_state();
  EXPECT_EXIT(fatal("Cannot create directory '%s'", "C:\\X%d"), testing::ExitedWithCode(1),
              "^Cannot create directory 'C:\\\\X%d'\n\n$");
}

}  // namespace
