// Directory name index. A lookup costs one stat of the directory and one hash
// probe, whatever the directory's size, and never answers from a stale index:
//
// - Where the file system reports every change to the kernel's notification
//   queue (local file systems), each index has an inotify watch, set before the
//   directory is read; the queued creations, removals and renames are applied
//   to the index before every use, so a directory that keeps changing (copies
//   land in it) is never read again.
// - On such a file system without a watch (notifications off, or the queue
//   overflowed), an index is trusted only while the directory's identity and
//   change times (ns) are what they were when it was read, and only if it was
//   read clearly after the last change: a change made within the timestamp
//   granularity of the read could leave the times as they were. An index
//   whose directory's times have not moved since they last matched it (and
//   were trusted then) is used without further checks.
// - Elsewhere (FUSE, network file systems) a directory's times may stand still
//   or lag behind a change made past this kernel: an index holds only for the
//   look it was read in (see dir_index_new_look), with this program's own
//   changes applied to it, and is read again in the next.
//
// Each index carries a generation that moves with every change to its names,
// so that what was derived from indexes (a translated path) can be checked by
// their marks alone. Mounts change what a path leads to without notifications:
// the mount table is watched as well, and every change to it is counted.
#include "host/dos/dir_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "host/dos/dir_prefetch.h"
#include "host/dos/dos.h"
#include "host/dos/host_fs.h"
#include "host/dos/index_disposal.h"
#include "host/dos/tree_guard.h"

namespace {

// Enough for the ancestors of a deep scan on both sides and the directories
// read ahead; more only makes memory grow with the tree.
constexpr std::size_t MAX_DIRS = 128;
constexpr std::size_t MAX_NAMES = 1'000'000;
// The names kept beyond those of held directories (the descent's own, see
// dos_dir_hold_names): beyond them only the most recently used indexes stay
// (the directories walked and those read ahead), so that large directories
// the scan has left do not pile up.
constexpr std::size_t NAME_BUDGET = 4'096;
constexpr std::size_t MIN_DIRS = 16;

constexpr std::uint32_t WATCH_EVENTS =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

constexpr std::uint64_t NO_PATH_EPOCH = UINT64_MAX;

std::int64_t ns_of(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct CachedDir {
  // The file system reports every change to this kernel: its times can be
  // trusted. Else the index holds for the look it was read in only.
  bool reported = true;
  std::uint64_t read_look = 0;
  std::int64_t mtime = 0;
  std::int64_t ctime = 0;
  bool times_trusted = false;  // read clearly after the directory's last change
  int watch = -1;              // inotify watch following the directory, or -1
  bool events_lost = false;    // the queue overflowed: the watch's account has gaps
  std::uint64_t last_use = 0;
  std::uint64_t generation = 0;  // unique across indexes: a new index never repeats one
  std::uint64_t fresh_step = 0;  // the step in which it was last brought up to date
  // As the names were last read: the generation then, and the last-write
  // time seen just before.
  std::uint64_t read_generation = 0;
  std::int64_t read_mtime = 0;
  std::size_t count = 0;
  DirNames names;
};

struct IndexCache {
  std::unordered_map<DirKey, CachedDir, DirKeyHash> dirs;
  std::unordered_map<int, DirKey> by_watch;
  std::size_t total_names = 0;
  std::uint64_t tick = 0;
  std::uint64_t reads = 0;
  std::uint64_t changes = 0;  // the last generation given out
  int notify_fd = -1;
  int mounts_fd = -1;  // the mount table, polled for changes
  // The directories above each drive root that translations rely on, in a
  // queue of their own: watch -> the name below it on the way to the root.
  int anchor_fd = -1;
  // The three queues above in one set, so that a look at them all is one
  // cheap system call (-1: each is polled).
  int ready_fd = -1;
  std::unordered_map<int, std::string> anchors;
  std::vector<std::string> anchored_roots;
  // Counts every change that can make a path lead elsewhere without a
  // notification of the indexes: the mount table, the way to a drive root.
  std::uint64_t path_epoch = 0;
  bool notifications = true;
  // See dir_index_walk_opened: the current step, and the walks open now.
  // The step may be moved on from any thread (a copy ends on a worker).
  std::atomic<std::uint64_t> step{1};
  std::size_t open_walks = 0;
  // The step in which the queues were last read: every index is then as up to
  // date as a read in this step makes it.
  std::uint64_t taken_step = 0;
  std::uint64_t drops = 0;                        // indexes forgotten
  std::unordered_map<dev_t, bool> local_devices;  // see reports_every_change
  bool all_unreported = false;                    // see dir_index_treat_all_as_unreported
  // See dir_index_new_look; whether an index of a file system that does not
  // report its changes was kept since the indexes were last cleared.
  std::uint64_t look = 1;
  bool unreported_kept = false;
  // The directories held by dos_dir_hold_names, once per hold.
  std::vector<DirKey> held;
};

bool forked = false;

IndexCache& cache() {
  static IndexCache c;
  return c;
}

// A child made by fork shares the parent's notification queue: reading it
// would take the parent's events. The child leaves that queue to the parent
// and starts its own.
void leave_parent_queue(IndexCache& c) {
  forked = false;
  if (c.notify_fd < 0) return;
  close(c.notify_fd);  // the parent's queue and watches stay as they are
  c.notify_fd = -1;
  // The mount table's change mark is shared with the parent as well.
  if (c.mounts_fd >= 0) close(c.mounts_fd);
  c.mounts_fd = -1;
  if (c.anchor_fd >= 0) close(c.anchor_fd);
  c.anchor_fd = -1;
  // The set is shared with the parent too: it is left as it is.
  if (c.ready_fd >= 0) close(c.ready_fd);
  c.ready_fd = -1;
  c.anchors.clear();
  c.anchored_roots.clear();
  ++c.path_epoch;
  c.by_watch.clear();
  for (auto& [key, d] : c.dirs) d.watch = -1;  // from now on checked by their times
}

std::uint64_t current_step() {
  return cache().step;
}

IndexCache& current_cache() {
  IndexCache& c = cache();
  if (forked) leave_parent_queue(c);
  return c;
}

enum : std::uint32_t { READY_NOTIFY, READY_MOUNTS, READY_ANCHORS };

bool add_anchor_queue(IndexCache& c) {
  epoll_event anchors{};
  anchors.events = EPOLLIN;
  anchors.data.u32 = READY_ANCHORS;
  return epoll_ctl(c.ready_fd, EPOLL_CTL_ADD, c.anchor_fd, &anchors) == 0;
}

void open_queue(IndexCache& c) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    pthread_atfork(nullptr, nullptr, [] { forked = true; });
  }
  c.notify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Polling the mount table reports each change to it once.
  if (c.notify_fd >= 0 && c.mounts_fd < 0)
    c.mounts_fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (c.notify_fd < 0 || c.mounts_fd < 0) return;
  if (c.ready_fd < 0) c.ready_fd = epoll_create1(EPOLL_CLOEXEC);
  if (c.ready_fd < 0) return;
  epoll_event notified{};
  notified.events = EPOLLIN;
  notified.data.u32 = READY_NOTIFY;
  epoll_event mounts{};
  mounts.events = EPOLLPRI;
  mounts.data.u32 = READY_MOUNTS;
  if (epoll_ctl(c.ready_fd, EPOLL_CTL_ADD, c.notify_fd, &notified) != 0 ||
      epoll_ctl(c.ready_fd, EPOLL_CTL_ADD, c.mounts_fd, &mounts) != 0 ||
      (c.anchor_fd >= 0 && !add_anchor_queue(c))) {
    close(c.ready_fd);
    c.ready_fd = -1;
  }
}

