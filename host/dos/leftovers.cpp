// Temporary files of copies: their names, and the removal of those that a
// copy killed outright (SIGKILL, a power cut) left behind.
#include "host/dos/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr char PREFIX[] = ".~keldar.";

// The process a temporary name belongs to; 0 when the name is no temporary.
long temporary_owner(const char* entry) {
  std::size_t length = std::strlen(entry);
  if (std::strncmp(entry, PREFIX, sizeof PREFIX - 1) != 0 || length < 4 ||
      std::strcmp(entry + length - 4, ".tmp") != 0)
    return 0;
  const char* at = entry + sizeof PREFIX - 1;
  char* end = nullptr;
  // ".~keldar.412.0.A.TXT.tmp" gives 412; the attempt number must follow, or the name is no
  // temporary.
  long pid = std::strtol(at, &end, 10);
  if (end == at || *end != '.' || pid <= 0) return 0;
  at = end + 1;
  std::strtoul(at, &end, 10);
  if (end == at || *end != '.') return 0;
  return pid;
}

// A process that has ended but not been reaped yet is gone as well.
bool process_lives(long pid) {
  // EPERM still means that the process exists, under another user.
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  std::FILE* f = std::fopen(path, "re");
  // Without the stat file the process counts as living, so its temporary stays.
  if (!f) return true;
  char buffer[512];
  std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  buffer[n] = '\0';
  // The command name stands in parentheses and may hold a ')' itself, so the state letter is
  // looked for after the last one.
  const char* close_paren = std::strrchr(buffer, ')');
  return !(close_paren && close_paren[1] == ' ' && (close_paren[2] == 'Z' || close_paren[2] == 'X'));
}

}  // namespace

std::string temporary_name(const std::string& name, unsigned attempt) {
  // Cutting the name to 100 bytes keeps the result well below the usual limit of 255 for a host
  // name.
  return PREFIX + std::to_string(getpid()) + "." + std::to_string(attempt) + "." +
         name.substr(0, 100) + ".tmp";
}

bool may_be_leftover(const char* name) {
  return std::strncmp(name, PREFIX, sizeof PREFIX - 1) == 0;
}

bool remove_if_leftover(int dir, const char* name) {
  long pid = temporary_owner(name);
  // This process's own temporaries are spared, as a copy may still be writing them.
  if (pid == 0 || pid == getpid() || process_lives(pid)) return false;
  struct stat st {};
  // A symbolic link is judged as itself, not by its target, and so fails the regular file test.
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != geteuid())
    return false;
  return unlinkat(dir, name, 0) == 0;
}

void sweep_leftovers(int dir) {
  struct stat self {};
  if (fstat(dir, &self) != 0) return;
  static std::vector<std::pair<dev_t, ino_t>> swept;
  for (const auto& [dev, ino] : swept)
    if (dev == self.st_dev && ino == self.st_ino) return;
  // Bounds the list; directories swept before are then merely swept once more.
  if (swept.size() >= 4096) swept.clear();
  // Noted before the directory is opened, so one that cannot be read is not tried at each call.
  swept.emplace_back(self.st_dev, self.st_ino);
  // A descriptor of its own, since closedir closes it and the caller's must stay open.
  int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = fdopendir(fd);
  if (!d) {
    // fdopendir takes over the descriptor only when it succeeds.
    close(fd);
    return;
  }
  while (dirent* e = readdir(d))
    if (may_be_leftover(e->d_name)) remove_if_leftover(dirfd(d), e->d_name);
  closedir(d);
}
