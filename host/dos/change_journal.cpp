// The change journal: an inotify queue of its own with a watch on each
// directory a run's action pass reads, set before its entries are read, so
// that the checking pass can tell which names changed since then without
// reading the directory again, and a walk whose entries were read ahead can
// go on with them while other names of its directory change (a copy landing
// in it, say). Each directory keeps the names events came for; it is given
// up (and read again by the checking pass) when the kernel cannot say: a
// lost event, the queue overflowed, the directory itself removed, renamed or
// its attributes changed, or too many names changed.
//
// What this trusts is what the kernel reports through a watch on a directory:
// names made, removed or renamed in it, entries written or truncated through
// it, their times, modes and extended attributes set through it. It does not
// see a file written through a shared writable mapping (its time moves
// without an event), nor a change made through another name of a file in
// another directory or to what a link leads to: the engine looks again at
// every link and every file of more than one name; a file written through a
// mapping while the run goes on is taken to be as the last event left it.
#include "host/dos/change_journal.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "host/dos/dir_index.h"
#include "host/dos/dos.h"
#include "host/dos/host_fs.h"

namespace {

constexpr std::uint32_t JOURNAL_EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                         IN_ONLYDIR;
// Names kept per directory: beyond them the directory is read again, which
// costs less than a look at each name.
constexpr std::size_t MAX_CHANGED = 512;

struct Followed {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  bool lost = false;         // the account has gaps: nothing about the directory is known
  std::uint64_t serial = 0;  // the journal's count once its watch was set
  std::unordered_set<std::string> changed;
  std::unordered_set<std::string> folded;  // the same names DOS-folded
};

struct Journal {
  std::mutex lock;
  std::atomic<bool> on{false};
  bool broken = false;  // a watch a worker needed could not be set
  int queue = -1;
  std::uint64_t era = 0;                 // moves with every start: older marks mean nothing
  std::atomic<std::uint64_t> serial{0};  // moves with every directory followed, never back
  std::unordered_map<int, Followed> by_watch;
  // Each directory followed in this era, by its watch. A directory once given
  // up is never followed again in the era: a watch that is not lost has
  // followed its directory since before anything of it was read under the
  // journal.
  std::unordered_map<DirKey, int, DirKeyHash> by_dir;
};

// Never destroyed: a worker may still use it while the program ends.
Journal& journal() {
  static Journal* j = new Journal;
  return *j;
}

void give_up(Journal& j, int watch, Followed& f) {
  if (f.lost) return;
  f.lost = true;
  f.changed.clear();
  f.folded.clear();
  // Its events would only cost time now.
  inotify_rm_watch(j.queue, watch);
}

// Applies the queued events (under the lock).
void take_events(Journal& j) {
  if (j.queue < 0) return;
  dir_index_each_event(j.queue, [&](const inotify_event& ev) {
    if (ev.mask & IN_Q_OVERFLOW) {
      for (auto& [watch, f] : j.by_watch) give_up(j, watch, f);
      return;
    }
    auto it = j.by_watch.find(ev.wd);
    if (it == j.by_watch.end() || it->second.lost) return;
    Followed& f = it->second;
    // The directory itself: gone, moved, its attributes set, or unmounted.
    if (ev.len == 0 || (ev.mask & (IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF))) {
      give_up(j, ev.wd, f);
      return;
    }
    if (f.changed.emplace(ev.name).second) f.folded.emplace(dos_fold(ev.name));
    if (f.changed.size() > MAX_CHANGED) give_up(j, ev.wd, f);
  });
}

// Sets the watch on the directory open as `fd` (under the lock); -1 when it
// cannot be set.
int watch_fd(Journal& j, int fd, std::uint64_t dev, std::uint64_t ino) {
  auto known = j.by_dir.find(DirKey{dev, ino});
  if (known != j.by_dir.end()) return known->second;
  int watch = dir_index_watch_fd(j.queue, fd, JOURNAL_EVENTS);
  if (watch < 0) return -1;
  auto [it, made] = j.by_watch.try_emplace(watch);
  if (made) {
    it->second.dev = dev;
    it->second.ino = ino;
    it->second.serial = j.serial.fetch_add(1, std::memory_order_acq_rel) + 1;
  } else if (it->second.dev != dev || it->second.ino != ino) {
    it->second.lost = true;
  }
  j.by_dir[DirKey{dev, ino}] = watch;
  return watch;
}

}  // namespace