// The directory's times as the index matches them, seen at a stat made no
// earlier than `looked`. They are trusted only when the last change lies clearly
// before that moment: a later change then always shows as a new time.
void record_times(CachedDir& d, const struct stat& st, std::int64_t looked) {
  bool coarse = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
  d.mtime = ns_of(st.st_mtim);
  d.ctime = ns_of(st.st_ctim);
  d.times_trusted = dir_index_clearly_before(std::max(d.mtime, d.ctime), coarse, looked);
}

// A name made or renamed into the directory. An existing name now stands for
// another entry (a rename over it): its type is taken anew.
void add_name(IndexCache& c, CachedDir& d, const std::string& name, unsigned char type) {
  d.generation = ++c.changes;
  d.names.order_valid = false;
  d.count += d.names.by_fold.add(name, type);
}

void remove_name(IndexCache& c, CachedDir& d, const std::string& name) {
  if (!d.names.by_fold.remove(name)) return;
  d.generation = ++c.changes;
  d.names.order_valid = false;
  --d.count;
}

// Local file systems: every change to them passes through this kernel. The
// answer is kept per device: a device is one file system.
// `fd`, when not -1, is the directory opened (asked in place of its path).
bool reports_every_change(IndexCache& c, const std::string& host_dir, dev_t dev, int fd) {
  if (c.all_unreported) return false;
  auto known = c.local_devices.find(dev);
  if (known != c.local_devices.end()) return known->second;
  struct statfs fs {};
  if ((fd >= 0 ? fstatfs(fd, &fs) : statfs(host_dir.c_str(), &fs)) != 0) return false;
  bool local = false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case RAMFS_MAGIC:
      local = true;
      break;
    default:
      break;
  }
  c.local_devices[dev] = local;
  return local;
}

}  // namespace

