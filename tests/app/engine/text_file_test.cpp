// The text test on files of a temporary drive C:.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/engine/engine.h"

namespace {

struct TextRow {
  const char* name;
  std::string data;
  int expected;
};

TEST(EngineTextFile, TextOrData) {
  namespace fs = std::filesystem;
  // The random suffix keeps test processes that run at the same time out of each other's
  // directory.
  fs::path root =
      fs::temp_directory_path() / ("keldar-engine-" + std::to_string(std::random_device{}()));
  fs::create_directories(root);
  setenv("KELDAR_DRIVES", ("C=" + root.string()).c_str(), 1);
  // The first line may take 255 bytes with its ending: 253 x plus CR LF passes, 254 plus CR LF
  // does not. The same short second line follows in both rows.
  const TextRow rows[] = {
      {"empty", "", 0},
      {"two CR LF lines", "a\r\nb\r\n", 1},
      {"one CR LF line and a short rest", "a\r\nrest", 1},
      {"one CR LF line only", "a\r\n", 1},
      {"line feeds only", "a\nb\n", 0},
      {"255 bytes with CR LF", std::string(253, 'x') + "\r\n" + "y\r\n", 1},
      {"256 bytes with CR LF", std::string(254, 'x') + "\r\n" + "y\r\n", 0},
      {"long rest after the first line", "a\r\n" + std::string(256, 'z'), 0},
      {"CR CR LF counts one line end", "a\r\r\nb\r\n", 1},
  };
  for (const TextRow& row : rows) {
    // Binary mode keeps CR LF and lone LF as given, and each row truncates the file of the row
    // before.
    std::FILE* f = std::fopen((root / "T.TXT").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(row.data.data(), 1, row.data.size(), f);
    std::fclose(f);
    EXPECT_EQ(is_text_file("C:\\T.TXT"), row.expected) << row.name;
  }
  fs::remove_all(root);
}

}  // namespace
