// Worker threads that read the entries of walks ahead of them, shared out
// among the walks: the two sides of a directory pair are read side by side. The
// walks stay on the program's thread; the workers only look at entries (no
// index, no translation), each relative to a directory its walk holds open.
#include "host/dos/read_ahead.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/dos/worker_threads.h"

namespace {

// Four for each side of a pair (the scan gives entries faster than two can
// read them), fewer on a machine with fewer processors.
int worker_count() {
  unsigned cpus = dos_usable_processors();
  if (cpus <= 2) return 1;
  return cpus - 1 < 8 ? static_cast<int>(cpus - 1) : 8;
}

struct Worker {
  std::mutex lock;
  std::condition_variable wake;
  // The walks still to read; a worker joins the one with the fewest readers.
  std::vector<std::shared_ptr<ReadAhead>> jobs;
  int started = 0;
  int sleeping = 0;        // workers waiting for a walk
  bool wake_sent = false;  // a sleeping worker was woken and has not yet come
  bool failed = false;
};

// Entries left unread that pay for waking one more worker to share them.
constexpr std::size_t ENTRIES_PER_READER = 32;

// True when a walk's unread entries call for another reader.
bool wants_reader(const ReadAhead& job) {
  std::size_t cursor = job.cursor.load(std::memory_order_relaxed);
  std::size_t size = job.names->size();
  return cursor < size &&
         size - cursor > ENTRIES_PER_READER * static_cast<std::size_t>(job.readers);
}

bool forked_child = false;

void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Never destroyed: the worker may still wait on it while the program ends.
Worker& worker() {
  static Worker* w = new Worker;
  return *w;
}

void read_one(ReadAhead& job, std::size_t i) {
  ReadAhead::Entry& e = job.entries[i];
  const WalkNames& names = *job.names;
  e.ok = read_entry(host_join(job.host_dir, names.name(i)), {names.c_name(i), names.name(i).size()},
                    e.info, job.dir.get());
  e.error = e.ok ? 0 : errno;
}

void run_worker() {
  Worker& w = worker();
  for (;;) {
    std::shared_ptr<ReadAhead> job;
    bool hand_on = false;
    {
      std::unique_lock<std::mutex> hold(w.lock);
      while (w.jobs.empty()) {
        ++w.sleeping;
        w.wake.wait(hold);
        --w.sleeping;
        // Woken, whether or not a request is left for it.
        w.wake_sent = false;
      }
      for (const auto& j : w.jobs)
        if (!job || j->readers < job->readers) job = j;
      ++job->readers;
      // A walk long enough for more readers, or another walk, wakes one more
      // worker: this one, not the program's thread, pays for the wake.
      hand_on = w.sleeping > 0 && (w.jobs.size() > 1 || wants_reader(*job));
      if (hand_on) w.wake_sent = true;
    }
    if (hand_on) w.wake.notify_one();
    // The entries are shared out one at a time among the job's readers; one
    // the walk has come to first is its own.
    for (;;) {
      if (job->stop.load(std::memory_order_relaxed)) break;
      std::size_t i = job->cursor.fetch_add(1, std::memory_order_relaxed);
      if (i >= job->names->size()) break;
      std::uint8_t waiting = 0;
      if (!job->entries[i].state.compare_exchange_strong(waiting, 1)) continue;
      read_one(*job, i);
      job->entries[i].state.store(2, std::memory_order_release);
    }
    std::lock_guard<std::mutex> hold(w.lock);
    --job->readers;
    auto at = std::find(w.jobs.begin(), w.jobs.end(), job);
    if (at != w.jobs.end()) w.jobs.erase(at);
  }
}

bool start_workers(Worker& w) {
  static const int wanted = worker_count();
  if (w.started == wanted || w.failed) return w.started > 0;
  if (w.started == 0) pthread_atfork(nullptr, nullptr, [] { forked_child = true; });
  if (!start_worker_threads(w.started, wanted, run_worker)) w.failed = true;
  return w.started > 0;
}

}  // namespace

std::shared_ptr<ReadAhead> read_ahead_start(std::shared_ptr<HeldDir> dir,
                                            const std::string& host_dir,
                                            std::shared_ptr<const WalkNames> names,
                                            const PreparedEntries* read, bool workers) {
  // A child made by fork has no worker, and the parent's lock may be taken.
  if (forked_child) return nullptr;
  Worker& w = worker();
  auto job = std::make_shared<ReadAhead>();
  job->dir = std::move(dir);
  job->host_dir = host_dir;
  job->entries = std::make_unique<ReadAhead::Entry[]>(names->size());
  std::size_t unread = names->size();
  if (read) {
    for (std::size_t i = 0; i < names->size(); ++i) {
      const PreparedEntry* found = read->find(names->name(i));
      if (!found) continue;
      ReadAhead::Entry& e = job->entries[i];
      e.info = found->info;
      e.ok = found->ok;
      e.error = found->error;
      e.state.store(2, std::memory_order_relaxed);
      --unread;
    }
  }
  job->names = std::move(names);
  if (unread == 0 || !workers) return job;  // nothing left for a worker
  {
    std::lock_guard<std::mutex> hold(w.lock);
    if (!start_workers(w)) return nullptr;
    w.jobs.push_back(job);
    // One worker woken at a time: a woken worker wakes the next itself.
    if (w.sleeping == 0 || w.wake_sent) return job;
    w.wake_sent = true;
  }
  w.wake.notify_one();
  return job;
}

bool read_ahead_take(ReadAhead& ahead, std::size_t index, EntryInfo& out) {
  ReadAhead::Entry& e = ahead.entries[index];
  std::uint8_t waiting = 0;
  if (e.state.compare_exchange_strong(waiting, 3)) {
    read_one(ahead, index);
  } else {
    // Being read: a single look at an entry, soon done. A short spin first,
    // since giving up the processor costs about as much as the look itself.
    for (int spins = 0; e.state.load(std::memory_order_acquire) == 1; ++spins) {
      if (spins < 4000)
        spin_pause();
      else
        std::this_thread::yield();
    }
    e.state.store(3, std::memory_order_relaxed);
  }
  out = e.info;
  errno = e.error;
  return e.ok;
}

void read_ahead_stop(ReadAhead& ahead) {
  ahead.stop.store(true, std::memory_order_relaxed);
}

bool read_ahead_taken(const ReadAhead& ahead, std::size_t index) {
  return ahead.entries[index].state.load(std::memory_order_relaxed) == 3;
}
