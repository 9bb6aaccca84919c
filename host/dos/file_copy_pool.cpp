// The copy pool: worker threads that make file copies while the program goes
// on. Everything that needs the program's own state (the tree roots, the name
// index, the named temporary files and their signal record) stays on the
// calling thread: a worker opens the two directories the way worked out for
// it (from a held root, following no link) and copies between them.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/dos/dir_index.h"
#include "host/dos/dos.h"
#include "host/dos/file_copy_ends.h"
#include "host/dos/file_copy_signals.h"

struct DosPooledCopy {
  std::string source;
  std::string target;
  CopyEnds ends;
  // Set by the worker, read under the pool's lock.
  bool ended = false;
  bool named_needed = false;
  bool not_opened = false;
  CopyStatus status = CopyStatus::ok;
  int err = 0;
};

namespace {

struct Pool {
  std::mutex lock;
  std::condition_variable work;  // a copy waits, or the pool ends
  std::condition_variable done;  // a copy ended
  std::deque<std::shared_ptr<DosPooledCopy>> queue;
  std::vector<std::thread> threads;
  unsigned busy = 0;  // copies taken by a worker and not yet ended
  bool ending = false;

  ~Pool() {
    {
      std::lock_guard<std::mutex> hold(lock);
      ending = true;
    }
    work.notify_all();
    for (std::thread& t : threads) t.join();
  }
};

bool forked_child = false;

Pool& pool() {
  static Pool p;
  return p;
}

void work_on(Pool& p) {
  for (;;) {
    std::shared_ptr<DosPooledCopy> copy;
    {
      std::unique_lock<std::mutex> hold(p.lock);
      p.work.wait(hold, [&] { return p.ending || !p.queue.empty(); });
      if (p.queue.empty()) return;
      copy = std::move(p.queue.front());
      p.queue.pop_front();
      ++p.busy;
    }
    int err = 0;
    bool named_needed = false;
    bool opened = copy_ends_open(copy->ends);
    CopyStatus status = opened ? copy_between(copy->ends, err, named_needed) : CopyStatus::ok;
    {
      std::lock_guard<std::mutex> hold(p.lock);
      copy->status = status;
      copy->err = err;
      copy->named_needed = named_needed;
      copy->not_opened = !opened;
      copy->ended = true;
      --p.busy;
    }
    p.done.notify_all();
  }
}

}  // namespace

std::shared_ptr<DosPooledCopy> dos_copy_start(const std::string& source, const std::string& target,
                                              unsigned workers) {
  // Only under a run's signal handlers (a worker never sets them), and only
  // through unnamed temporary files (whose record a signal needs: one file).
  if (workers < 2 || !copy_signals_held() || copy_named_temporary_forced()) return nullptr;
  const char* off = std::getenv("KELDAR_NO_TMPFILE");
  if (off && *off && std::string_view(off) != "0") return nullptr;
  auto copy = std::make_shared<DosPooledCopy>();
  copy->source = source;
  copy->target = target;
  copy_ends_plan(source, target, copy->ends);
  // The tree changes from now on.
  dir_index_new_step();
  Pool& p = pool();
  {
    std::lock_guard<std::mutex> hold(p.lock);
    if (workers > 8) workers = 8;
    if (p.threads.size() < workers) {
      // Workers take no signal: every signal goes to the program's own
      // thread, whose handlers expect it there.
      sigset_t all, old;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, &old);
      if (p.threads.empty()) pthread_atfork(nullptr, nullptr, [] { forked_child = true; });
      while (p.threads.size() < workers) p.threads.emplace_back(work_on, std::ref(p));
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    p.queue.push_back(copy);
  }
  p.work.notify_one();
  return copy;
}

bool dos_copy_ended(const DosPooledCopy& copy) {
  Pool& p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  return copy.ended;
}

CopyStatus dos_copy_wait(DosPooledCopy& copy, int* errno_out) {
  Pool& p = pool();
  {
    std::unique_lock<std::mutex> hold(p.lock);
    p.done.wait(hold, [&] { return copy.ended; });
  }
  if (copy.ends.target_dir >= 0)
    dir_index_note_change(copy.ends.target_dir, copy.ends.target_name);
  copy_ends_close(copy.ends);
  // What the copy changed is seen by the lookups from now on.
  dir_index_new_step();
  // A directory that could not be opened is told as dos_copy_file tells it
  // (nothing was written).
  if (copy.named_needed || copy.not_opened)
    return dos_copy_file(copy.source, copy.target, errno_out);
  if (errno_out) *errno_out = copy.err;
  return copy.status;
}

void copy_pool_drain() {
  Pool& p = pool();
  // A child made by fork has no worker, and the parent's lock may be taken.
  if (forked_child) return;
  std::unique_lock<std::mutex> hold(p.lock);
  p.done.wait(hold, [&] { return p.queue.empty() && p.busy == 0; });
}