std::int64_t dir_index_now_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return ns_of(t);
}

bool dir_index_clearly_before(std::int64_t change_ns, bool coarse, std::int64_t looked_ns) {
  // Kernel timestamps come from a coarse clock that lags the real clock by up
  // to a scheduler tick; 20 ms covers every common tick. File systems that
  // store whole seconds (or two-second steps) need a wider margin.
  constexpr std::int64_t FINE_MARGIN_NS = 20'000'000;
  constexpr std::int64_t COARSE_MARGIN_NS = 2'000'000'000;
  return change_ns + (coarse ? COARSE_MARGIN_NS : FINE_MARGIN_NS) < looked_ns;
}

int dir_index_watch_fd(int queue, int fd, std::uint32_t events) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  return inotify_add_watch(queue, path.c_str(), events);
}

void dir_index_each_event(int fd, const std::function<void(const inotify_event&)>& each) {
  alignas(inotify_event) char buffer[16384];
  // A read gives as many whole events as fit: one that left room for the
  // longest event emptied the queue as it stood then.
  constexpr ssize_t LONGEST = sizeof(inotify_event) + NAME_MAX + 1;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      each(*ev);
    }
    if (n <= static_cast<ssize_t>(sizeof buffer) - LONGEST) return;
  }
}

namespace {

void forget_watch(IndexCache& c, CachedDir& d) {
  if (d.watch < 0) return;
  c.by_watch.erase(d.watch);
  inotify_rm_watch(c.notify_fd, d.watch);
  d.watch = -1;
}

// Applies every queued change notification to its index.
void apply_notifications(IndexCache& c) {
  if (c.notify_fd < 0) return;
  dir_index_each_event(c.notify_fd, [&](const inotify_event& event) {
    const inotify_event* ev = &event;
    if (ev->mask & IN_Q_OVERFLOW) {
      for (auto& [key, d] : c.dirs)
        if (d.watch >= 0) {
          d.events_lost = true;
          d.generation = ++c.changes;
        }
      return;
    }
    auto w = c.by_watch.find(ev->wd);
    if (w == c.by_watch.end()) return;
    auto it = c.dirs.find(w->second);
    if (it == c.dirs.end()) return;
    CachedDir& d = it->second;
    if (ev->mask & IN_IGNORED) {  // the watch is gone (directory removed, unmounted)
      c.by_watch.erase(w);
      d.watch = -1;
      d.events_lost = true;
      d.generation = ++c.changes;
      return;
    }
    if (ev->len == 0) return;
    std::string name(ev->name);
    std::size_t before = d.count;
    // A new entry's kind is known only for a real directory; anything else
    // may be a link and must be looked at.
    unsigned char type = (ev->mask & IN_ISDIR) ? DT_DIR : DT_UNKNOWN;
    if (ev->mask & (IN_CREATE | IN_MOVED_TO)) add_name(c, d, name, type);
    if (ev->mask & (IN_DELETE | IN_MOVED_FROM)) remove_name(c, d, name);
    c.total_names = c.total_names + d.count - before;
  });
}

void drop(IndexCache& c, std::unordered_map<DirKey, CachedDir, DirKeyHash>::iterator it) {
  ++c.drops;
  forget_watch(c, it->second);
  c.total_names -= it->second.count;
  c.dirs.erase(it);
}

// The same for an index pushed out by newer ones, its watch removed and its
// names freed by a worker where one can take them.
void drop_old(IndexCache& c, std::unordered_map<DirKey, CachedDir, DirKeyHash>::iterator it) {
  CachedDir& d = it->second;
  if (d.watch >= 0 && index_disposal_hand_over(c.notify_fd, d.watch, d.names)) {
    c.by_watch.erase(d.watch);
    d.watch = -1;
  }
  drop(c, it);
}

bool is_held(const IndexCache& c, const DirKey& key) {
  return std::find(c.held.begin(), c.held.end(), key) != c.held.end();
}

// The index used least recently, neither `keep` nor held; end() when none.
std::unordered_map<DirKey, CachedDir, DirKeyHash>::iterator least_recent_free(IndexCache& c,
                                                                              const DirKey& keep) {
  auto oldest = c.dirs.end();
  for (auto it = c.dirs.begin(); it != c.dirs.end(); ++it)
    if (!(it->first == keep) && !is_held(c, it->first) &&
        (oldest == c.dirs.end() || it->second.last_use < oldest->second.last_use))
      oldest = it;
  return oldest;
}

void evict_to_fit(IndexCache& c, const DirKey& keep) {
  std::size_t held_names = 0;
  std::size_t held_dirs = 0;
  for (std::size_t i = 0; i < c.held.size(); ++i) {
    // A directory held twice counts once.
    if (std::find(c.held.begin(), c.held.begin() + i, c.held[i]) != c.held.begin() + i) continue;
    auto it = c.dirs.find(c.held[i]);
    if (it == c.dirs.end()) continue;
    held_names += it->second.count;
    ++held_dirs;
  }
  auto over = [&] {
    std::size_t free_dirs = c.dirs.size() - held_dirs;
    return c.dirs.size() > MAX_DIRS || c.total_names > MAX_NAMES ||
           (c.total_names - held_names > NAME_BUDGET && free_dirs > MIN_DIRS);
  };
  while (c.dirs.size() > 1 && over()) {
    auto oldest = least_recent_free(c, keep);
    if (oldest == c.dirs.end()) return;
    drop_old(c, oldest);
  }
}

void forget_anchors(IndexCache& c) {
  // Taken out of the set first: a child process may still hold the queue.
  if (c.anchor_fd >= 0 && c.ready_fd >= 0)
    epoll_ctl(c.ready_fd, EPOLL_CTL_DEL, c.anchor_fd, nullptr);
  if (c.anchor_fd >= 0) close(c.anchor_fd);
  c.anchor_fd = -1;
  c.anchors.clear();
  c.anchored_roots.clear();
  ++c.path_epoch;
}

// Reads the anchors' queue: a change to a name on the way to a drive root (or
// a watch that went away, or lost events) moves the path epoch.
void apply_anchor_changes(IndexCache& c) {
  bool lost = false;
  dir_index_each_event(c.anchor_fd, [&](const inotify_event& ev) {
    if (ev.mask & (IN_Q_OVERFLOW | IN_IGNORED)) {
      lost = true;
      return;
    }
    auto it = c.anchors.find(ev.wd);
    if (it == c.anchors.end() || it->second.empty() || (ev.len > 0 && it->second == ev.name))
      ++c.path_epoch;
  });
  if (lost) forget_anchors(c);  // set again by the next translation
}

// A device number may now name another file system.
void mounts_changed(IndexCache& c) {
  ++c.path_epoch;
  c.local_devices.clear();
}

// Applies what the kernel queued since the last look: name changes to their
// indexes, a changed mount table or way to a root to the path epoch.
void take_changes(IndexCache& c) {
  if (c.notify_fd < 0) return;
  c.taken_step = c.step;
  if (c.ready_fd >= 0) {
    epoll_event ready[3];
    int n = epoll_wait(c.ready_fd, ready, 3, 0);
    if (n >= 0) {
      bool notified = false;
      for (int i = 0; i < n; ++i) {
        if (ready[i].data.u32 == READY_MOUNTS) mounts_changed(c);
        if (ready[i].data.u32 == READY_ANCHORS) apply_anchor_changes(c);
        if (ready[i].data.u32 == READY_NOTIFY) notified = true;
      }
      if (notified) apply_notifications(c);
      return;
    }
  }
  pollfd fds[3] = {{c.notify_fd, POLLIN, 0}, {c.mounts_fd, POLLPRI, 0}, {c.anchor_fd, POLLIN, 0}};
  int n = poll(fds, 3, 0);  // negative descriptors are passed over
  if (n < 0) {
    // Cannot tell: treat it as a change of everything.
    mounts_changed(c);
    apply_notifications(c);
    return;
  }
  if (c.mounts_fd >= 0 && (fds[1].revents & (POLLPRI | POLLERR))) mounts_changed(c);
  if (c.anchor_fd >= 0 && (fds[2].revents & POLLIN)) apply_anchor_changes(c);
  if (fds[0].revents & POLLIN) apply_notifications(c);
}

// Closes a descriptor at the end of a scope unless it was handed on.
struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) close(fd);
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

