#include "host/dos/index_disposal.h"

#include <pthread.h>
#include <sys/inotify.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "host/dos/worker_threads.h"

namespace {

// Disposals handed over before the worker is woken for them, or names they
// hold: the names of large directories are not left waiting.
constexpr std::size_t BATCH = 16;
constexpr std::size_t BATCH_NAMES = 4096;

struct Disposal {
  int queue = -1;
  int watch = -1;
  DirNames names;
};

struct Disposer {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<Disposal> waiting;
  std::size_t waiting_names = 0;
  int started = 0;
  bool failed = false;
};

bool forked_child = false;

// Never destroyed: the worker may still use it while the program ends.
Disposer& disposer() {
  static Disposer* d = new Disposer;
  return *d;
}

void run_worker() {
  Disposer& d = disposer();
  for (;;) {
    std::vector<Disposal> batch;
    {
      std::unique_lock<std::mutex> hold(d.lock);
      d.wake.wait(hold, [&] { return !d.waiting.empty(); });
      batch.swap(d.waiting);
      d.waiting_names = 0;
    }
    for (Disposal& one : batch) inotify_rm_watch(one.queue, one.watch);
    // The names are freed as the batch goes.
  }
}

}  // namespace

bool index_disposal_hand_over(int queue, int watch, DirNames& names) {
  if (forked_child) return false;
  Disposer& d = disposer();
  {
    std::lock_guard<std::mutex> hold(d.lock);
    if (d.failed) return false;
    if (d.started == 0) {
      pthread_atfork(nullptr, nullptr, [] { forked_child = true; });
      if (!start_worker_threads(d.started, 1, run_worker)) d.failed = true;
      if (d.started == 0) return false;
    }
    d.waiting_names += names.by_fold.size();
    d.waiting.push_back(Disposal{queue, watch, std::move(names)});
    // The worker is woken for a batch: waking a sleeping thread costs the
    // waker about as much as the removal itself.
    if (d.waiting.size() < BATCH && d.waiting_names < BATCH_NAMES) return true;
  }
  d.wake.notify_one();
  return true;
}
