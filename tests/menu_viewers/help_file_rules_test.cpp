// The shipped help file: the rules every help file must keep, checked line by
// line and through the library's own reading, and every topic the program
// asks for present with text that fits a centred window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "tests/winlib/library_reset.h"
#include "winlib/controls/controls.h"

namespace {

// The data file as the build installs it beside the program.
std::string data_file(const std::string& name) {
  const char* build = std::getenv("KELDAR_BUILD");
  return std::string(build != nullptr ? build : ".") + "/" + name;
}

std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const char* const PROGRAM_TOPICS[] = {
    "mainwd", "dr1", "dir1", "dr2", "dir2", "files",     "B",      "C", "D",
    "E",      "F",   "I",    "N",   "O",    "Q",         "R",      "S", "W",
    "Y",      "T",   "F9",   "F10", "Esc",  "/B forced", "buttwd",
};

TEST(ShippedHelpFile, KeepsTheLineRulesAndEndsWithTheEndLine) {
  const std::vector<std::string> lines = file_lines(data_file("KELDAR.HLP"));
  ASSERT_FALSE(lines.empty()) << "KELDAR.HLP is missing or empty in the build";
  EXPECT_EQ(lines.front().rfind('(', 0), 0u) << "the first line starts a topic";
  EXPECT_EQ(lines.back(), "(end)");
  int topic_lines = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    EXPECT_LE(line.size(), 78u) << "line " << i + 1 << ": " << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << "line " << i + 1;
    EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << i + 1 << " holds a tab";
    if (!line.empty() && line[0] == '(' && line.find(')') != std::string::npos) {
      topic_lines = 0;
    } else {
      EXPECT_LE(++topic_lines, 400) << "line " << i + 1;
    }
  }
}

class ShippedHelpTopics : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KELDAR_DRIVES");
    dos_reload_environment();
    reset_library_and_input(PcConfig{});
    std::string dos;
    ASSERT_TRUE(dos_from_host_path(data_file("KELDAR.HLP"), dos));
    ASSERT_EQ(help_open(dos.c_str()), 0)
        << "the library refuses the file, code " << winlib_state.last_error;
  }
  void TearDown() override { help_open(nullptr); }
};

const HelpTopic* find_topic(const char* name) {
  for (const HelpTopic* t = help_topics(); t != nullptr; t = t->next) {
    if (std::string(t->name) == std::string(name).substr(0, HELP_NAME_LENGTH)) return t;
  }
  return nullptr;
}

TEST_F(ShippedHelpTopics, EveryProgramTopicIsThereOnceAndFitsItsCentredWindow) {
  for (const char* name : PROGRAM_TOPICS) {
    const HelpTopic* topic = find_topic(name);
    ASSERT_NE(topic, nullptr) << name;
    EXPECT_GE(topic->height, 5) << name << ": real help, not a stub";
    // The viewer shows the topic two columns wider, centred on an 80 x 25
    // screen: 39 - w / 2 must not fall off the left edge.
    const int w = topic->width + 2, h = topic->height;
    EXPECT_GE(39 - w / 2, 0) << name;
    EXPECT_LE(39 - w / 2 + w, 80) << name;
    EXPECT_GE(12 - h / 2, 0) << name;
    EXPECT_LE(12 - h / 2 + h, 25) << name;
  }
  int count = 0;
  for (const HelpTopic* t = help_topics(); t != nullptr; t = t->next) ++count;
  EXPECT_EQ(count, static_cast<int>(std::size(PROGRAM_TOPICS))) << "one topic per name";
}

}  // namespace
