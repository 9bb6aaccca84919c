// Whether the entries of a directory can be looked at, not only its names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/dos/host_fs.h"

int dos_dir_search_error(std::string_view dos_dir, std::string& reason) {
  reason.clear();
  std::string full, host;
  const DirNames* names = nullptr;
  std::shared_ptr<HeldDir> held;
  int err = 0;
  if (!dos_full_path(dos_dir, full) || !resolve_dos_dir(full, host, names, &held, &err)) return 0;
  if (names != nullptr) {
    // A lookup of "." inside it needs the right to search it (mode 444 lets
    // the names be listed, but no entry be read).
    LookDir dir(host, held);
    struct stat st {};
    if (dir.fd < 0 || fstatat(dir.fd, ".", &st, 0) != 0) err = errno;
  }
  if (err == ENOENT || err == ENOTDIR) err = 0;
  if (err != 0) reason = std::strerror(err);
  return err;
}
