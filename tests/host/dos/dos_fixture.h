// A fresh temporary directory mapped as drive C:, the working directory inside it.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/dos/dos.h"

// Runs `change` in another process and waits for it.
inline void in_other_process(const std::function<void()>& change) {
  // The child works on a copy of this process's memory, so only what `change` does to the file
  // system is seen here; whatever the parent holds in memory stays as it was.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    change();
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the
    // parent.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Keeps the working directory, PATH and TZ from before a test and puts them back after it. A
// derived SetUp must call this one first, as make_dir and make_file build on `root`.
class DosFixture : public ::testing::Test {
 protected:
  std::string root;  // host directory of drive C:

  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_cwd_ = cwd;
    const char* path = getenv("PATH");
    saved_path_ = path ? path : "/usr/bin:/bin";
    const char* tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    saved_tz_ = tz ? tz : "";
    std::string tmpl = (std::filesystem::temp_directory_path() / "keldar-dos-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(realpath(tmpl.c_str(), real), nullptr);
    root = real;
    ASSERT_EQ(chdir(root.c_str()), 0);
    unsetenv("KELDAR_PATH");
    unsetenv("KELDAR_LABELS");
    unsetenv("COMSPEC");
    map_drives("C=" + root);
  }

  void TearDown() override {
    ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
    std::error_code ec;
    // Opens up what a test made read-only, since entries cannot be removed from a directory
    // without write permission. A directory is changed before the increment steps into it. Links
    // are skipped because chmod would follow them and change the target, perhaps outside `root`.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
    std::filesystem::remove_all(root, ec);
    unsetenv("KELDAR_DRIVES");
    unsetenv("KELDAR_PATH");
    unsetenv("KELDAR_LABELS");
    unsetenv("COMSPEC");
    setenv("PATH", saved_path_.c_str(), 1);
    if (had_tz_) {
      setenv("TZ", saved_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    dos_reload_environment();
  }

  void map_drives(const std::string& map) {
    setenv("KELDAR_DRIVES", map.c_str(), 1);
    dos_reload_environment();
  }

  std::string host(const std::string& rel) const { return root + "/" + rel; }

  void make_file(const std::string& rel, const std::string& data = "") {
    std::ofstream(host(rel), std::ios::binary) << data;
  }
  void make_dir(const std::string& rel) { ASSERT_EQ(mkdir(host(rel).c_str(), 0755), 0) << rel; }

  // Names found by a search, in the order given.
  std::vector<std::string> names(const std::string& pattern, std::uint8_t mask = ATTR_ALL_KINDS) {
    std::vector<std::string> out;
    FindRecord rec;
    for (int r = dos_find_first(pattern, mask, rec); r == 0; r = dos_find_next(rec))
      out.push_back(rec.name);
    return out;
  }

  // The record of a search for one name; false when nothing is found.
  bool find_one(const std::string& pattern, FindRecord& rec, std::uint8_t mask = ATTR_ALL_KINDS) {
    // The record stays readable after the close: tests look at its name, attributes and left_out
    // list then.
    bool found = dos_find_first(pattern, mask, rec) == 0;
    dos_find_close(rec);
    return found;
  }

 private:
  std::string saved_cwd_;
  std::string saved_path_;
  // Tells an unset TZ from an empty one, which can mean different zones.
  bool had_tz_ = false;
  std::string saved_tz_;
};

// Directory d of 30 files, d/f00 to d/f29, file i of i bytes: a directory
// whose entries the read-ahead workers read.
class DosThirtyFiles : public DosFixture {
 protected:
  static constexpr int FILES = 30;

  void SetUp() override {
    DosFixture::SetUp();
    make_dir("d");
    for (int i = 0; i < FILES; ++i)
      make_file(name(i), std::string(static_cast<std::size_t>(i), 'x'));
  }

  static std::string name(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "d/f%02d", i);
    return text;
  }

  // Gives the workers time to read every entry ahead.
  static void let_workers_read() {
    timespec wait{0, 100'000'000};
    nanosleep(&wait, nullptr);
  }
};
