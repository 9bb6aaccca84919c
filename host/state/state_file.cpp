// Reading a file whole, and writing one whole through a temporary renamed over it.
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

std::string parent_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

int state_read_file(const std::string& path, std::string& data, std::size_t max_bytes,
                    std::string& error) {
  data.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return STATE_READ_MISSING;
    error = reason(path, errno);
    return STATE_READ_FAILED;
  }
  struct stat st;
  errno = 0;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int saved = errno;
    if (saved == 0) saved = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    error = reason(path, saved);
    close(fd);
    return STATE_READ_FAILED;
  }
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    close(fd);
    return STATE_READ_TOO_LARGE;
  }
  // The size is a hint: the read goes on to the end of the file, within the limit.
  data.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == data.size()) {
      if (data.size() > max_bytes) {
        close(fd);
        data.clear();
        return STATE_READ_TOO_LARGE;
      }
      data.resize(data.size() * 2);
    }
    ssize_t n = read(fd, data.data() + have, data.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = reason(path, errno);
      close(fd);
      data.clear();
      return STATE_READ_FAILED;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  close(fd);
  if (have > max_bytes) {
    data.clear();
    return STATE_READ_TOO_LARGE;
  }
  data.resize(have);
  return STATE_READ_OK;
}

std::string state_temporary_path(const std::string& path) {
  return path + ".tmp";
}

bool state_write_file(const std::string& path, std::string_view data, std::string& error) {
  std::string temporary = state_temporary_path(path);
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = reason(temporary, errno);
    return false;
  }
  if (!write_all(fd, data) || fsync(fd) != 0) {
    error = reason(temporary, errno);
    close(fd);
    unlink(temporary.c_str());
    return false;
  }
  if (close(fd) != 0) {
    error = reason(temporary, errno);
    unlink(temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    error = reason(path, errno);
    unlink(temporary.c_str());
    return false;
  }
  // The rename is on the disk only once the directory is.
  std::string dir = parent_of(path);
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  return true;
}

void state_remove_temporary(const std::string& path) {
  unlink(state_temporary_path(path).c_str());
}
