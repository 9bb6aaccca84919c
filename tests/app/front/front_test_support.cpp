#include "tests/app/front/front_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/front/front.h"

namespace fs = std::filesystem;

namespace {

std::string c_root;
std::string d_root;

// Maps a fresh temporary tree as drives C: and D: and makes C:\WORK current,
// before anything asks the DOS services for a drive.
class DriveEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Test processes run side by side: each takes a directory no other one has.
    std::random_device random;
    fs::path base;
    do {
      base = fs::temp_directory_path() / ("keldar-front-" + std::to_string(random()));
    } while (!fs::create_directory(base));
    fs::path c = base / "c";
    fs::path d = base / "d";
    fs::create_directories(c / "WORK");
    fs::create_directories(d);
    c_root = fs::canonical(c).string();
    d_root = fs::canonical(d).string();
    std::string map = "C=" + c_root + ";D=" + d_root;
    ::setenv("KELDAR_DRIVES", map.c_str(), 1);
    ::unsetenv("COMSPEC");
    ::unsetenv("KELDAR_PATH");
    fs::current_path(c / "WORK");
    base_ = base;
  }
  void TearDown() override {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(base_, ec);
  }

 private:
  fs::path base_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new DriveEnvironment);

}  // namespace

void reset_front_state() {
  run_options = RunOptions{};
  check_pass = 0;
  differs = 0;
  window_output = 0;
  path1 = ".";
  path2 = ".";
  p1 = PathSpec{};
  p2 = PathSpec{};
}

const std::string& drive_c_root() {
  return c_root;
}
const std::string& drive_d_root() {
  return d_root;
}
