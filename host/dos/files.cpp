// Files and directories named by DOS paths. Each operation works relative to
// the directory that holds its entry, reached following no link below the
// run's tree roots.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/dos/host_fs.h"
#include "host/dos/leftovers.h"
#include "host/dos/tree_guard.h"

namespace {

// The host path of a DOS path without its trailing backslash (a root keeps it).
bool host_of(std::string_view path, std::string& host) {
  std::string full;
  if (!dos_full_path(path, full)) return false;
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  return dos_host_path(full, host);
}

}  // namespace

namespace {

// The directory holding the entry a DOS path names, and the entry's name.
struct ParentDir {
  int fd = -1;
  std::string name;
  ~ParentDir() {
    if (fd >= 0) close(fd);
  }
};

bool open_parent(std::string_view path, ParentDir& parent) {
  std::string host;
  if (!host_of(path, host)) return false;
  parent.fd = open_parent_guarded(host, parent.name);
  return parent.fd >= 0;
}

}  // namespace

void dos_make_writable(std::string_view path) {
  DirIndexChange change;
  ParentDir parent;
  if (!open_parent(path, parent)) return;
  // The entry itself, never what a link leads to: a copy replaces a link.
  int fd = openat(parent.fd, parent.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
    if (!(st.st_mode & S_IWUSR)) chmod(proc_path, (st.st_mode & 07777) | S_IWUSR);
    // Read-only may stand in the DOS attributes as well; the mode first, since
    // only a writable file's attributes can be written.
    dosattrib_make_writable(proc_path);
  }
  close(fd);
}

int dos_make_dir(std::string_view path) {
  // A new directory changes no entry but its parent: a new name, which the
  // parent's index takes (and with it what is kept of its "." and ".."), and
  // new times. Entries read ahead of other directories stay as read; a step
  // begins before and after, as with every change.
  dir_index_new_step();
  ParentDir parent;
  if (!open_parent(path, parent)) {
    dir_index_new_step();
    return -1;
  }
  int made = mkdirat(parent.fd, parent.name.c_str(), 0777) == 0 ? 0 : -1;
  dir_index_note_change(parent.fd, parent.name);
  dir_index_new_step();
  return made;
}

int dos_remove_dir(std::string_view path) {
  DirIndexChange change;
  ParentDir parent;
  if (!open_parent(path, parent)) return -1;
  // rmdir: only an empty directory, never a link to one.
  int removed = unlinkat(parent.fd, parent.name.c_str(), AT_REMOVEDIR) == 0 ? 0 : -1;
  int err = errno;
  dir_index_note_change(parent.fd, parent.name);
  errno = err;
  return removed;
}

