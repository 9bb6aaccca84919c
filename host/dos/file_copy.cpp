// COPY's and XCOPY's file copy: into a temporary file in the target's
// directory, renamed over the target only when it is complete.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "host/dos/dir_index.h"
#include "host/dos/dos.h"
#include "host/dos/file_copy_ends.h"
#include "host/dos/file_copy_signals.h"
#include "host/dos/leftovers.h"
#include "host/dos/tree_guard.h"

namespace {

constexpr std::size_t CHUNK = 1 << 20;

std::string directory_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

CopyStatus status_for_write_error(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return CopyStatus::disk_full;
  return CopyStatus::write_error;
}

// A finished copy that could not take the target's name.
CopyStatus status_for_placing_error(int err) {
  if (err == EACCES || err == EPERM || err == EROFS) return CopyStatus::target_error;
  return status_for_write_error(err);
}

// Copies all of `in` to `out`; the kernel's in-place copy where it can, else
// read and write. `stop`, when set, ends the copy as an interruption does.
// `size` is the source's size when it was opened: a call that gave less than
// asked and reached it met the end of the file (no further call to learn it).
CopyStatus copy_data(int in, int out, std::uint64_t size, int& err, const std::atomic<bool>* stop) {
  bool kernel_copy = true;
  std::string buffer;
  std::uint64_t copied = 0;
  auto at_end = [&](ssize_t n, std::size_t asked) {
    copied += static_cast<std::uint64_t>(n);
    return static_cast<std::size_t>(n) < asked && copied == size;
  };
  for (;;) {
    if (dos_interrupt_pending()) return CopyStatus::interrupted;
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return CopyStatus::interrupted;
    if (kernel_copy) {
      ssize_t n = copy_file_range(in, nullptr, out, nullptr, CHUNK, 0);
      if (n > 0) {
        if (at_end(n, CHUNK)) return CopyStatus::ok;
        continue;
      }
      if (n == 0) return CopyStatus::ok;
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
          errno == EBADF) {
        kernel_copy = false;
        continue;
      }
      err = errno;
      // copy_file_range does not say which side failed; the write errors are
      // the ones it can meet on a healthy source.
      if (err == EIO) return CopyStatus::read_error;
      return status_for_write_error(err);
    }
    if (buffer.empty()) buffer.resize(CHUNK);
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n == 0) return CopyStatus::ok;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // Opened not blocking (see dos_copy_file): blocking from now on.
        if (fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK) == 0) continue;
      }
      err = errno;
      return CopyStatus::read_error;
    }
    ssize_t done = 0;
    while (done < n) {
      ssize_t w = write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        err = errno;
        return status_for_write_error(err);
      }
      done += w;
    }
    if (at_end(n, buffer.size())) return CopyStatus::ok;
  }
}

bool named_temporary_only() {
  if (copy_named_temporary_forced()) return true;
  const char* off = std::getenv("KELDAR_NO_TMPFILE");
  return off && *off && std::strcmp(off, "0") != 0;
}

// A new temporary file in the directory `dir` (its host path `dir_path`):
// unnamed when the file system allows it (nothing can be left behind), else a
// unique name recorded for removal.
int open_temporary(int dir, const std::string& dir_path, const std::string& name, mode_t mode,
                   std::string& temp_name, int& err, bool unnamed_only = false) {
  bool named_only = !unnamed_only && named_temporary_only();
  int fd = named_only ? -1 : openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (named_only) errno = EOPNOTSUPP;
  if (fd >= 0) {
    temp_name.clear();
    return fd;
  }
  // ENOENT: the directory is missing, which the named open below reports too.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
    err = errno;
    return -1;
  }
  if (unnamed_only) {
    err = EOPNOTSUPP;
    return -1;
  }
  // Signals wait while the file is created and recorded, so that a signal
  // never removes a name that is not ours.
  sweep_leftovers(dir);
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&block, sig);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp_name = temporary_name(name, attempt);
    sigprocmask(SIG_BLOCK, &block, &old);
    fd = openat(dir, temp_name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    int open_errno = errno;
    if (fd >= 0) copy_signals_remember((dir_path + "/" + temp_name).c_str());
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (fd >= 0) return fd;
    errno = open_errno;
    if (errno != EEXIST) break;
  }
  err = errno;
  temp_name.clear();
  return -1;
}

