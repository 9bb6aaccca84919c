// The descent's own directories stay read while it works below them: a scan
// of a deep tree whose open directories hold more names than the indexes keep
// reads each directory once.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/engine/engine.h"
#include "host/dos/dir_index.h"
#include "tests/host/dos/dos_fixture.h"

namespace {

class DescentReads : public DosFixture {};

TEST_F(DescentReads, ReadsEachDirectoryOfADeepTreeOnce) {
  constexpr std::size_t LEVELS = 10;
  // The open directories of both sides hold more names than are kept.
  const std::size_t files = dir_index_name_budget() / LEVELS / 2 + 50;
  const auto when = std::filesystem::file_time_type::clock::now();
  for (const char* side : {"A", "B"}) {
    std::string dir = side;
    for (std::size_t level = 0; level < LEVELS; ++level) {
      make_dir(dir);
      for (std::size_t i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%04zu", i);
        make_file(dir + name, "x");
        std::filesystem::last_write_time(host(dir + name), when);
      }
      dir += "/sub";
    }
  }
  dir_index_clear();
  std::uint64_t reads = dir_index_reads();
  run_options = RunOptions{};
  differs = 0;
  const char* args[] = {"KELDAR", "C:\\A", "C:\\B", "/i", "/s"};
  parse_arguments(5, args);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run_driver();
  std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("File(s) specified are the same"), std::string::npos) << out;
  // Each directory of both sides, and the drive's root.
  EXPECT_LE(dir_index_reads() - reads, 2 * LEVELS + 1);
}

}  // namespace
