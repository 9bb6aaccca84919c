/*
 * Swaps the function pointers of window_seams for recorders that append to one string, calls, and
 * compares that string with the exact order expected. The fixture saves the pointers, installs the
 * recorders and turns window_output on, then puts both back. Tests that end the program run in a
 * child process, so their log never reaches the parent's calls. There record_end or record_restart
 * prints to standard error, where EXPECT_EXIT matches it together with the exit code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/front/front.h"
#include "tests/app/front/front_test_support.h"

namespace {

// What the windowed side was asked to do, in order.
std::string calls;

void record_write(std::string_view text) {
  calls += "write[" + std::string(text) + "]";
}
void record_write_at(Window*, int column, int row, int attr, std::string_view text) {
  calls += "at(" + std::to_string(column) + "," + std::to_string(row) + "," + std::to_string(attr) +
           ")[" + std::string(text) + "]";
}
int record_ask(std::string_view question) {
  calls += "ask[" + std::string(question) + "]";
  return 'y';
}
void record_close() {
  calls += "close;";
}
void record_wait() {
  std::fflush(stderr);
  calls += "wait;";
}
void record_end() {
  calls += "end;";
  std::fputs(calls.c_str(), stderr);  // the death test reads what happened from here
}

class WindowSeamsTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_front_state();
    calls.clear();
    // The whole struct is saved, so a test may also replace restart_form, which SetUp leaves
    // alone, and TearDown still puts it back.
    saved_ = window_seams;
    window_seams.write_output = record_write;
    window_seams.write_at = record_write_at;
    window_seams.ask = record_ask;
    window_seams.close_windows = record_close;
    window_seams.wait_key_or_click = record_wait;
    window_seams.end_input = record_end;
    window_output = 1;
  }
  void TearDown() override {
    window_seams = saved_;
    window_output = 0;
  }
  WindowSeams saved_;
};

TEST_F(WindowSeamsTest, OutputAndQuestionsGoToTheWindows) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  show("... file %s copied\n", "A");
  show_err("(These are data files.)\r\n");
  EXPECT_EQ(ask_yn("yn", "Erase %s? [yn!]", "B"), 'y');
  // The format is applied before the seam is called: %-10s pads the six characters of the path
  // with four blanks.
  window_print(nullptr, 1, 2, 2, "In full: %-10s|", "C:\\*.*");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(calls,
            "write[... file A copied\n]write[(These are data files.)\r\n]ask[Erase B? [yn!]]"
            "at(1,2,2)[In full: C:\\*.*    |]");
}

TEST_F(WindowSeamsTest, TraceStaysOnStandardOutput) {
  run_options.trace_on = 1;
  testing::internal::CaptureStdout();
  trace("Recursal %s\n", "SUB");
  // With tracing on, the label goes both to the window and to standard output, after the trace
  // line.
  window_print(nullptr, -1, -1, -1, "%s", "label");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Recursal SUB\nlabel");
  EXPECT_EQ(calls, "at(-1,-1,-1)[label]");
}

TEST_F(WindowSeamsTest, PromptChecksComeBeforeTheQuestionBar) {
  run_options.prompting = 0;
  EXPECT_EQ(ask_yn("yn", "Copy? [yn!]"), 'y');
  // prompting is still 0 here, so the 'n' shows that compare_only outranks the automatic 'y'.
  run_options.compare_only = 1;
  EXPECT_EQ(ask_yn("yn", "Copy? [yn!]"), 'n');
  EXPECT_EQ(calls, "");
}

TEST_F(WindowSeamsTest, FatalClosesTheWindowsBeforeTheMessage) {
  EXPECT_EXIT(fatal("Can't add control item %d", 3), testing::ExitedWithCode(1),
              "^close;end;Can't add control item 3\n\n$");
}

TEST_F(WindowSeamsTest, ProgramExitWaitsForAKeyInTheWindowedMode) {
  // The prompt stands before the log because the log is printed only at end_input; the pattern
  // does not tell whether the prompt came before or after close.
  EXPECT_EXIT(program_exit(0), testing::ExitedWithCode(0),
              "^\n\n  \\*\\*\\*\\*\\*\\*\\*\\* Any key or click \\*\\*\\*\\*\\*\\*\\*\\*\n"
              "close;wait;end;$");
}

[[noreturn]] void record_restart() {
  std::fputs("restart;", stderr);
  std::exit(5);  // the form's restart point: here the end of the death test
}

TEST_F(WindowSeamsTest, BreakReturnsToTheFormWhileTheWindowsAreUp) {
  window_seams.restart_form = record_restart;
  EXPECT_EXIT(on_break(), testing::ExitedWithCode(5), "^restart;$");
}

TEST_F(WindowSeamsTest, BreakOfARunOnThePlainConsoleIsFatal) {
  // A /b run started from the windowed mode: the windows are down.
  window_seams.restart_form = record_restart;
  window_output = 0;
  // No log precedes the message, so end_input was not called, unlike in the fatal test above.
  EXPECT_EXIT(on_break(), testing::ExitedWithCode(1), "^KELDAR aborted by break key\n\n$");
}

}  // namespace
