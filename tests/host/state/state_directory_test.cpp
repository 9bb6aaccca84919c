// Where the state lives: XDG_STATE_HOME when it is an absolute path, else the
// home's .local/state; made private to the user when missing.
#include <sys/stat.h>

#include "host/state/state.h"
#include "state_fixture.h"

namespace {

// The rows leave XDG_STATE_HOME as they set it; TearDown puts back the value from before the test.
// The unset, empty and relative rows all expect the same fallback under HOME.
TEST_F(StateFixture, TheStateDirectoryFollowsXdgRules) {
  struct Case {
    const char* label;
    bool set;
    std::string value;
    std::filesystem::path expected;
  } cases[] = {
      {"set", true, (top / "xdg").string(), top / "xdg" / "keldar"},
      {"set with a trailing slash", true, (top / "xdg2/").string(), top / "xdg2" / "keldar"},
      {"unset", false, "", top / "home" / ".local" / "state" / "keldar"},
      {"empty", true, "", top / "home" / ".local" / "state" / "keldar"},
      {"relative", true, "relative/state", top / "home" / ".local" / "state" / "keldar"},
  };
  for (const Case& c : cases) {
    // Three rows share this tree, so it is cleared before each one. Otherwise the mode checks
    // would see directories made by an earlier row.
    std::filesystem::remove_all(top / "home" / ".local");
    if (c.set) {
      setenv("XDG_STATE_HOME", c.value.c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    std::string dir, error;
    ASSERT_TRUE(state_directory(dir, error)) << c.label << ": " << error;
    EXPECT_EQ(dir, c.expected.string()) << c.label;
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0) << c.label;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.label;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.label;
    ASSERT_EQ(stat(c.expected.parent_path().c_str(), &st), 0) << c.label;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.label << ": a parent it made";
  }
  // A relative value would resolve against the working directory of the test process, so its first
  // component is looked for there.
  EXPECT_FALSE(std::filesystem::exists("relative")) << "a relative XDG_STATE_HOME was used";
}

TEST_F(StateFixture, AnExistingStateDirectoryIsKeptAsItIs) {
  std::filesystem::create_directories(top / "state" / "keldar");
  // chmod is not subject to the umask, so the mode is exactly 0750. It differs from the 0700 of a
  // new directory, so a call that reset the mode would show.
  chmod((top / "state" / "keldar").c_str(), 0750);
  std::string dir, error;
  ASSERT_TRUE(state_directory(dir, error)) << error;
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST_F(StateFixture, AFileInTheWayOfTheStateDirectoryIsAnError) {
  std::filesystem::create_directories(top / "state");
  { std::ofstream((top / "state" / "keldar").string()) << "x"; }
  std::string dir, error;
  // The error text must name the path in the way, not just report failure.
  EXPECT_FALSE(state_directory(dir, error));
  EXPECT_NE(error.find("keldar"), std::string::npos) << error;
}

}  // namespace
