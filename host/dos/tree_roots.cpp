// The run's two tree roots. Below them every open walks the path relative to
// the root held open, following no link, so that a directory swapped for a
// link while the run goes on cannot lead a read or a write elsewhere. The
// roots travel to the run's own command processes in KELDAR_TREE_ROOTS (full
// DOS paths joined by '|', a character no DOS path holds).
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dos/file_copy_ends.h"
#include "host/dos/host_fs.h"
#include "host/dos/tree_guard.h"

namespace {

constexpr const char* ROOTS_VARIABLE = "KELDAR_TREE_ROOTS";

struct TreeRoot {
  std::string dos;   // "C:\WORK\A" (no trailing backslash but a drive's root)
  std::string host;  // its host directory, once translated
  int fd = -1;       // held open once it exists
};

struct TreeRoots {
  std::vector<TreeRoot> roots;
  bool loaded = false;
  bool resolving = false;  // translating a root: no guard meanwhile
};

TreeRoots& tree_roots() {
  static TreeRoots r;
  return r;
}

void forget(TreeRoots& r) {
  // A copy under way may be opening its directories from a root.
  copy_pool_drain();
  for (TreeRoot& root : r.roots) {
    if (root.fd >= 0) close(root.fd);
    root.fd = -1;
    root.host.clear();
  }
}

void add_root(TreeRoots& r, std::string_view dos) {
  std::string full;
  if (dos.empty() || !dos_full_path(dos, full)) return;
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  for (const TreeRoot& root : r.roots)
    if (root.dos == full) return;
  r.roots.push_back(TreeRoot{full, {}, -1});
}

TreeRoots& loaded_roots() {
  TreeRoots& r = tree_roots();
  if (r.loaded) return r;
  r.loaded = true;
  const char* value = std::getenv(ROOTS_VARIABLE);
  if (!value) return r;
  std::string_view text(value);
  while (!text.empty()) {
    std::size_t bar = text.find('|');
    add_root(r, text.substr(0, bar));
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return r;
}

// The root's host directory, and its descriptor once it exists.
void resolve(TreeRoots& r, TreeRoot& root) {
  if (root.fd >= 0) return;
  r.resolving = true;
  std::string host;
  bool ok = dos_host_path(root.dos, host);
  r.resolving = false;
  if (!ok) return;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  root.host = host;
  // The way to the root may hold links: it is opened by its path.
  root.fd = open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool strictly_below(const std::string& root, const std::string& path) {
  if (root.empty()) return false;
  if (root == "/") return path.size() > 1 && path[0] == '/';
  return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
         path[root.size()] == '/';
}

// The deepest root strictly below which the path lies; null when none.
TreeRoot* root_above(TreeRoots& r, const std::string& path) {
  if (r.resolving || path.empty() || path[0] != '/') return nullptr;
  TreeRoot* best = nullptr;
  for (TreeRoot& root : r.roots) {
    resolve(r, root);
    if (strictly_below(root.host, path) && (!best || root.host.size() > best->host.size()))
      best = &root;
  }
  return best;
}

// Whether openat2 works here: found out once, on whichever thread first meets
// a kernel without it.
std::atomic<bool> openat2_works{true};

// `rel` (components joined by '/') opened relative to `dir`, following no link.
int open_beneath(int dir, const std::string& rel, int flags) {
  flags |= O_CLOEXEC | O_NOFOLLOW;
  if (openat2_works.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 8; ++attempt) {
      long fd = syscall(SYS_openat2, dir, rel.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      if (errno == EAGAIN || errno == EINTR) continue;  // a rename raced the walk
      if (errno != ENOSYS && errno != E2BIG && errno != EPERM) return -1;
      break;
    }
    if (errno != ENOSYS && errno != E2BIG && errno != EPERM) return -1;
    openat2_works.store(false, std::memory_order_relaxed);
  }
  // One component at a time, none of them a link.
  int at = dir;
  std::size_t i = 0;
  for (;;) {
    std::size_t slash = rel.find('/', i);
    bool last = slash == std::string::npos;
    std::string part = rel.substr(i, last ? std::string::npos : slash - i);
    if (part == "..") {
      if (at != dir) close(at);
      errno = EXDEV;
      return -1;
    }
    int next = openat(at, part.empty() ? "." : part.c_str(),
                      last ? flags : (O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    int saved = errno;
    if (at != dir) close(at);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    if (last) return next;
    at = next;
    i = slash + 1;
  }
}

// The open of the host directory `path` (no trailing slash).
void plan_dir(TreeRoots& r, const std::string& path, GuardedOpen& plan) {
  plan = GuardedOpen{};
  TreeRoot* root = r.roots.empty() ? nullptr : root_above(r, path);
  if (!root) {
    plan.rel = path;
    return;
  }
  if (root->fd < 0) {
    plan.missing = true;  // the root does not exist, so nothing below it does
    return;
  }
  plan.at = root->fd;
  plan.rel = path.substr(root->host == "/" ? 1 : root->host.size() + 1);
}

int open_planned_as(const GuardedOpen& plan, int flags) {
  flags |= O_DIRECTORY | O_CLOEXEC;
  if (plan.missing) {
    errno = ENOENT;
    return -1;
  }
  if (plan.at < 0) return open(plan.rel.c_str(), flags);
  // The root itself: its held descriptor, not its path.
  if (plan.rel.empty()) return fcntl(plan.at, F_DUPFD_CLOEXEC, 0);
  int fd = open_beneath(plan.at, plan.rel, flags);
  if (fd >= 0 || errno != ENOTDIR) return fd;
  // The directory itself is a link: it is there, but is not followed.
  int entry = open_beneath(plan.at, plan.rel, O_PATH);
  struct stat st {};
  bool link = entry >= 0 && fstat(entry, &st) == 0 && S_ISLNK(st.st_mode);
  if (entry >= 0) close(entry);
  errno = link ? ELOOP : ENOTDIR;
  return -1;
}

}  // namespace

void dos_set_tree_roots(std::string_view dir1, std::string_view dir2) {
  TreeRoots& r = tree_roots();
  forget(r);
  r.roots.clear();
  r.loaded = true;
  add_root(r, dir1);
  add_root(r, dir2);
  std::string value;
  for (const TreeRoot& root : r.roots) {
    if (!value.empty()) value += '|';
    value += root.dos;
  }
  // The commands the run starts keep to the same rule.
  if (value.empty()) {
    unsetenv(ROOTS_VARIABLE);
  } else {
    setenv(ROOTS_VARIABLE, value.c_str(), 1);
  }
}

void tree_guard_use_openat2(bool on) {
  openat2_works.store(on);
}

void tree_roots_forget_hosts() {
  forget(tree_roots());
}

bool below_tree_root(const std::string& host_path) {
  TreeRoots& r = loaded_roots();
  return !r.roots.empty() && root_above(r, host_path) != nullptr;
}

bool within_tree(const std::string& host_dir) {
  TreeRoots& r = loaded_roots();
  if (r.roots.empty() || r.resolving) return false;
  std::string path = host_dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (root_above(r, path)) return true;  // every root resolved on the way
  for (const TreeRoot& root : r.roots)
    if (root.host == path) return true;
  return false;
}

int open_dir_guarded(const std::string& host_dir, int flags) {
  std::string path = host_dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  GuardedOpen plan;
  plan_dir(loaded_roots(), path, plan);
  return open_planned_as(plan, flags);
}

LookDir::LookDir(const std::string& host_dir, const std::shared_ptr<HeldDir>& held) {
  if (held) {
    fd = held->fd;
  } else {
    fd = open_dir_guarded(host_dir, O_PATH);
    owned = fd >= 0;
  }
}

LookDir::~LookDir() {
  if (owned) close(fd);
}

void plan_parent_guarded(const std::string& host_path, GuardedOpen& plan, std::string& name) {
  std::string path = host_path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    name = path;
    plan = GuardedOpen{};
    plan.rel = ".";
    return;
  }
  name = path.substr(slash + 1);
  std::string dir = slash == 0 ? std::string(1, '/') : path.substr(0, slash);
  TreeRoots& r = loaded_roots();
  plan_dir(r, dir, plan);
  if (plan.at >= 0 || plan.missing || r.roots.empty() || r.resolving) return;
  for (TreeRoot& each : r.roots) {
    if (each.fd >= 0 && each.host == dir) {
      plan.at = each.fd;
      plan.rel.clear();
      return;
    }
  }
}

int open_planned(const GuardedOpen& plan) {
  return open_planned_as(plan, O_PATH);
}

int open_parent_guarded(const std::string& host_path, std::string& name) {
  GuardedOpen plan;
  plan_parent_guarded(host_path, plan, name);
  return open_planned(plan);
}
