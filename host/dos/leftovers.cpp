// Temporary files of copies: their names, and the removal of those that a
// copy killed outright (SIGKILL) on this machine left behind. What a machine
// that was switched off left stays: after the restart it cannot be told from
// another machine's live temporary.
#include "host/dos/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/dos/dos.h"

namespace {

constexpr char PREFIX[] = ".~keldar.";
constexpr std::size_t MARK_LENGTH = 16;

// The first line of a small file, without its line end; empty when unreadable.
std::string first_line(const char* path) {
  std::FILE* f = std::fopen(path, "re");
  if (!f) return {};
  char buffer[128];
  std::string line = std::fgets(buffer, sizeof buffer, f) ? buffer : "";
  std::fclose(f);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// A process number means one process only within one running kernel (its boot
// id) and one PID namespace: the mark is a hash of both, 16 hex digits. Empty
// when either cannot be told; such a process's temporaries are never removed.
const std::string& own_mark() {
  static const std::string mark = [] {
    std::string boot = first_line("/proc/sys/kernel/random/boot_id");
    char ns[64];
    ssize_t n = readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
    if (boot.empty() || n <= 0) return std::string();
    std::string identity = boot + "\n" + std::string(ns, static_cast<std::size_t>(n));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : identity) hash = (hash ^ c) * 1099511628211ull;
    char text[MARK_LENGTH + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text);
  }();
  return mark;
}

// Off for a run that changes nothing (one that only compares).
std::atomic<bool> removal_on{true};

// The process a temporary name of this machine's PID namespace belongs to; 0
// when the name is no temporary or was made elsewhere.
long temporary_owner(const char* entry) {
  const std::string& mark = own_mark();
  std::size_t length = std::strlen(entry);
  if (mark.empty() || std::strncmp(entry, PREFIX, sizeof PREFIX - 1) != 0 || length < 4 ||
      std::strcmp(entry + length - 4, ".tmp") != 0)
    return 0;
  const char* at = entry + sizeof PREFIX - 1;
  if (std::strncmp(at, mark.c_str(), MARK_LENGTH) != 0 || at[MARK_LENGTH] != '.') return 0;
  at += MARK_LENGTH + 1;
  if (*at < '1' || *at > '9') return 0;
  char* end = nullptr;
  long pid = std::strtol(at, &end, 10);
  if (end == at || *end != '.' || pid <= 0) return 0;
  at = end + 1;
  if (*at < '0' || *at > '9') return 0;
  std::strtoul(at, &end, 10);
  if (end == at || *end != '.') return 0;
  return pid;
}

// A process that has ended but not been reaped yet is gone as well.
bool process_lives(long pid) {
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  std::FILE* f = std::fopen(path, "re");
  if (!f) return true;
  char buffer[512];
  std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  buffer[n] = '\0';
  const char* close_paren = std::strrchr(buffer, ')');
  return !(close_paren && close_paren[1] == ' ' &&
           (close_paren[2] == 'Z' || close_paren[2] == 'X'));
}

}  // namespace

std::string temporary_prefix(long pid) {
  const std::string& mark = own_mark();
  return PREFIX + (mark.empty() ? std::string("-") : mark) + "." + std::to_string(pid) + ".";
}

std::string temporary_name(const std::string& name, unsigned attempt) {
  return temporary_prefix(getpid()) + std::to_string(attempt) + "." + name.substr(0, 100) + ".tmp";
}

void dos_set_leftover_removal(bool on) {
  removal_on = on;
}

bool may_be_leftover(const char* name) {
  return std::strncmp(name, PREFIX, sizeof PREFIX - 1) == 0;
}

bool remove_if_leftover(int dir, const char* name) {
  if (!removal_on) return false;
  long pid = temporary_owner(name);
  if (pid == 0 || pid == getpid() || process_lives(pid)) return false;
  struct stat st {};
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != geteuid())
    return false;
  return unlinkat(dir, name, 0) == 0;
}

void sweep_leftovers(int dir) {
  if (!removal_on) return;  // and not marked as swept: a later run may
  struct stat self {};
  if (fstat(dir, &self) != 0) return;
  static std::vector<std::pair<dev_t, ino_t>> swept;
  for (const auto& [dev, ino] : swept)
    if (dev == self.st_dev && ino == self.st_ino) return;
  if (swept.size() >= 4096) swept.clear();
  swept.emplace_back(self.st_dev, self.st_ino);
  int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return;
  }
  while (dirent* e = readdir(d))
    if (may_be_leftover(e->d_name)) remove_if_leftover(dirfd(d), e->d_name);
  closedir(d);
}
