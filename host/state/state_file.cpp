// Reading a file piece by piece, from any offset (so that two threads can
// read one file's parts at once), and writing one whole through a temporary
// renamed over it.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/state/state.h"

namespace {

std::string reason(const std::string& path, int error_number) {
  return path + ": " + strerror(error_number);
}

// The directory to flush after a rename: "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
std::string parent_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int state_read_open(const std::string& path, StateReader& reader, std::uint64_t& size,
                    std::string& error) {
  // A reused reader gives up its earlier descriptor here, so the struct must hold -1 or an open
  // descriptor on entry.
  state_read_close(reader);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return STATE_READ_MISSING;
    error = reason(path, errno);
    return STATE_READ_FAILED;
  }
  struct stat st;
  // The fstat result is tested first, since st is unset when it fails. A directory can be opened
  // read-only, so it has to be turned away here.
  int problem = fstat(fd, &st) != 0    ? errno
                : S_ISDIR(st.st_mode)  ? EISDIR
                : !S_ISREG(st.st_mode) ? EINVAL
                                       : 0;
  if (problem != 0) {
    error = reason(path, problem);
    close(fd);
    return STATE_READ_FAILED;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  reader.fd = fd;
  return STATE_READ_OK;
}

long state_read_at(const StateReader& reader, std::uint64_t offset, char* buffer, std::size_t size,
                   std::string& error) {
  for (;;) {
    // pread leaves the descriptor's file position alone, which is what lets two threads share one
    // reader. It may return fewer bytes than asked before the end.
    ssize_t n = pread(reader.fd, buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) {
      error = strerror(errno);
      return -1;
    }
  }
}

void state_read_close(StateReader& reader) {
  if (reader.fd >= 0) close(reader.fd);
  reader.fd = -1;
}

std::string state_temporary_path(const std::string& path) {
  return path + ".tmp";
}

bool state_write_open(const std::string& path, StateWriter& writer, std::string& error) {
  // Has to run before the names below are replaced: it unlinks writer.temporary, which still names
  // the unfinished earlier write.
  state_write_cancel(writer);
  writer.path = path;
  writer.temporary = state_temporary_path(path);
  writer.fd =
      open(writer.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (writer.fd < 0) {
    error = reason(writer.temporary, errno);
    return false;
  }
  return true;
}

bool state_write_some(StateWriter& writer, std::string_view data, std::string& error) {
  while (!data.empty()) {
    ssize_t n = write(writer.fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = reason(writer.temporary, errno);
      // The writer stays open here, and state_write_cancel then closes it and removes the
      // temporary.
      return false;
    }
    // A write may take only part: if 4 of 10 bytes go out, the loop continues with the other 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool state_write_finish(StateWriter& writer, std::string& error) {
  // Flushed before the rename, or a crash could leave the new name on incomplete data.
  bool flushed = fsync(writer.fd) == 0;
  int saved = errno;
  // close runs whether or not the flush worked, but its errno is used only if fsync succeeded, so
  // the first error is reported.
  if (close(writer.fd) != 0 && flushed) {
    flushed = false;
    saved = errno;
  }
  writer.fd = -1;
  if (!flushed) {
    error = reason(writer.temporary, saved);
    unlink(writer.temporary.c_str());
    return false;
  }
  if (rename(writer.temporary.c_str(), writer.path.c_str()) != 0) {
    error = reason(writer.path, errno);
    unlink(writer.temporary.c_str());
    return false;
  }
  // The rename is on the disk only once the directory is.
  int dir_fd = open(parent_of(writer.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  return true;
}

void state_write_cancel(StateWriter& writer) {
  // After a finish or a failed open fd is -1, so a late cancel unlinks nothing.
  if (writer.fd < 0) return;
  close(writer.fd);
  writer.fd = -1;
  unlink(writer.temporary.c_str());
}

void state_remove_temporary(const std::string& path) {
  unlink(state_temporary_path(path).c_str());
}
