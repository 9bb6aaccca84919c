/*
 * Checks the command lines made from a format and a list of paths, and what running them does to
 * real files and to the process. The build_command rows compare text only, while the run_command
 * tests work in the temporary directory mapped as C:. A failed command ends the process, so those
 * cases run in a child process whose exit code and standard error are examined.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/front/front.h"
#include "tests/app/front/front_test_support.h"

namespace {

TEST(BuildCommand, PathsAreQuotedWhereNeeded) {
  // A space, &, % or ^ in a path brings quotes around that whole path and leaves the other one
  // bare. In the format itself %% comes out as a single %.
  struct Row {
    const char* format;
    const char* path_a;
    const char* path_b;  // null for a one-path command
    const char* line;
  } rows[] = {
      {"copy %s %s > nul", "C:\\A.TXT", "D:\\A.TXT", "copy C:\\A.TXT D:\\A.TXT > nul"},
      {"copy %s %s > nul", "C:\\MY DIR\\A.TXT", "D:\\A.TXT",
       "copy \"C:\\MY DIR\\A.TXT\" D:\\A.TXT > nul"},
      {"erase %s > nul", "C:\\A&B.TXT", nullptr, "erase \"C:\\A&B.TXT\" > nul"},
      {"erase %s > nul", "C:\\100%.TXT", nullptr, "erase \"C:\\100%.TXT\" > nul"},
      {"type %s | more", "C:\\X^Y\\KELDAR.DOC", nullptr, "type \"C:\\X^Y\\KELDAR.DOC\" | more"},
      {"xcopy %s %s > nul", "C:\\E.TXT", "D:\\NEW DIR\\*.*",
       "xcopy C:\\E.TXT \"D:\\NEW DIR\\*.*\" > nul"},
      {"fc /3 %s %s | more", "C:\\A.TXT", "C:\\B.TXT", "fc /3 C:\\A.TXT C:\\B.TXT | more"},
      {"echo 100%% %s", "%s", nullptr, "echo 100% \"%s\""},  // a %s inside a path stays text
  };
  for (const Row& r : rows) {
    // The list must hold as many paths as the format has %s, so a null path_b selects the list of
    // one.
    std::string line = r.path_b ? build_command(r.format, {r.path_a, r.path_b})
                                : build_command(r.format, {r.path_a});
    EXPECT_EQ(line, r.line) << r.line;
  }
}

class RunCommand : public testing::Test {
 protected:
  void SetUp() override { reset_front_state(); }
};

TEST_F(RunCommand, TracesTheLineAsRunAndReturnsOnSuccess) {
  std::filesystem::path file = std::filesystem::path(drive_c_root()) / "WORK" / "GONE 1.TXT";
  std::ofstream(file) << "x";
  run_options.trace_on = 1;
  testing::internal::CaptureStdout();
  run_command("erase %s > nul", {"C:\\WORK\\GONE 1.TXT"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "erase \"C:\\WORK\\GONE 1.TXT\" > nul\n");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(RunCommand, AFailedCommandIsFatal) {
  // The pattern has no ^ in front, so text the command itself writes to standard error may come
  // before the message.
  EXPECT_EXIT(run_command("erase %s > nul", {"C:\\WORK\\NOT THERE.TXT"}),
              testing::ExitedWithCode(1),
              "Command 'erase \"C:\\\\WORK\\\\NOT THERE.TXT\" > nul' failed\n\n$");
}

TEST_F(RunCommand, APathThatCannotBeQuotedIsNeverRun) {
  std::filesystem::path file = std::filesystem::path(drive_c_root()) / "WORK" / "KEEP.TXT";
  std::ofstream(file) << "x";
  // Here the ^ demands that nothing precedes the message. The current directory is C:\WORK, so a
  // shell that split this line at the blank could reach KEEP.TXT.
  EXPECT_EXIT(run_command("erase %s > nul", {"C:\\WORK\\A\" KEEP.TXT"}), testing::ExitedWithCode(1),
              "^Command 'erase C:\\\\WORK\\\\A\" KEEP.TXT > nul' failed\n\n$");
  // The child process shares the disk with this one, so a deletion made there would show here.
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
