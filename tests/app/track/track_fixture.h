// A state directory and two root directories of their own for each test,
// with helpers to read and plant a record's text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/track/track.h"

struct TrackName {
  std::string path;
  TrackStamp side1, side2;
};

inline std::string track_stamp_line(const TrackName& n, const std::string& escaped_path) {
  return std::to_string(n.side1.size) + " " + std::to_string(n.side1.mtime_ns) + " " +
         std::to_string(n.side2.size) + " " + std::to_string(n.side2.mtime_ns) + " " +
         escaped_path + "\n";
}

class TrackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    top = std::filesystem::temp_directory_path() /
          ("keldar-track-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(top / "one");
    std::filesystem::create_directories(top / "two");
    root1 = (top / "one").string();
    root2 = (top / "two").string();
    const char* old_xdg = std::getenv("XDG_STATE_HOME");
    had_xdg = old_xdg != nullptr;
    if (had_xdg) saved_xdg = old_xdg;
    setenv("XDG_STATE_HOME", (top / "state").c_str(), 1);
  }
  void TearDown() override {
    track_abandon();
    if (had_xdg) {
      setenv("XDG_STATE_HOME", saved_xdg.c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    std::filesystem::remove_all(top);
  }

  // Opens the pair in the run's order (or the other).
  int open(bool reversed = false, const std::string& pattern = "*.*", bool subdirs = true) {
    message.clear();
    return reversed ? track_open(root2, root1, pattern, subdirs, message)
                    : track_open(root1, root2, pattern, subdirs, message);
  }
  // Writes a record of these names, found the same by a first run.
  void make_record(const std::vector<TrackName>& names, bool subdirs = true) {
    ASSERT_NE(open(false, "*.*", subdirs), TRACK_BUSY);
    for (const TrackName& n : names) track_found_same(n.path, n.side1, n.side2);
    ASSERT_TRUE(track_commit(message)) << message;
  }
  std::string record_text() const { return read_file(track_record_path()); }
  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  // The version and key lines of the fixture's pair (roots in byte order: "one" before "two").
  std::string key_text(const std::string& pattern = "*.*", bool subdirs = true) const {
    std::string one = std::filesystem::canonical(root1).string();
    std::string two = std::filesystem::canonical(root2).string();
    return "KELDAR record 1\nroot " + one + "\nroot " + two + "\npattern " + pattern +
           "\nsubdirs " + (subdirs ? "1" : "0") + "\n";
  }
  // The whole text of a record of the fixture's pair holding these names (no
  // byte of them escaped).
  std::string record_of(const std::vector<TrackName>& names) const {
    std::size_t bytes = 0;
    for (const TrackName& n : names) bytes += n.path.size();
    std::string text =
        key_text() + "names " + std::to_string(names.size()) + " " + std::to_string(bytes) + "\n";
    for (const TrackName& n : names) text += track_stamp_line(n, n.path);
    return text + "end " + std::to_string(names.size()) + "\n";
  }

  std::filesystem::path top;
  std::string root1, root2;
  std::string message;
  bool had_xdg = false;
  std::string saved_xdg;
};