// Reads the directory's names; `fd`, when not -1, is the directory opened for
// reading (left open for the caller). False with errno when the directory
// could not be read, also when the read failed part way.
bool read_names(IndexCache& c, const std::string& host_dir, CachedDir& d, int fd) {
  FdCloser own;
  if (fd < 0) fd = own.fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  d.generation = ++c.changes;
  return dir_names_read(fd, d.names, d.count);
}

std::atomic<std::uint64_t> entry_epoch{1};

// Whether an index can answer without a read: on a file system that reports
// its changes, while the directory's times are what they were when they last
// matched (and were trusted then); elsewhere, in the look it was read in.
bool still_as_read(const IndexCache& c, const CachedDir& d, const struct stat& st) {
  if (!d.reported) return d.read_look == c.look;
  return d.times_trusted && d.mtime == ns_of(st.st_mtim) && d.ctime == ns_of(st.st_ctim);
}

void fill_mark(DirMark* mark, const DirKey& key, CachedDir& d) {
  // Every index handed out is as the directory is now.
  d.fresh_step = current_step();
  if (!mark) return;
  mark->dev = static_cast<std::uint64_t>(key.dev);
  mark->ino = static_cast<std::uint64_t>(key.ino);
  mark->generation = d.generation;
  mark->followed = d.watch >= 0 && !d.events_lost;
}

}  // namespace

