// A fresh emulated PC and window library for every viewer test, with a
// temporary drive C: that holds the data files and is the whole DOS path,
// and a way to look at the screen each time a viewer waits for the user.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/pc/pc.h"
#include "tests/winlib/library_reset.h"
#include "winlib/controls/controls.h"

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    root_ =
        fs::temp_directory_path() / ("keldar-viewers-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_ / "help");
    fs::create_directories(root_ / "work");
    saved_cwd_ = fs::current_path();
    fs::current_path(root_ / "work");
    setenv("KELDAR_DRIVES", ("C=" + root_.string()).c_str(), 1);
    setenv("KELDAR_PATH", "C:\\HELP", 1);
    dos_reload_environment();
    reset_library_and_input(PcConfig{});
    colour_schemes_reset();
    front.set_idle_limit(2000);
  }
  void TearDown() override {
    help_open(nullptr);
    if (winlib_state.bottom != nullptr) window_close_all();
    if (mouse_state.present) mouse_shutdown();
    std::filesystem::current_path(saved_cwd_);
    unsetenv("KELDAR_DRIVES");
    unsetenv("KELDAR_PATH");
    dos_reload_environment();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // A data file in the directory of the DOS path (C:\HELP).
  void write_data(const std::string& name, const std::string& content) {
    std::ofstream(root_ / "help" / name, std::ios::binary) << content;
  }

  // At each of the next `waits` waits for the user: the screen is kept, then
  // the key is typed.
  void answer_waits(int waits, std::uint16_t key = ' ') {
    for (int i = 0; i < waits; ++i) {
      front.idle(500).call([this] { screens.push_back(front.screen_text()); }).key(key);
    }
  }
  // The text of row `row` from `column`, `length` characters.
  std::string text(int column, int row, int length) const {
    return front.row_text(row).substr(static_cast<std::size_t>(column),
                                      static_cast<std::size_t>(length));
  }

  HeadlessFrontEnd front;
  std::vector<std::string> screens;  // one per wait, in order

 private:
  std::filesystem::path root_;
  std::filesystem::path saved_cwd_;
};

inline std::string lines_of(int count, const std::string& text) {
  std::string s;
  for (int i = 0; i < count; ++i) s += text + "\n";
  return s;
}
