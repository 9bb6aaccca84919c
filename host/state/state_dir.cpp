// The state directory and canonical paths.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <cstdlib>

#include "host/state/state.h"

namespace {

// Makes dir and its missing parents with mode 0700; an existing one is kept as it is.
bool make_directories(const std::string& dir, std::string& error) {
  // Each stop at a slash or at the end makes one prefix: "/a/b" gives "/a" at 2 and "/a/b" at 4.
  // Starting at 1 keeps the leading slash from yielding an empty part.
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0700) == 0) continue;
    // Kept because the stat below may overwrite errno.
    int saved = errno;
    struct stat st;
    // stat follows links, so a link to a directory counts as one.
    if (saved == EEXIST && stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    error = part + ": " + strerror(saved == EEXIST ? ENOTDIR : saved);
    return false;
  }
  return true;
}

}  // namespace

bool state_directory(std::string& dir, std::string& error) {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      error = "neither XDG_STATE_HOME nor HOME is an absolute path";
      return false;
    }
    base = std::string(home) + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // A base of "/" is emptied first, giving "/keldar" and not "//keldar".
  dir = (base == "/" ? "" : base) + "/keldar";
  return make_directories(dir, error);
}

bool state_canonical_path(std::string_view path, std::string& canonical, std::string& error) {
  std::string text(path);
  // Given a null buffer, realpath allocates the result, which has to be freed once copied.
  char* resolved = realpath(text.c_str(), nullptr);
  if (resolved == nullptr) {
    error = text + ": " + strerror(errno);
    return false;
  }
  canonical = resolved;
  free(resolved);
  return true;
}