namespace {

// A missing entry, or one that is no directory, is not there; anything else
// means the directory could not be read.
void note_failure(int* error, int err) {
  if (error) *error = (err == ENOENT || err == ENOTDIR) ? 0 : err;
}

}  // namespace

const DirNames* dir_index_get(const std::string& host_dir, DirMark* mark, int* error, int* opened) {
  if (error) *error = 0;
  if (opened) *opened = -1;
  IndexCache& c = current_cache();
  std::int64_t looked = dir_index_now_ns();  // no later than the stat below
  struct stat st {};
  // Below a tree root the directory is reached without following a link, and
  // read through that very descriptor.
  FdCloser guarded;
  if (below_tree_root(host_dir)) {
    guarded.fd = open_dir_guarded(host_dir, O_RDONLY);
    if (guarded.fd < 0 || fstat(guarded.fd, &st) != 0) {
      note_failure(error, errno);
      return nullptr;
    }
  } else if (stat(host_dir.c_str(), &st) != 0) {
    note_failure(error, errno);
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) return nullptr;
  DirKey key{st.st_dev, st.st_ino};

  // Unchanged since the index last matched it: no change can be missing.
  auto it = c.dirs.find(key);
  if (it != c.dirs.end() && still_as_read(c, it->second, st)) {
    it->second.last_use = ++c.tick;
    fill_mark(mark, key, it->second);
    if (opened) *opened = guarded.release();
    return &it->second.names;
  }

  // Changed: the queued notifications hold every change up to the stat above.
  apply_notifications(c);
  it = c.dirs.find(key);
  if (it != c.dirs.end()) {
    CachedDir& d = it->second;
    if (d.watch >= 0 && !d.events_lost) {
      record_times(d, st, looked);
      d.last_use = ++c.tick;
      fill_mark(mark, key, d);
      if (opened) *opened = guarded.release();
      return &d.names;
    }
  } else {
    it = c.dirs.emplace(key, CachedDir{}).first;
    it->second.generation = ++c.changes;
  }
  CachedDir& d = it->second;
  d.reported = reports_every_change(c, host_dir, st.st_dev, guarded.fd);
  d.read_look = c.look;
  if (!d.reported) c.unreported_kept = true;

  // The watch is set before the names are read, so a change during the read is
  // queued and applied at the next use. The times are taken before the read as
  // well: a change during it shows as a changed time.
  if (c.notifications && d.watch < 0 && d.reported) {
    if (c.notify_fd < 0) open_queue(c);
    // A directory reached without links is watched through its descriptor,
    // so that the watch is on that very directory.
    int w = -1;
    if (c.notify_fd >= 0)
      w = guarded.fd >= 0 ? dir_index_watch_fd(c.notify_fd, guarded.fd, WATCH_EVENTS)
                          : inotify_add_watch(c.notify_fd, host_dir.c_str(), WATCH_EVENTS);
    if (w >= 0) {
      // A watch already following another index means the path now leads
      // elsewhere than when it was stat'ed: that watch stays with its index.
      auto other = c.by_watch.find(w);
      if (other == c.by_watch.end() || other->second == key) {
        d.watch = w;
        c.by_watch[w] = key;
      }
    }
  }
  d.events_lost = false;
  std::size_t before = d.count;
  // Read ahead under a watch of its own, set before that read: with this
  // watch set now, the names are as read when no change came in between.
  std::unique_ptr<PreparedDir> prepared;
  if (d.watch >= 0) prepared = dir_prefetch_take(host_dir, key.dev, key.ino);
  bool ok = true;
  if (prepared) {
    d.names = std::move(prepared->names);
    d.count = prepared->count;
    d.generation = ++c.changes;
    dir_prefetch_keep_entries(std::move(prepared), d.generation);
  } else {
    ok = read_names(c, host_dir, d, guarded.fd);
  }
  int read_errno = errno;
  ++c.reads;
  c.total_names = c.total_names + d.count - before;
  if (!ok) {
    drop(c, it);
    note_failure(error, read_errno);
    // Gone between the look and the read: not there after all.
    if (error && read_errno == ENOENT) *error = 0;
    return nullptr;
  }
  record_times(d, st, looked);
  d.read_generation = d.generation;
  d.read_mtime = d.mtime;
  d.last_use = ++c.tick;
  evict_to_fit(c, key);
  fill_mark(mark, key, d);
  if (opened) *opened = guarded.release();
  return &d.names;
}