bool dos_is_link(std::string_view path) {
  ParentDir parent;
  struct stat st {};
  return open_parent(path, parent) &&
         fstatat(parent.fd, parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(st.st_mode);
}

namespace {

// True when the entry `name` of `dir` (what a link leads to, as a search reads
// it) is no directory and has the size and last-write time of `expected`.
bool as_expected(int dir, const char* name, const FindRecord& expected) {
  struct stat st {};
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  struct stat to {};
  if (S_ISLNK(st.st_mode) && fstatat(dir, name, &to, 0) == 0) st = to;
  std::uint64_t size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  std::int64_t mtime_ns =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return !S_ISDIR(st.st_mode) && size == expected.size && mtime_ns == expected.mtime_ns;
}

// Renames `from` to `to` in `dir`, never over an entry named `to`.
bool rename_new(int dir, const char* from, const char* to) {
  return renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0;
}

// Erases the entry `name` of `dir` only while it is as `expected`: it is set
// aside under a temporary name first, so that what is looked at is what is
// removed, and put back when it changed. Where the file system cannot rename
// so (FUSE and network file systems, some of which also give a renamed file
// a new last-write time), the look comes just before the removal. 0 when
// erased, 1 when left alone as changed, -1 when it failed (errno says why;
// ENOENT: gone).
int erase_as_expected(int dir, const std::string& name, const FindRecord& expected) {
  // Signals wait while the file is under the temporary name.
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &old);
  std::string aside;
  bool moved = false;
  for (unsigned attempt = 0; attempt < 100 && !moved; ++attempt) {
    aside = temporary_name(name, attempt);
    moved = rename_new(dir, name.c_str(), aside.c_str());
    if (!moved && errno != EEXIST) break;
  }
  int result = -1;
  int err = errno;
  if (!moved && err != ENOENT) {
    result = !as_expected(dir, name.c_str(), expected) ? 1
             : unlinkat(dir, name.c_str(), 0) == 0     ? 0
                                                       : -1;
    err = result == 1 ? 0 : errno;
  } else if (moved) {
    bool alike = as_expected(dir, aside.c_str(), expected);
    if (alike && unlinkat(dir, aside.c_str(), 0) == 0) {
      result = 0;
    } else {
      err = alike ? errno : 0;
      result = alike ? -1 : 1;
      // Should a new entry have taken the name meanwhile, this one stays
      // beside it under a name that no removal of leftovers takes.
      std::string kept = aside.substr(0, aside.size() - 4);
      if (!rename_new(dir, aside.c_str(), name.c_str()))
        rename_new(dir, aside.c_str(), kept.c_str());
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return result;
}

}  // namespace

int dos_erase_file(std::string_view path, const FindRecord* expected) {
  DirIndexChange change;
  ParentDir parent;
  if (!open_parent(path, parent)) return -1;
  struct stat st {};
  // A file or a link; never a directory.
  if (fstatat(parent.fd, parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
    return -1;
  int erased = expected != nullptr ? erase_as_expected(parent.fd, parent.name, *expected)
               : unlinkat(parent.fd, parent.name.c_str(), 0) == 0 ? 0
                                                                  : -1;
  int err = errno;
  dir_index_note_change(parent.fd, parent.name);
  errno = err;
  return erased;
}

bool dos_file_exists(std::string_view path) {
  std::string host;
  struct stat st {};
  return host_of(path, host) && stat(host.c_str(), &st) == 0 &&
         (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

bool dos_get_attrib(std::string_view path, std::uint8_t& attrib) {
  std::string full, host;
  if (!dos_full_path(path, full)) return false;
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  std::size_t slash = full.rfind('\\');
  std::string_view name =
      full.size() == 3 ? std::string_view() : std::string_view(full).substr(slash + 1);
  if (name.empty()) {
    if (!dos_host_path(full, host)) return false;
  } else {
    // The directory's index tells a missing name without a look at the entry.
    const DirNames* names = nullptr;
    if (!dos_name_fits(name) ||
        !resolve_dos_dir(std::string_view(full).substr(0, slash + 1), host, names))
      return false;
    const DirName* found = names ? dir_names_resolve(*names, name) : nullptr;
    if (names && !found) return false;
    host = host_join(host, found ? std::string_view(found->name) : name);
  }
  EntryInfo info;
  if (!read_entry(host, name, info)) return false;
  attrib = info.attrib;
  return true;
}

std::FILE* dos_open_file(std::string_view path, const char* mode) {
  ParentDir parent;
  if (!open_parent(path, parent)) return nullptr;
  bool reading = mode[0] == 'r' && !std::strchr(mode, '+');
  int flags = O_CLOEXEC | O_NOCTTY;
  if (reading) {
    // A link to a file reads as the file; anything but a regular file (a
    // FIFO, a device, a socket) is never opened, so nothing can hang.
    struct stat st {};
    if (fstatat(parent.fd, parent.name.c_str(), &st, 0) != 0) return nullptr;
    if (!S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      return nullptr;
    }
    int fd = openat(parent.fd, parent.name.c_str(), flags | O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      close(fd);
      errno = EINVAL;
      return nullptr;
    }
    std::FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
  }
  if (mode[0] == 'r')
    flags |= O_RDWR;
  else if (std::strchr(mode, '+'))
    flags |= O_RDWR | O_CREAT;
  else
    flags |= O_WRONLY | O_CREAT;
  if (mode[0] == 'w') flags |= O_TRUNC;
  if (mode[0] == 'a') flags |= O_APPEND;
  int fd = openat(parent.fd, parent.name.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, mode);
  if (!f) close(fd);
  return f;
}
