// Preloaded into the programs under test: the source file KELDAR_TEST_VANISH
// (a host path) is removed just before it is opened for a copy, as by another
// process between the check of the pair and the copy.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);

bool opened_for_copying(int flags) {
  return (flags & O_ACCMODE) == O_RDONLY && (flags & O_NONBLOCK) && (flags & O_NOCTTY);
}

bool vanishing(int dir, const char* name) {
  const char* wanted = std::getenv("KELDAR_TEST_VANISH");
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

}  // namespace

extern "C" int openat(int dir, const char* name, int flags, ...) {
  static OpenAt real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat"));
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    std::va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  if (opened_for_copying(flags) && vanishing(dir, name)) unlinkat(dir, name, 0);
  return real(dir, name, flags, mode);
}