// Gives the finished temporary file the target's name, replacing it.
// `dir` is the directory of both, `target` the target's name in it; a link
// there is replaced itself.
bool put_in_place(int fd, const std::string& temp_name, int dir, const std::string& target,
                  int& err) {
  if (!temp_name.empty()) {
    if (renameat(dir, temp_name.c_str(), dir, target.c_str()) == 0) return true;
    err = errno;
    return false;
  }
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  // No target yet: link the file under its name directly; by its
  // descriptor where the kernel lets this process (no path to look up), else
  // through /proc.
  static std::atomic<bool> by_descriptor{true};
  int link_errno = ENOENT;
  if (by_descriptor.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", dir, target.c_str(), AT_EMPTY_PATH) == 0) return true;
    link_errno = errno;
    if (link_errno == ENOENT || link_errno == EPERM || link_errno == EINVAL) by_descriptor = false;
  }
  if (link_errno != EEXIST) {
    if (linkat(AT_FDCWD, proc_path, dir, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    link_errno = errno;
  }
  errno = link_errno;
  if (errno != EEXIST) {
    err = errno;
    return false;
  }
  // Replace: link under a unique name, then rename over the target. Signals
  // wait until the name is gone again.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGHUP);
  sigaddset(&block, SIGQUIT);
  sigprocmask(SIG_BLOCK, &block, &old);
  bool done = false;
  for (unsigned attempt = 0; attempt < 100 && !done; ++attempt) {
    std::string link_name = temporary_name(target, attempt);
    if (linkat(AT_FDCWD, proc_path, dir, link_name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      err = errno;
      break;
    }
    if (renameat(dir, link_name.c_str(), dir, target.c_str()) == 0) {
      done = true;
    } else {
      err = errno;
      unlinkat(dir, link_name.c_str(), 0);
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return done;
}

}  // namespace

namespace {

// The process's file creation mask, read once without changing it (umask()
// would set it, for a moment, under the other threads' feet); -1 when unknown.
int creation_mask() {
  static const int mask = [] {
    std::FILE* f = std::fopen("/proc/self/status", "re");
    if (!f) return -1;
    char line[256];
    int found = -1;
    while (std::fgets(line, sizeof line, f)) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        found = static_cast<int>(value & 0777);
        break;
      }
    }
    std::fclose(f);
    return found;
  }();
  return mask;
}

// The mode of a copy, as cp gives a new file: the source's permission bits
// less the creation mask (a stick shows every file as 0777), never set-id or
// sticky, and always with the owner write bit (a DOS copy is never read-only).
mode_t new_file_mode(mode_t source_mode) {
  int mask = creation_mask();
  mode_t taken = mask < 0 ? 0 : static_cast<mode_t>(mask);
  return (source_mode & 0777 & ~taken) | S_IWUSR;
}

// True when a file created in the host directory `dir` with `mode` is to be
// left with the mode it gets: the creation mask takes nothing from it and no
// default ACL of the directory narrows it, or the mask is unknown (the kernel
// applies it). Then no fchmod is needed after. The answer for the last
// directory is kept (copies come a directory at a time).
bool created_with_final_mode(int dir, const std::string& dir_path, mode_t mode) {
  int mask = creation_mask();
  if (mask < 0) return true;
  if ((mode & static_cast<mode_t>(mask)) != 0) return false;
  thread_local std::string last_dir;
  thread_local bool last_has_acl = true;
  if (last_dir.empty() || last_dir != dir_path) {
    // The directory is held by an O_PATH descriptor: read through its name
    // in /proc, which is that very directory.
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", dir);
    errno = 0;
    ssize_t n = getxattr(proc_path, "system.posix_acl_default", nullptr, 0);
    last_has_acl = !(n < 0 && (errno == ENODATA || errno == EOPNOTSUPP || errno == ENOTSUP));
    last_dir = dir_path;
  }
  return !last_has_acl;
}

// A mode the target's file system cannot hold (FAT, exFAT, NTFS through FUSE
// or the kernel): not an error, as with cp.
bool mode_not_held(int err) {
  return err == EPERM || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP;
}

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Opens the source `name` in the directory `dir` for reading: a regular
// file, or a link to one. Anything else (a FIFO, a device, a socket) is never
// opened.
int open_source_at(int dir, const std::string& name, struct stat& st, int& err) {
  if (fstatat(dir, name.c_str(), &st, 0) != 0) {
    err = errno;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  // Not blocking: should the entry have become a FIFO meanwhile, the open
  // must not hang before it is seen to be one.
  int in = openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) {
    err = errno;
    return -1;
  }
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = errno ? errno : EINVAL;
    close(in);
    return -1;
  }
  return in;
}

}  // namespace

namespace {

// The copy of the open source `in` (its status `st`) into the directory
// `dir` (host path `target_dir`) under `target_name`. Closes `in`.
// `pooled`: the copy is made through an unnamed temporary file only, and left
// unnamed in `pooled->made` for copy_put_in_place (see PooledMaking).
CopyStatus copy_into(int in, const struct stat& st, int dir, const std::string& target_dir,
                     const std::string& target_name, int& err, PooledMaking* pooled = nullptr) {
  bool unnamed_only = pooled != nullptr;
  // A regular file reads alike with or without O_NONBLOCK; the read loop
  // clears it should the file system ever ask to wait.
  mode_t mode = new_file_mode(st.st_mode);
  // The signal handlers' record of copies under way is the program's
  // thread's: a pooled copy, in an unnamed temporary file, leaves nothing for
  // a signal to clean up, and a signal meanwhile is handled as between copies.
  std::optional<CopySignalGuard> guard;
  if (pooled == nullptr) guard.emplace();
  std::string temp_name;
  // Made with its final mode where nothing narrows it, else owner-only until
  // the mode is set exactly.
  bool final_mode = created_with_final_mode(dir, target_dir, mode);
  int out = open_temporary(dir, target_dir, target_name, final_mode ? mode : S_IRUSR | S_IWUSR,
                           temp_name, err, unnamed_only);
  if (out < 0) {
    close(in);
    if (unnamed_only && err == EOPNOTSUPP) pooled->named_needed = true;
    return err == ENOSPC || err == EDQUOT ? CopyStatus::disk_full : CopyStatus::target_error;
  }
  CopyStatus status = copy_data(in, out, static_cast<std::uint64_t>(st.st_size), err,
                                pooled ? pooled->stop : nullptr);
  close(in);
  if (status == CopyStatus::ok) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The mode the umask would have narrowed, and the time, both exactly.
    if (!final_mode && fchmod(out, mode) != 0 && !mode_not_held(errno)) {
      err = errno;
      status = CopyStatus::write_error;
    } else if (futimens(out, times) != 0) {
      err = errno;
      status = CopyStatus::write_error;
    }
  }
  // A named temporary file is closed before it takes the target's place (a
  // late write error shows there); an unnamed one needs its descriptor to be
  // given a name.
  if (!temp_name.empty()) {
    if (close(out) != 0 && status == CopyStatus::ok) {
      err = errno;
      status = status_for_write_error(err);
    }
    out = -1;
  }
  if (status == CopyStatus::ok && dos_interrupt_pending()) status = CopyStatus::interrupted;
  if (status == CopyStatus::ok && pooled != nullptr) {
    pooled->made = out;
    return status;
  }
  if (status == CopyStatus::ok && !put_in_place(out, temp_name, dir, target_name, err))
    status = status_for_placing_error(err);
  if (out >= 0) close(out);
  if (status == CopyStatus::ok && !temp_name.empty()) {
    // Some file systems (FAT through FUSE) stamp a file renamed over another
    // with the time of the rename: the time is set once more. The data are
    // in place either way.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(dir, target_name.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  if (status != CopyStatus::ok && !temp_name.empty()) unlinkat(dir, temp_name.c_str(), 0);
  if (!temp_name.empty()) copy_signals_remember(nullptr);
  return status;
}

}  // namespace

namespace {

// The directory the check looked in, where it is the directory of `path`.
// A path that ends in a slash names no entry of that directory.
std::shared_ptr<HeldDir> held_for(const DosLookedIn* in, const std::string& path) {
  if (in == nullptr || in->dir == nullptr || in->dir->fd < 0) return nullptr;
  if (path.empty() || path.back() == '/') return nullptr;
  return in->host_dir == directory_of(path) ? in->dir : nullptr;
}

// The name of the entry `path` names in its directory (no slash at its end).
std::string last_name(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// The planned open of one end, or its held descriptor.
int open_end(const GuardedOpen& way, const std::shared_ptr<HeldDir>& held) {
  return held ? held->fd : open_planned(way);
}

void close_end(int& fd, std::shared_ptr<HeldDir>& held) {
  if (fd >= 0 && !held) close(fd);
  fd = -1;
  held.reset();
}

// One end: its held directory where the check left one, else the planned
// open of its parent.
void plan_end(const std::string& path, const DosLookedIn* in, GuardedOpen& way, std::string& name,
              std::shared_ptr<HeldDir>& held) {
  held = held_for(in, path);
  if (held)
    name = last_name(path);
  else
    plan_parent_guarded(path, way, name);
}

// The parent directory of `path`: the held one where the check left one,
// else opened (guarded), its descriptor then in `opened`.
int parent_of(const std::string& path, const DosLookedIn* in, std::string& name,
              Descriptor& opened) {
  GuardedOpen way;
  std::shared_ptr<HeldDir> held;
  plan_end(path, in, way, name, held);
  int fd = open_end(way, held);
  if (!held) opened.fd = fd;
  return fd;
}

}  // namespace

CopyStatus dos_copy_file(const std::string& source, const std::string& target, int* errno_out,
                         const DosLookedIn* source_in, const DosLookedIn* target_in) {
  DirIndexChange change;
  int err = 0;
  auto fail = [&](CopyStatus s) {
    if (errno_out) *errno_out = err;
    return s;
  };
  struct stat st {};
  std::string source_name;
  Descriptor source_opened;
  int source_dir = parent_of(source, source_in, source_name, source_opened);
  if (source_dir < 0) {
    err = errno;
    return fail(CopyStatus::source_error);
  }
  int in = open_source_at(source_dir, source_name, st, err);
  if (in < 0) return fail(CopyStatus::source_error);
  std::string target_name;
  Descriptor target_opened;
  int target_dir = parent_of(target, target_in, target_name, target_opened);
  if (target_dir < 0) {
    err = errno;
    close(in);
    return fail(CopyStatus::target_error);
  }
  CopyStatus status = copy_into(in, st, target_dir, directory_of(target), target_name, err);
  dir_index_note_change(target_dir, target_name);
  return status == CopyStatus::ok ? status : fail(status);
}

void copy_ends_plan(const std::string& source, const std::string& target,
                    const DosLookedIn* source_in, const DosLookedIn* target_in, CopyEnds& ends) {
  plan_end(source, source_in, ends.source_way, ends.source_name, ends.source_held);
  plan_end(target, target_in, ends.target_way, ends.target_name, ends.target_held);
  ends.target_dir_path = directory_of(target);
}

bool copy_ends_open(CopyEnds& ends) {
  ends.source_dir = open_end(ends.source_way, ends.source_held);
  if (ends.source_dir < 0) return false;
  ends.target_dir = open_end(ends.target_way, ends.target_held);
  if (ends.target_dir < 0) {
    copy_ends_close_source(ends);
    return false;
  }
  return true;
}

void copy_ends_close_source(CopyEnds& ends) {
  close_end(ends.source_dir, ends.source_held);
}

void copy_ends_close(CopyEnds& ends) {
  close_end(ends.source_dir, ends.source_held);
  close_end(ends.target_dir, ends.target_held);
}

CopyStatus copy_between(const CopyEnds& ends, int& err, PooledMaking& making) {
  making.named_needed = false;
  making.made = -1;
  struct stat st {};
  int in = open_source_at(ends.source_dir, ends.source_name, st, err);
  if (in < 0) return CopyStatus::source_error;
  return copy_into(in, st, ends.target_dir, ends.target_dir_path, ends.target_name, err, &making);
}

CopyStatus copy_put_in_place(int& made, const CopyEnds& ends, int& err) {
  CopyStatus status = CopyStatus::ok;
  if (dos_interrupt_pending()) {
    status = CopyStatus::interrupted;
  } else if (!put_in_place(made, "", ends.target_dir, ends.target_name, err)) {
    status = status_for_placing_error(err);
  }
  close(made);
  made = -1;
  return status;
}