bool dir_names_read(int fd, DirNames& names, std::size_t& count) {
  names.by_fold.clear();
  names.order_valid = false;
  count = 0;
  // The names of each read are kept in a block of their size, each after its
  // type; once the count is known, the table is made at its size at once.
  struct Listed {
    char* text;
    std::size_t bytes;
  };
  std::vector<Listed> listed;
  std::size_t total = 0;
  // Read straight from the descriptor: a directory stream would look at it
  // (its kind, its flags) and set it again first.
  alignas(dirent64) char buffer[32768];
  for (;;) {
    ssize_t n = getdents64(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    auto dot = [](const char* name) {
      return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
    };
    std::size_t bytes = 0;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      if (!dot(e->d_name)) bytes += std::strlen(e->d_name) + 2;
    }
    if (bytes == 0) continue;
    char* text = names.by_fold.text_room(bytes);
    listed.push_back(Listed{text, bytes});
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      if (dot(e->d_name)) continue;
      std::size_t length = std::strlen(e->d_name);
      *text++ = static_cast<char>(e->d_type);
      std::memcpy(text, e->d_name, length + 1);
      text += length + 1;
      ++total;
    }
  }
  names.by_fold.reserve(total);
  for (const Listed& l : listed)
    for (const char* at = l.text; at < l.text + l.bytes;) {
      auto type = static_cast<unsigned char>(*at++);
      std::string_view name(at);
      count += names.by_fold.add_stored(name, type);
      at += name.size() + 1;
    }
  return true;
}

std::uint32_t dir_index_watch_events() {
  return WATCH_EVENTS;
}

void dir_index_entries_may_change() {
  entry_epoch.fetch_add(1, std::memory_order_relaxed);
  dir_index_new_look();
}

void dir_index_own_change() {
  dir_index_new_step();
  entry_epoch.fetch_add(1, std::memory_order_relaxed);
}

void dir_index_new_look() {
  ++cache().look;
}

