// A temporary home and state directory for each test, and a child process
// that runs a body and reports back through a pipe.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

// Starts body in a child process; it ends the child with its result.
inline pid_t start_child(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}
// The child's result, or 128 + the signal that ended it.
inline int wait_child(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class StateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keldar-state-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    top = pattern;
    save("HOME", had_home, saved_home);
    save("XDG_STATE_HOME", had_xdg, saved_xdg);
    setenv("HOME", (top / "home").c_str(), 1);
    setenv("XDG_STATE_HOME", (top / "state").c_str(), 1);
    std::filesystem::create_directories(top / "home");
    std::filesystem::create_directories(top / "one");
    std::filesystem::create_directories(top / "two");
    root1 = (top / "one").string();
    root2 = (top / "two").string();
  }
  void TearDown() override {
    restore("HOME", had_home, saved_home);
    restore("XDG_STATE_HOME", had_xdg, saved_xdg);
    std::filesystem::remove_all(top);
  }

  std::filesystem::path top;
  std::string root1, root2;

 private:
  static void save(const char* name, bool& had, std::string& value) {
    const char* now = std::getenv(name);
    had = now != nullptr;
    if (had) value = now;
  }
  static void restore(const char* name, bool had, const std::string& value) {
    if (had) {
      setenv(name, value.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  bool had_home = false, had_xdg = false;
  std::string saved_home, saved_xdg;
};
