// What the host holds under one name of a directory, taken as it is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos/host_fs.h"

namespace {

// readlinkat gives no sign that it cut the text, so a result that fills the buffer is read again
// at twice the size: a 256-byte target succeeds with 512.
bool read_link_text(int dir_fd, const char* name, std::string& out) {
  std::string buf(256, '\0');
  for (;;) {
    ssize_t n = readlinkat(dir_fd, name, buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buf.size()) {
      out.assign(buf.data(), static_cast<std::size_t>(n));
      return true;
    }
    // The longest target accepted is therefore 65535 bytes.
    if (buf.size() >= 65536) return false;
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

bool dos_read_host_entry(std::string_view dos_dir, std::string_view host_name, HostEntry& out) {
  out = HostEntry{};
  // One plain name only: a slash would lead fstatat out of the directory, and a NUL would cut the
  // name short at c_str().
  if (host_name.empty() || host_name == "." || host_name == ".." ||
      host_name.find('/') != std::string_view::npos ||
      host_name.find('\0') != std::string_view::npos)
    return false;
  std::string full, host;
  const DirNames* names = nullptr;
  std::shared_ptr<HeldDir> held;
  // A missing directory still resolves as true, with null names, so both are tested.
  if (!dos_full_path(dos_dir, full) || !resolve_dos_dir(full, host, names, &held) ||
      names == nullptr)
    return false;
  LookDir dir(host, held);
  if (dir.fd < 0) return false;
  const int fd = dir.fd;
  std::string name(host_name);
  struct stat st {};
  // A link is described itself, not followed: size and time are its own.
  bool read = fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (read) {
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.mtime_ns =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode)) {
      out.kind = HostEntry::Kind::file;
    } else if (S_ISDIR(st.st_mode)) {
      out.kind = HostEntry::Kind::directory;
    } else if (S_ISLNK(st.st_mode)) {
      out.kind = HostEntry::Kind::link;
      read = read_link_text(fd, name.c_str(), out.link_target);
    } else {
      out.kind = HostEntry::Kind::other;
    }
  }
  // A link whose text could not be read has already filled in size, time and kind.
  if (!read) out = HostEntry{};
  return read;
}
