// Attributes, stamp and size of a directory entry, read fresh from the host.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/dos/host_fs.h"

namespace {

// File systems (by device) that said they hold no extended attributes: their
// entries are not asked again. Few: one per mounted file system at most.
// Entries are read on a worker thread too: the list has a lock.
struct WithoutXattrs {
  std::mutex lock;
  std::vector<dev_t> devs;
  bool has(dev_t dev) {
    std::lock_guard<std::mutex> hold(lock);
    return std::find(devs.begin(), devs.end(), dev) != devs.end();
  }
  void add(dev_t dev) {
    std::lock_guard<std::mutex> hold(lock);
    if (std::find(devs.begin(), devs.end(), dev) == devs.end()) devs.push_back(dev);
  }
};

// Never destroyed: the worker may read an entry while the program ends.
WithoutXattrs& without_xattrs() {
  static WithoutXattrs* none = new WithoutXattrs;
  return *none;
}

// getxattrat (Linux 6.13): an attribute of an entry named relative to a
// directory, so that the kernel walks one name instead of the whole path. Not
// in the C library's headers yet; where the kernel lacks it, the path is used.
#if defined(__x86_64__) || defined(__aarch64__)
constexpr long GETXATTRAT = 464;
#else
constexpr long GETXATTRAT = -1;
#endif
struct XattrArgs {
  std::uint64_t value;
  std::uint32_t size;
  std::uint32_t flags;
};
std::atomic<bool> getxattrat_works{GETXATTRAT >= 0};

ssize_t dosattrib_value(const std::string& host_path, const HeldDir* dir, const char* name,
                        char* value, std::size_t size) {
  if (dir && getxattrat_works) {
    XattrArgs args{reinterpret_cast<std::uintptr_t>(value), static_cast<std::uint32_t>(size), 0};
    long n = syscall(GETXATTRAT, dir->fd, name, 0, "user.DOSATTRIB", &args, sizeof args);
    if (n >= 0 || (errno != ENOSYS && errno != EPERM && errno != EINVAL))
      return static_cast<ssize_t>(n);
    getxattrat_works = false;  // refused: the path from now on
  }
  return getxattr(host_path.c_str(), "user.DOSATTRIB", value, size);
}

// The read-only, hidden and system bits the entry's user.DOSATTRIB gives, if it has one.
std::uint8_t dosattrib_of(const std::string& host_path, const HeldDir* dir, const char* name,
                          dev_t dev) {
  WithoutXattrs& none = without_xattrs();
  if (none.has(dev)) return 0;
  char value[256];
  ssize_t n = dosattrib_value(host_path, dir, name, value, sizeof value);
  if (n > 0) return dosattrib_bits(value, static_cast<std::size_t>(n));
  if (n < 0 && errno == ERANGE) {  // a long value: version 2 holds a name
    std::vector<char> whole(65536);
    n = dosattrib_value(host_path, dir, name, whole.data(), whole.size());
    return n > 0 ? dosattrib_bits(whole.data(), static_cast<std::size_t>(n)) : 0;
  }
  if (n < 0 && errno == ENOTSUP) none.add(dev);
  return 0;
}

std::atomic<std::uint64_t> entries_read{0};

}  // namespace

std::uint64_t dos_entries_read() {
  return entries_read.load(std::memory_order_relaxed);
}

HeldDir::~HeldDir() {
  if (fd >= 0) close(fd);
}

bool read_entry(const std::string& host_path, std::string_view name, EntryInfo& out,
                const HeldDir* dir, EntryId* id) {
  entries_read.fetch_add(1, std::memory_order_relaxed);
  // Relative to the held directory, the kernel walks one name, not the path.
  int at = dir ? dir->fd : AT_FDCWD;
  const char* where = dir ? name.data() : host_path.c_str();
  struct stat link {};
  if (fstatat(at, where, &link, AT_SYMLINK_NOFOLLOW) != 0) return false;
  struct stat st = link;
  bool broken = false;
  if (S_ISLNK(link.st_mode) && fstatat(at, where, &st, 0) != 0) {
    broken = true;
    st = link;
  }
  std::uint8_t attrib = 0;
  if (broken || (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))) attrib |= ATTR_SYSTEM;
  if (!broken && S_ISDIR(st.st_mode)) attrib |= ATTR_DIRECTORY;
  if (!broken && !(st.st_mode & S_IWUSR)) attrib |= ATTR_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..") attrib |= ATTR_HIDDEN;
  if (!broken) attrib |= dosattrib_of(host_path, dir, where, st.st_dev);
  out.attrib = attrib;
  out.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  out.stamp = dos_stamp_from_time(st.st_mtime);
  out.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  out.dir_link = S_ISLNK(link.st_mode) && !broken && S_ISDIR(st.st_mode);
  out.shared = S_ISLNK(link.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1);
  if (id)
    *id = EntryId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}
