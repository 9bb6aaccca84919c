// One worker thread that reads the entries of walks ahead of them. The walks
// stay on the program's thread; the worker only looks at entries (no index, no
// translation), each relative to a directory its walk holds open.
#include "host/dos/read_ahead.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct Worker {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::shared_ptr<ReadAhead>> jobs;
  bool started = false;
  bool failed = false;
};

bool forked_child = false;

// Never destroyed: the worker may still wait on it while the program ends.
Worker& worker() {
  static Worker* w = new Worker;
  return *w;
}

std::string entry_path(const std::string& dir, const std::string& name) {
  std::string path = dir;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

void read_one(ReadAhead& job, std::size_t i) {
  ReadAhead::Entry& e = job.entries[i];
  e.ok = read_entry(entry_path(job.host_dir, job.names[i]), job.names[i], e.info, job.dir.get());
  e.error = e.ok ? 0 : errno;
}

void run_worker() {
  Worker& w = worker();
  for (;;) {
    std::shared_ptr<ReadAhead> job;
    {
      std::unique_lock<std::mutex> hold(w.lock);
      w.wake.wait(hold, [&] { return !w.jobs.empty(); });
      job = std::move(w.jobs.front());
      w.jobs.pop_front();
    }
    for (std::size_t i = 0; i < job->names.size() && !job->stop.load(std::memory_order_relaxed);
         ++i) {
      int waiting = 0;
      if (!job->entries[i].state.compare_exchange_strong(waiting, 1)) continue;
      read_one(*job, i);
      job->entries[i].state.store(2, std::memory_order_release);
    }
  }
}

bool start_worker(Worker& w) {
  if (w.started || w.failed) return w.started;
  pthread_atfork(nullptr, nullptr, [] { forked_child = true; });
  // Signals are for the program's thread, where its handlers and the calls
  // they interrupt are: the worker starts with every signal blocked.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  try {
    std::thread(run_worker).detach();
    w.started = true;
  } catch (...) {
    w.failed = true;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return w.started;
}

}  // namespace

std::shared_ptr<ReadAhead> read_ahead_start(std::shared_ptr<HeldDir> dir,
                                            const std::string& host_dir,
                                            std::vector<std::string> names) {
  // A child made by fork has no worker, and the parent's lock may be taken.
  if (forked_child) return nullptr;
  Worker& w = worker();
  auto job = std::make_shared<ReadAhead>();
  job->dir = std::move(dir);
  job->host_dir = host_dir;
  job->entries = std::make_unique<ReadAhead::Entry[]>(names.size());
  job->names = std::move(names);
  {
    std::lock_guard<std::mutex> hold(w.lock);
    if (!start_worker(w)) return nullptr;
    w.jobs.push_back(job);
  }
  w.wake.notify_one();
  return job;
}

bool read_ahead_take(ReadAhead& ahead, std::size_t index, EntryInfo& out) {
  ReadAhead::Entry& e = ahead.entries[index];
  int waiting = 0;
  if (e.state.compare_exchange_strong(waiting, 3)) {
    read_one(ahead, index);
  } else {
    // Being read: a single look at an entry, soon done.
    while (e.state.load(std::memory_order_acquire) == 1) std::this_thread::yield();
  }
  out = e.info;
  errno = e.error;
  return e.ok;
}

void read_ahead_stop(ReadAhead& ahead) {
  ahead.stop.store(true, std::memory_order_relaxed);
}