void dir_index_note_change(int dir_fd, const std::string& name) {
  IndexCache& c = current_cache();
  if (!c.unreported_kept) return;
  struct stat st {};
  if (fstat(dir_fd, &st) != 0) return;
  auto it = c.dirs.find(DirKey{st.st_dev, st.st_ino});
  if (it == c.dirs.end() || it->second.reported || it->second.read_look != c.look) return;
  CachedDir& d = it->second;
  std::size_t before = d.count;
  struct stat entry {};
  if (fstatat(dir_fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
    add_name(c, d, name, static_cast<unsigned char>(IFTODT(entry.st_mode)));
  } else if (errno == ENOENT) {
    remove_name(c, d, name);
  } else {
    d.read_look = 0;  // cannot tell: read again
  }
  c.total_names = c.total_names + d.count - before;
}

void dir_index_distrust(const std::string& host_dir) {
  IndexCache& c = current_cache();
  struct stat st {};
  if (stat(host_dir.c_str(), &st) != 0) return;
  auto it = c.dirs.find(DirKey{st.st_dev, st.st_ino});
  if (it != c.dirs.end()) drop(c, it);
}

std::uint64_t dir_index_entry_epoch() {
  return entry_epoch.load(std::memory_order_relaxed);
}

const std::vector<const DirNameGroup*>& dir_names_in_order(const DirNames& names) {
  if (!names.order_valid) {
    names.order.clear();
    names.order.reserve(names.by_fold.size());
    for (const DirNameGroup& group : names.by_fold) names.order.push_back(&group);
    std::sort(names.order.begin(), names.order.end(),
              [](const DirNameGroup* a, const DirNameGroup* b) {
                return a->front().name < b->front().name;
              });
    names.order_valid = true;
  }
  return names.order;
}

const DirNameGroup* dir_names_find(const DirNames& names, std::string_view name) {
  return names.by_fold.find(name);
}

const DirName* dir_names_resolve(const DirNames& names, std::string_view name) {
  const DirNameGroup* found = dir_names_find(names, name);
  if (!found) return nullptr;
  for (const DirName& n : *found)
    if (n.name == name) return &n;
  return &found->front();
}

std::string dir_index_resolve(const std::string& host_dir, std::string_view name) {
  const DirNames* names = dir_index_get(host_dir);
  if (!names) return {};
  const DirName* found = dir_names_resolve(*names, name);
  return found ? std::string(found->name) : std::string();
}

std::uint64_t dir_index_path_epoch() {
  IndexCache& c = current_cache();
  // The queue is opened before anything is translated, so that the first
  // translation can already be kept.
  if (c.notify_fd < 0 && c.notifications) open_queue(c);
  if (c.notify_fd < 0 || c.mounts_fd < 0) return NO_PATH_EPOCH;
  take_changes(c);
  return c.path_epoch;
}

std::uint64_t dir_index_known_path_epoch() {
  IndexCache& c = current_cache();
  return c.notify_fd < 0 || c.mounts_fd < 0 ? NO_PATH_EPOCH : c.path_epoch;
}

bool dir_index_watch_way_to(const std::string& root) {
  IndexCache& c = current_cache();
  if (c.notify_fd < 0 || c.mounts_fd < 0 || !c.notifications) return false;
  for (const std::string& r : c.anchored_roots)
    if (r == root) return true;
  if (root.empty() || root[0] != '/') return false;
  if (c.anchor_fd < 0) {
    c.anchor_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (c.anchor_fd < 0) return false;
    if (c.ready_fd >= 0 && !add_anchor_queue(c)) {
      close(c.ready_fd);
      c.ready_fd = -1;
    }
  }
  constexpr std::uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
  // "/a/b" is reached through "/" (name "a") and "/a" (name "b").
  std::size_t at = 0;
  while (at + 1 < root.size()) {
    std::size_t next = root.find('/', at + 1);
    std::string above = at == 0 ? std::string(1, '/') : root.substr(0, at);
    std::string name =
        root.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    int w = inotify_add_watch(c.anchor_fd, above.c_str(), events);
    if (w < 0) {
      forget_anchors(c);
      return false;
    }
    auto existing = c.anchors.find(w);
    // One directory can lie on the way to two roots by different names: any
    // change to it then counts.
    if (existing != c.anchors.end() && existing->second != name)
      existing->second.clear();
    else
      c.anchors[w] = name;
    if (next == std::string::npos) break;
    at = next;
  }
  c.anchored_roots.push_back(root);
  return true;
}

std::uint64_t dir_index_generation(const DirMark& mark) {
  IndexCache& c = current_cache();
  auto it = c.dirs.find(DirKey{static_cast<dev_t>(mark.dev), static_cast<ino_t>(mark.ino)});
  if (it == c.dirs.end() || it->second.watch < 0 || it->second.events_lost) return 0;
  return it->second.generation;
}

bool dir_index_as_read(const DirMark& mark, std::int64_t& mtime_ns) {
  IndexCache& c = current_cache();
  auto it = c.dirs.find(DirKey{static_cast<dev_t>(mark.dev), static_cast<ino_t>(mark.ino)});
  if (it == c.dirs.end() || it->second.watch < 0 || it->second.events_lost) return false;
  const CachedDir& d = it->second;
  if (d.generation != d.read_generation) return false;
  mtime_ns = d.read_mtime;
  return true;
}

const DirNames* dir_index_followed_names(const DirMark& mark) {
  IndexCache& c = current_cache();
  auto it = c.dirs.find(DirKey{static_cast<dev_t>(mark.dev), static_cast<ino_t>(mark.ino)});
  if (it == c.dirs.end() || it->second.watch < 0 || it->second.events_lost) return nullptr;
  it->second.last_use = ++c.tick;
  return &it->second.names;
}

namespace {

CachedDir* cached(IndexCache& c, const DirMark& m) {
  auto it = c.dirs.find(DirKey{static_cast<dev_t>(m.dev), static_cast<ino_t>(m.ino)});
  return it == c.dirs.end() ? nullptr : &it->second;
}

// True when the queue must be read before the marks' indexes are used: outside
// a walk always, inside one unless the queues were read in this step or each
// of them was brought up to date in it.
bool needs_changes(IndexCache& c, const DirMark* marks, std::size_t count, const DirMark* self) {
  if (c.open_walks == 0) return true;
  if (c.taken_step == c.step) return false;
  for (std::size_t i = 0; i <= count; ++i) {
    const DirMark* m = i < count ? &marks[i] : self;
    if (!m) continue;
    CachedDir* d = cached(c, *m);
    if (!d || d->fresh_step != c.step) return true;
  }
  return false;
}

}  // namespace

bool dir_index_marks_current(const DirMark* marks, std::size_t count, std::uint64_t path_epoch,
                             const DirMark* self, bool now, DirMarksSeen* seen) {
  IndexCache& c = current_cache();
  if (path_epoch == NO_PATH_EPOCH || c.notify_fd < 0 || c.mounts_fd < 0) return false;
  if (now || needs_changes(c, marks, count, self)) {
    take_changes(c);
    // No generation given out, no index forgotten, no path changed.
    DirMarksSeen state{true, c.changes, c.drops, c.path_epoch};
    if (seen && *seen == state) return true;
    if (seen) seen->valid = false;
    for (std::size_t i = 0; i <= count; ++i) {
      const DirMark* m = i < count ? &marks[i] : self;
      if (!m) continue;
      if (CachedDir* d = cached(c, *m)) d->fresh_step = c.step;
    }
  }
  if (c.path_epoch != path_epoch) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const DirMark& m = marks[i];
    CachedDir* d = cached(c, m);
    if (!d) return false;
    if (!m.followed || d->watch < 0 || d->events_lost || d->generation != m.generation)
      return false;
    d->last_use = ++c.tick;
  }
  if (seen) *seen = DirMarksSeen{true, c.changes, c.drops, c.path_epoch};
  return true;
}

