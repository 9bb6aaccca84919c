// Directories read ahead on worker threads (see dir_prefetch.h). Each is read
// under a watch on a queue of this file's own; the program's thread reads that
// queue when it takes a directory over, and a directory with any change since
// its watch was set is not handed over.
#include "host/dos/dir_prefetch.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "host/dos/change_journal.h"
#include "host/dos/worker_threads.h"

namespace {

// Directories asked for and not taken over yet, at most. The scan asks for
// the next two pairs at each level of its descent, and comes to the pairs of
// an outer level only once it is done with what lies below: those are kept
// while it is busy there.
constexpr std::size_t MAX_WAITING = 24;
// The names of the directories read and not taken over yet, at most: beyond
// them the oldest are let go, so that directories read ahead take little
// memory however large they are.
constexpr std::size_t MAX_READY_NAMES = 8'192;
// Entries kept for the walks of directories taken over, at most.
constexpr std::size_t MAX_KEPT = 4;
// A directory with more names than this is read ahead without its entries:
// the walk's own readers read them, several at once, and the scan does not
// wait for one worker to read them all before it has the names.
constexpr std::size_t MAX_ENTRIES = 64;

struct Request {
  std::shared_ptr<HeldDir> parent;
  std::string host;
  std::string name;
  std::uint64_t entry_epoch = 0;
  std::uint64_t era = 0;
};

struct Kept {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint64_t generation = 0;
  std::uint64_t entry_epoch = 0;
  std::shared_ptr<PreparedEntries> entries;
};

struct Prefetcher {
  std::mutex lock;
  std::condition_variable wake;
  std::condition_variable done;  // a directory was read
  std::deque<Request> requests;
  std::vector<std::string> busy;  // host paths being read now
  // Of those, the ones the scan came to first and read itself: let go.
  std::vector<std::string> abandoned;
  std::vector<std::pair<std::string, std::unique_ptr<PreparedDir>>> ready;  // oldest first
  std::size_t ready_names = 0;  // the names `ready` holds
  std::mutex kept_lock;         // for `kept` alone, so that it waits for no worker
  std::vector<Kept> kept;
  // Watches set and not removed, and those of them that saw a change.
  std::unordered_set<int> live;
  std::unordered_set<int> changed;
  std::uint64_t era = 1;  // moves when everything read ahead is forgotten
  int queue = -1;
  int started = 0;
  int sleeping = 0;        // workers waiting for a request
  bool wake_sent = false;  // a sleeping worker was woken and has not yet come
  bool failed = false;
  std::uint64_t taken = 0;
};

bool forked_child = false;

// Never destroyed: a worker may still use it while the program ends.
Prefetcher& prefetcher() {
  static Prefetcher* p = new Prefetcher;
  return *p;
}

// One for each directory asked for at a time (two pairs).
int worker_count() {
  return dos_usable_processors() <= 2 ? 1 : 4;
}

// Watches given up under the lock, removed once the lock is let go: the
// removal is a system call that the other threads need not wait for. Their
// events are passed over from the moment they leave `live`. Should the same
// directory be watched again meanwhile, the removal ends that watch too, and
// its directory, seen as changed, is not taken over.
struct WatchRemovals {
  int queue = -1;
  std::vector<int> watches;
  explicit WatchRemovals(const Prefetcher& p) : queue(p.queue) {}
  ~WatchRemovals() {
    for (int watch : watches) inotify_rm_watch(queue, watch);
  }
  WatchRemovals(const WatchRemovals&) = delete;
  WatchRemovals& operator=(const WatchRemovals&) = delete;
};

void remove_watch(Prefetcher& p, int watch, WatchRemovals& later) {
  if (watch < 0) return;
  later.watches.push_back(watch);
  p.live.erase(watch);
  p.changed.erase(watch);
}

void drop_ready(Prefetcher& p, WatchRemovals& later) {
  for (auto& [host, dir] : p.ready) remove_watch(p, dir->watch, later);
  p.ready.clear();
  p.ready_names = 0;
}

// Takes what the queue holds: a change to a watched directory (or its watch
// going away) marks it; a lost event forgets everything read.
void take_queue(Prefetcher& p, WatchRemovals& later) {
  dir_index_each_event(p.queue, [&](const inotify_event& ev) {
    if (ev.mask & IN_Q_OVERFLOW) {
      ++p.era;
      drop_ready(p, later);
    } else if (p.live.count(ev.wd)) {
      p.changed.insert(ev.wd);
    }
  });
}

// Reads one directory: its names, then (when not too many) its entries.
void read_directory(Prefetcher& p, const Request& r) {
  int fd = openat(r.parent->fd, r.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  HeldDir held;
  held.fd = fd;
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  auto dir = std::make_unique<PreparedDir>();
  dir->dev = static_cast<std::uint64_t>(st.st_dev);
  dir->ino = static_cast<std::uint64_t>(st.st_ino);
  dir->entry_epoch = r.entry_epoch;
  dir->era = r.era;
  {
    // Set and recorded as one, so that no event of it is passed over.
    std::lock_guard<std::mutex> hold(p.lock);
    dir->watch = dir_index_watch_fd(p.queue, fd, dir_index_watch_events());
    if (dir->watch < 0) return;
    p.live.insert(dir->watch);
  }
  // What changes from now on is the change journal's to report as well.
  change_journal_follow_fd(fd, st.st_dev, st.st_ino);
  bool ok = dir_names_read(fd, dir->names, dir->count);
  // The walks' order, made here rather than on the program's thread; it stays
  // valid as the names move into the index.
  if (ok) dir_names_in_order(dir->names);
  if (ok && dir->count <= MAX_ENTRIES) {
    dir->entries = std::make_shared<PreparedEntries>();
    dir->entries->items.reserve(dir->count);
    std::string path;
    for (const DirNameGroup& group : dir->names.by_fold)
      for (const DirName& entry : group) {
        PreparedEntry e;
        host_join_into(path, r.host, entry.name);
        e.ok = read_entry(path, entry.name, e.info, &held);
        e.error = e.ok ? 0 : errno;
        dir->entries->add(entry.name, e);
      }
    dir->entries->sort();
  }
  WatchRemovals later(p);
  std::lock_guard<std::mutex> hold(p.lock);
  auto given_up = std::find(p.abandoned.begin(), p.abandoned.end(), r.host);
  bool wanted = given_up == p.abandoned.end();
  if (!wanted) p.abandoned.erase(given_up);
  if (!ok || r.era != p.era || !wanted) {
    remove_watch(p, dir->watch, later);
    return;
  }
  p.ready_names += dir->count;
  p.ready.emplace_back(r.host, std::move(dir));
  while (p.ready.size() > MAX_WAITING || (p.ready.size() > 1 && p.ready_names > MAX_READY_NAMES)) {
    p.ready_names -= p.ready.front().second->count;
    remove_watch(p, p.ready.front().second->watch, later);
    p.ready.erase(p.ready.begin());
  }
}

void run_worker() {
  Prefetcher& p = prefetcher();
  for (;;) {
    Request r;
    bool hand_on = false;
    {
      std::unique_lock<std::mutex> hold(p.lock);
      while (p.requests.empty()) {
        ++p.sleeping;
        p.wake.wait(hold);
        --p.sleeping;
        // Woken, whether or not a request is left for it.
        p.wake_sent = false;
      }
      r = std::move(p.requests.front());
      p.requests.pop_front();
      p.busy.push_back(r.host);
      // What is still asked for wakes one more worker: this one, not the
      // program's thread, pays for the wake.
      hand_on = !p.requests.empty() && p.sleeping > 0;
      if (hand_on) p.wake_sent = true;
    }
    if (hand_on) p.wake.notify_one();
    read_directory(p, r);
    {
      std::lock_guard<std::mutex> hold(p.lock);
      p.busy.erase(std::find(p.busy.begin(), p.busy.end(), r.host));
    }
    p.done.notify_all();
  }
}

bool start_workers(Prefetcher& p) {
  static const int wanted = worker_count();
  if (p.started == wanted || p.failed) return p.started > 0;
  if (p.started == 0) pthread_atfork(nullptr, nullptr, [] { forked_child = true; });
  if (p.queue < 0) p.queue = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (p.queue < 0) {
    p.failed = true;
    return false;
  }
  if (!start_worker_threads(p.started, wanted, run_worker)) p.failed = true;
  return p.started > 0;
}

// The scan reads `host_dir` itself: it is no longer asked for, and one being
// read now is let go when done, so that it takes no room among those ready.
void forget_request(Prefetcher& p, const std::string& host_dir) {
  for (auto it = p.requests.begin(); it != p.requests.end(); ++it)
    if (it->host == host_dir) {
      p.requests.erase(it);
      break;
    }
  if (std::find(p.busy.begin(), p.busy.end(), host_dir) != p.busy.end())
    p.abandoned.push_back(host_dir);
}

}  // namespace

void PreparedEntries::add(std::string_view name, const PreparedEntry& entry) {
  items.push_back(Item{static_cast<std::uint32_t>(text.size()),
                       static_cast<std::uint32_t>(name.size()), entry});
  text.append(name);
}

void PreparedEntries::sort() {
  std::sort(items.begin(), items.end(),
            [this](const Item& a, const Item& b) { return name(a) < name(b); });
}

const PreparedEntry* PreparedEntries::find(std::string_view wanted) const {
  auto at =
      std::lower_bound(items.begin(), items.end(), wanted,
                       [this](const Item& item, std::string_view n) { return name(item) < n; });
  return at != items.end() && name(*at) == wanted ? &at->entry : nullptr;
}

void dir_prefetch(std::shared_ptr<HeldDir> parent, const std::string& parent_host,
                  const std::string& name) {
  if (forked_child || !parent || parent->fd < 0) return;
  Prefetcher& p = prefetcher();
  std::string host = host_join(parent_host, name);
  {
    std::lock_guard<std::mutex> hold(p.lock);
    if (!start_workers(p)) return;
    for (const Request& r : p.requests)
      if (r.host == host) return;
    for (const std::string& b : p.busy)
      if (b == host) return;
    for (const auto& [h, dir] : p.ready)
      if (h == host) return;
    if (p.requests.size() >= MAX_WAITING) p.requests.pop_front();
    p.requests.push_back(Request{std::move(parent), host, name, dir_index_entry_epoch(), p.era});
    // One worker woken at a time: a woken worker wakes the next itself.
    if (p.sleeping == 0 || p.wake_sent) return;
    p.wake_sent = true;
  }
  p.wake.notify_one();
}

std::unique_ptr<PreparedDir> dir_prefetch_take(const std::string& host_dir, std::uint64_t dev,
                                               std::uint64_t ino) {
  if (forked_child) return nullptr;
  Prefetcher& p = prefetcher();
  WatchRemovals later(p);
  std::unique_lock<std::mutex> hold(p.lock);
  if (p.queue < 0) return nullptr;
  // Being read now: most of it is read already, so it is waited for (a
  // little: a worker that is slow to be scheduled is not waited for long).
  p.done.wait_for(hold, std::chrono::milliseconds(20), [&] {
    return std::find(p.busy.begin(), p.busy.end(), host_dir) == p.busy.end();
  });
  if (p.ready.empty()) {
    forget_request(p, host_dir);
    return nullptr;
  }
  take_queue(p, later);
  for (auto it = p.ready.begin(); it != p.ready.end(); ++it) {
    if (it->second->dev != dev || it->second->ino != ino) continue;
    std::unique_ptr<PreparedDir> dir = std::move(it->second);
    p.ready_names -= dir->count;
    p.ready.erase(it);
    bool unchanged = !p.changed.count(dir->watch);
    remove_watch(p, dir->watch, later);
    dir->watch = -1;
    if (!unchanged) return nullptr;
    ++p.taken;
    return dir;
  }
  forget_request(p, host_dir);
  return nullptr;
}

void dir_prefetch_keep_entries(std::unique_ptr<PreparedDir> dir, std::uint64_t generation) {
  if (!dir || !dir->entries) return;
  Prefetcher& p = prefetcher();
  std::lock_guard<std::mutex> hold(p.kept_lock);
  if (p.kept.size() >= MAX_KEPT) p.kept.erase(p.kept.begin());
  p.kept.push_back(Kept{dir->dev, dir->ino, generation, dir->entry_epoch, std::move(dir->entries)});
}

std::shared_ptr<const PreparedEntries> dir_prefetch_entries(std::uint64_t dev, std::uint64_t ino,
                                                            std::uint64_t generation) {
  if (forked_child) return nullptr;
  Prefetcher& p = prefetcher();
  std::lock_guard<std::mutex> hold(p.kept_lock);
  for (auto it = p.kept.begin(); it != p.kept.end(); ++it) {
    if (it->dev != dev || it->ino != ino) continue;
    Kept k = std::move(*it);
    p.kept.erase(it);
    if (k.generation != generation || k.entry_epoch != dir_index_entry_epoch()) return nullptr;
    return k.entries;
  }
  return nullptr;
}

void dir_prefetch_forget() {
  if (forked_child) return;
  Prefetcher& p = prefetcher();
  {
    std::lock_guard<std::mutex> hold(p.kept_lock);
    p.kept.clear();
  }
  WatchRemovals later(p);
  std::lock_guard<std::mutex> hold(p.lock);
  ++p.era;
  p.requests.clear();
  if (p.queue >= 0) drop_ready(p, later);
}

std::uint64_t dir_prefetch_taken() {
  Prefetcher& p = prefetcher();
  std::lock_guard<std::mutex> hold(p.lock);
  return p.taken;
}
