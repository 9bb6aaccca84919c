// The interpreter's pipes: real processes, the last stage's status.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/dos/dos.h"

namespace {

std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  int c;
  while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
  return s;
}

TEST(Pipeline, JoinsStagesAndGivesTheLastStatus) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  DosProcessStage writer;
  writer.internal = []() {
    std::fputs("through the pipe\n", stdout);
    return 3;
  };
  DosProcessStage cat;
  cat.program = "/bin/cat";
  cat.argv = {"cat"};
  unsigned long before = dos_process_count();
  EXPECT_EQ(dos_run_pipeline({writer, cat}, nullptr, out), 0);
  EXPECT_EQ(dos_process_count() - before, 2u);
  EXPECT_EQ(contents(out), "through the pipe\n");
  std::fclose(out);

  out = std::tmpfile();
  EXPECT_EQ(dos_run_pipeline({cat, writer}, nullptr, out), 3);
  EXPECT_EQ(contents(out), "through the pipe\n");
  std::fclose(out);
}

TEST(Pipeline, InputRedirectionFeedsTheFirstStage) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::fputs("from a file\n", in);
  std::fflush(in);
  std::rewind(in);
  DosProcessStage cat;
  cat.program = "/bin/cat";
  cat.argv = {"cat"};
  EXPECT_EQ(dos_run_pipeline({cat, cat, cat}, in, out), 0);
  EXPECT_EQ(contents(out), "from a file\n");
  std::fclose(in);
  std::fclose(out);
}

TEST(Pipeline, ProgramThatCannotStart) {
  DosProcessStage missing;
  missing.program = "/nonexistent/program";
  missing.argv = {"program"};
  std::FILE* err_sink = dos_open_null("wb");
  EXPECT_EQ(dos_run_pipeline({missing}, nullptr, err_sink), 127);
  std::fclose(err_sink);
}

}  // namespace

namespace {

// The signals a program started under the run's copy handlers ignores, from
// its own /proc status ("SigIgn:" as hex).
unsigned long long ignored_by_started_program() {
  std::FILE* out = std::tmpfile();
  DosProcessStage grep;
  grep.program = "/bin/grep";
  grep.argv = {"grep", "SigIgn", "/proc/self/status"};
  dos_run_pipeline({grep}, nullptr, out);
  std::string line = contents(out);
  std::fclose(out);
  std::size_t colon = line.find(':');
  return colon == std::string::npos ? ~0ULL : std::stoull(line.substr(colon + 1), nullptr, 16);
}

}  // namespace

// The copy ignores the file size signal while a run holds its handlers; the
// programs the run starts get their usual default.
TEST(Pipeline, StartedProgramsKeepTheDefaultOfTheFileSizeSignal) {
  const unsigned long long xfsz = 1ULL << (SIGXFSZ - 1);
  dos_copy_signals_hold();
  unsigned long long held = ignored_by_started_program();
  dos_copy_signals_release();
  EXPECT_EQ(held & xfsz, 0u);
  EXPECT_EQ(ignored_by_started_program() & xfsz, 0u);
}