void dir_index_walk_opened() {
  IndexCache& c = cache();
  ++c.open_walks;
  ++c.step;
  ++c.look;
}

void dir_index_walk_closed() {
  IndexCache& c = cache();
  if (c.open_walks > 0) --c.open_walks;
  ++c.step;
}

void dir_index_new_step() {
  ++cache().step;
}

std::uint64_t dir_index_step() {
  return cache().step;
}

DirIndexStamp dir_index_stamp() {
  IndexCache& c = current_cache();
  DirIndexStamp stamp;
  if (c.open_walks == 0) return stamp;
  stamp.valid = true;
  stamp.step = c.step;
  stamp.changes = c.changes;
  stamp.path_epoch = c.path_epoch;
  stamp.reads = c.reads;
  stamp.drops = c.drops;
  return stamp;
}

void dir_index_clear() {
  IndexCache& c = current_cache();
  dir_prefetch_forget();
  while (!c.dirs.empty()) drop(c, c.dirs.begin());
  c.local_devices.clear();
  c.unreported_kept = false;
  apply_notifications(c);  // what the removed watches still had queued
  c.total_names = 0;
  // The ways to the drive roots of an earlier drive map would otherwise go on
  // counting changes that no longer matter.
  forget_anchors(c);
}

bool dir_index_identity(const std::string& host_dir, std::uint64_t& dev, std::uint64_t& ino) {
  struct stat st {};
  if (below_tree_root(host_dir)) {
    FdCloser guarded;
    guarded.fd = open_dir_guarded(host_dir, O_PATH);
    if (guarded.fd < 0 || fstat(guarded.fd, &st) != 0) return false;
  } else if (stat(host_dir.c_str(), &st) != 0) {
    return false;
  }
  if (!S_ISDIR(st.st_mode)) return false;
  dev = static_cast<std::uint64_t>(st.st_dev);
  ino = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool dir_index_fd_reports_changes(int fd) {
  IndexCache& c = current_cache();
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return reports_every_change(c, std::string(), st.st_dev, fd);
}

std::uint64_t dir_index_reads() {
  return cache().reads;
}

std::size_t dir_index_kept_names() {
  return cache().total_names;
}

std::size_t dir_index_name_budget() {
  return NAME_BUDGET;
}

void dos_dir_hold_names(const DosDirId& id) {
  cache().held.push_back(DirKey{id.dev, id.ino});
}

void dos_dir_release_names(const DosDirId& id) {
  std::vector<DirKey>& held = cache().held;
  auto it = std::find(held.rbegin(), held.rend(), DirKey{id.dev, id.ino});
  if (it != held.rend()) held.erase(std::next(it).base());
}

void dir_index_use_notifications(bool on) {
  dir_index_clear();
  cache().notifications = on;
}

void dir_index_treat_all_as_unreported(bool on) {
  dir_index_clear();
  cache().all_unreported = on;
}

bool dir_index_followed(const std::string& host_dir) {
  IndexCache& c = current_cache();
  struct stat st {};
  if (stat(host_dir.c_str(), &st) != 0) return false;
  auto it = c.dirs.find(DirKey{st.st_dev, st.st_ino});
  return it != c.dirs.end() && it->second.watch >= 0 && !it->second.events_lost;
}