void change_journal_follow_fd(int fd, unsigned long long dev, unsigned long long ino) {
  Journal& j = journal();
  if (!j.on.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> hold(j.lock);
  if (!j.on.load(std::memory_order_relaxed) || j.broken) return;
  if (watch_fd(j, fd, dev, ino) < 0) j.broken = true;
}

void dos_change_journal_start() {
  dos_change_journal_stop();
  Journal& j = journal();
  {
    std::lock_guard<std::mutex> hold(j.lock);
    j.queue = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (j.queue < 0) return;
    ++j.era;
    j.broken = false;
    j.on.store(true, std::memory_order_release);
  }
  // Entries read ahead before now were read under no watch of the journal.
  dir_index_own_change();
}

void dos_change_journal_stop() {
  Journal& j = journal();
  std::lock_guard<std::mutex> hold(j.lock);
  j.on.store(false, std::memory_order_release);
  if (j.queue >= 0) close(j.queue);  // every watch goes with it
  j.queue = -1;
  j.by_watch.clear();
  j.by_dir.clear();
}

namespace {

// The account of watch while it still follows directory dev:ino (under the lock).
Followed* account(Journal& j, int watch, std::uint64_t dev, std::uint64_t ino) {
  auto it = j.by_watch.find(watch);
  if (it == j.by_watch.end() || it->second.dev != dev || it->second.ino != ino) return nullptr;
  return &it->second;
}

// The directory's account when it is followed without a gap (under the lock).
const Followed* followed(Journal& j, std::uint64_t dev, std::uint64_t ino) {
  if (!j.on.load(std::memory_order_relaxed) || j.broken) return nullptr;
  auto known = j.by_dir.find(DirKey{dev, ino});
  if (known == j.by_dir.end()) return nullptr;
  const Followed* f = account(j, known->second, dev, ino);
  return f != nullptr && !f->lost ? f : nullptr;
}

}  // namespace

std::uint64_t change_journal_serial() {
  return journal().serial.load(std::memory_order_acquire);
}

bool change_journal_unchanged(unsigned long long dev, unsigned long long ino, std::uint64_t serial,
                              std::string_view name) {
  Journal& j = journal();
  if (!j.on.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> hold(j.lock);
  take_events(j);
  const Followed* f = followed(j, dev, ino);
  return f != nullptr && f->serial <= serial && !f->folded.count(dos_fold(name));
}

bool dos_change_follow(std::string_view dos_dir, DosChangeMark& mark) {
  mark = DosChangeMark{};
  Journal& j = journal();
  if (!j.on.load(std::memory_order_acquire)) return false;
  std::string full, host;
  const DirNames* names = nullptr;
  std::shared_ptr<HeldDir> held;
  DirMark self;
  if (!dos_full_path(dos_dir, full) || !resolve_dos_dir(full, host, names, &held, nullptr, &self))
    return false;
  LookDir look(host, held);
  if (look.fd < 0 || !dir_index_fd_reports_changes(look.fd)) return false;
  std::lock_guard<std::mutex> hold(j.lock);
  if (j.broken) return false;
  take_events(j);
  int watch = watch_fd(j, look.fd, self.dev, self.ino);
  if (watch < 0 || j.by_watch[watch].lost) return false;
  mark = DosChangeMark{self.dev, self.ino, watch, j.era};
  return true;
}

void dos_change_unfollow(const DosChangeMark& mark) {
  Journal& j = journal();
  std::lock_guard<std::mutex> hold(j.lock);
  if (!j.on.load(std::memory_order_relaxed) || mark.era != j.era) return;
  if (Followed* f = account(j, mark.watch, mark.dev, mark.ino)) give_up(j, mark.watch, *f);
}

bool dos_changed_names(const DosChangeMark& mark, std::vector<std::string>& names) {
  names.clear();
  Journal& j = journal();
  std::lock_guard<std::mutex> hold(j.lock);
  if (!j.on.load(std::memory_order_relaxed) || j.broken || mark.era != j.era) return false;
  take_events(j);
  const Followed* f = account(j, mark.watch, mark.dev, mark.ino);
  if (f == nullptr || f->lost) return false;
  names.assign(f->changed.begin(), f->changed.end());
  return true;
}
