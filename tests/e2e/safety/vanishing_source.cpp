// Preloaded into the programs under test, as another process would act:
// - the source file KELDAR_TEST_VANISH (a host path) is removed just before
//   it is opened for a copy, between the check of the pair and the copy;
// - the file KELDAR_TEST_ERASING (a host path) is, just before its name is
//   first removed or renamed (the erase), removed, rewritten in place or
//   replaced by a new file, as KELDAR_TEST_ERASING_HOW says ("removed",
//   "rewritten", "replaced").
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);
using UnlinkAt = int (*)(int, const char*, int);
using RenameAt = int (*)(int, const char*, int, const char*);
using RenameAt2 = int (*)(int, const char*, int, const char*, unsigned);

bool opened_for_copying(int flags) {
  return (flags & O_ACCMODE) == O_RDONLY && (flags & O_NONBLOCK) && (flags & O_NOCTTY);
}

// True when `name` relative to `dir` is the host path in the variable `variable`.
bool names(const char* variable, int dir, const char* name) {
  const char* wanted = std::getenv(variable);
  if (wanted == nullptr || *wanted == '\0') return false;
  std::string path;
  if (name[0] != '/') {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    char buffer[4096];
    ssize_t n = dir == AT_FDCWD ? -1 : readlink(link, buffer, sizeof buffer);
    if (n <= 0) return false;
    path.assign(buffer, static_cast<std::size_t>(n));
    path += '/';
  }
  path += name;
  return path == wanted;
}

OpenAt real_openat() {
  static OpenAt real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat"));
  return real;
}

UnlinkAt real_unlinkat() {
  static UnlinkAt real = reinterpret_cast<UnlinkAt>(dlsym(RTLD_NEXT, "unlinkat"));
  return real;
}

// Writes a new version of the file at `path`, of another size and an older
// last-write time than any the tests set.
void write_version(const std::string& path, int flags) {
  int fd = real_openat()(AT_FDCWD, path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
  if (fd < 0) return;
  const char text[] = "changed by another process";
  if (write(fd, text, sizeof text - 1) < 0) {
  }
  timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  futimens(fd, times);
  close(fd);
}

// What another process does to the file being erased, once.
void before_erase(int dir, const char* name) {
  static bool done = false;
  if (done || !names("KELDAR_TEST_ERASING", dir, name)) return;
  done = true;
  std::string path = std::getenv("KELDAR_TEST_ERASING");
  const char* how = std::getenv("KELDAR_TEST_ERASING_HOW");
  std::string_view what = how == nullptr ? "removed" : how;
  if (what == "removed") {
    real_unlinkat()(AT_FDCWD, path.c_str(), 0);
  } else if (what == "rewritten") {
    write_version(path, O_TRUNC);
  } else if (what == "replaced") {
    std::string fresh = path + ".new";
    write_version(fresh, O_CREAT | O_TRUNC);
    std::rename(fresh.c_str(), path.c_str());
  }
}

}  // namespace

extern "C" int openat(int dir, const char* name, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    std::va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  if (opened_for_copying(flags) && names("KELDAR_TEST_VANISH", dir, name))
    real_unlinkat()(dir, name, 0);
  return real_openat()(dir, name, flags, mode);
}

extern "C" int unlinkat(int dir, const char* name, int flags) {
  before_erase(dir, name);
  return real_unlinkat()(dir, name, flags);
}

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static RenameAt real = reinterpret_cast<RenameAt>(dlsym(RTLD_NEXT, "renameat"));
  before_erase(from_dir, from);
  return real(from_dir, from, to_dir, to);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) {
  static RenameAt2 real = reinterpret_cast<RenameAt2>(dlsym(RTLD_NEXT, "renameat2"));
  before_erase(from_dir, from);
  return real(from_dir, from, to_dir, to, flags);
}
