// The copy pool: worker threads that make file copies while the program goes
// on. Everything that needs the program's own state (the tree roots, the name
// index, the named temporary files and their signal record) stays on the
// calling thread: a worker opens the two directories the way worked out for
// it (from a held root, following no link) and copies between them.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
  // Set by the program's thread: the copy's result is not wanted (it was let
  // go so that another copy could be tried alone).
  std::atomic<bool> stop{false};
  // Set by the worker, read under the pool's lock.
  bool ended = false;
  bool named_needed = false;
  bool not_opened = false;
  CopyStatus status = CopyStatus::ok;
  int err = 0;
  int made = -1;  // the finished temporary file, to be put in place at its turn
  // Under the pool's lock: the copy was let go, and is made again by
  // dos_copy_file at its turn.
  bool redo = false;

  ~DosPooledCopy() {
    if (made >= 0) close(made);
    copy_ends_close(ends);
  }
};

namespace {

struct Pool {
  std::mutex lock;
  std::condition_variable work;  // a copy waits, or the pool ends
  std::condition_variable done;  // a copy ended
  std::deque<std::shared_ptr<DosPooledCopy>> queue;
  // Every copy started and not yet waited for, in the order they were started.
  std::vector<std::weak_ptr<DosPooledCopy>> started;
  std::vector<std::thread> threads;
  unsigned busy = 0;  // copies taken by a worker and not yet ended
  bool ending = false;

  ~Pool() {
    {
      std::lock_guard<std::mutex> hold(lock);
      ending = true;
      // The program ends: what was not put in place is not wanted.
      queue.clear();
      for (const auto& weak : started)
        if (auto copy = weak.lock()) copy->stop = true;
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
      if (p.ending) return;
      copy = std::move(p.queue.front());
      p.queue.pop_front();
      ++p.busy;
    }
    int err = 0;
    PooledMaking making;
    making.stop = &copy->stop;
    bool opened = copy_ends_open(copy->ends);
    CopyStatus status = opened ? copy_between(copy->ends, err, making) : CopyStatus::ok;
    {
      std::lock_guard<std::mutex> hold(p.lock);
      copy->status = status;
      copy->err = err;
      copy->named_needed = making.named_needed;
      copy->made = making.made;
      copy->not_opened = !opened;
      copy->ended = true;
      --p.busy;
    }
    p.done.notify_all();
  }
}

// Closes what the ended copy holds: its temporary file (which goes with it)
// and its directories.
void let_go_of(DosPooledCopy& copy) {
  if (copy.made >= 0) close(copy.made);
  copy.made = -1;
  copy_ends_close(copy.ends);
}

// Lets every copy but `kept` go: queued ones are taken off the queue, those
// under way are stopped and waited for, and the temporary files of those made
// are closed, so that `kept` can be made again alone, with the disk as a
// serial run would have left it. Each copy let go is made again at its turn.
void let_others_go(Pool& p, const DosPooledCopy& kept) {
  std::vector<std::shared_ptr<DosPooledCopy>> others;
  std::unique_lock<std::mutex> hold(p.lock);
  for (const auto& weak : p.started) {
    std::shared_ptr<DosPooledCopy> copy = weak.lock();
    if (copy == nullptr || copy.get() == &kept || copy->redo) continue;
    copy->redo = true;
    copy->stop = true;
    for (auto it = p.queue.begin(); it != p.queue.end(); ++it) {
      if (*it != copy) continue;
      p.queue.erase(it);
      copy->ended = true;
      break;
    }
    others.push_back(std::move(copy));
  }
  p.done.wait(hold, [&] {
    for (const auto& copy : others)
      if (!copy->ended) return false;
    return true;
  });
  hold.unlock();
  for (const auto& copy : others) let_go_of(*copy);
}

void forget_started(Pool& p, const DosPooledCopy& copy) {
  std::lock_guard<std::mutex> hold(p.lock);
  std::erase_if(p.started, [&](const std::weak_ptr<DosPooledCopy>& weak) {
    std::shared_ptr<DosPooledCopy> alive = weak.lock();
    return alive == nullptr || alive.get() == &copy;
  });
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
    p.started.push_back(copy);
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
  bool redo = false;
  {
    std::unique_lock<std::mutex> hold(p.lock);
    p.done.wait(hold, [&] { return copy.ended; });
    redo = copy.redo;
  }
  int err = copy.err;
  CopyStatus status = copy.status;
  // A copy let go, or one the worker could not make (a directory that could
  // not be opened, where nothing was written, or only a named temporary
  // file), is made here and now, as dos_copy_file makes and tells it.
  bool made_here = redo || copy.named_needed || copy.not_opened;
  if (made_here) {
    let_go_of(copy);
    status = dos_copy_file(copy.source, copy.target, &err);
  } else if (status == CopyStatus::ok) {
    status = copy_put_in_place(copy.made, copy.ends, err);
  }
  let_go_of(copy);
  // A failure counts as the serial run would have met it: the copy is made
  // again here. For space, alone: the disk may have filled with the
  // temporary files of the copies after this one, which a serial run would
  // not have begun yet.
  bool space = status == CopyStatus::disk_full;
  if (status != CopyStatus::ok && status != CopyStatus::interrupted && (space || !made_here)) {
    if (space) let_others_go(p, copy);
    err = 0;
    status = dos_copy_file(copy.source, copy.target, &err);
  }
  forget_started(p, copy);
  // What the copy changed is seen by the lookups from now on.
  dir_index_new_step();
  if (errno_out) *errno_out = err;
  return status;
}

void copy_pool_drain() {
  Pool& p = pool();
  // A child made by fork has no worker, and the parent's lock may be taken.
  if (forked_child) return;
  std::unique_lock<std::mutex> hold(p.lock);
  p.done.wait(hold, [&] { return p.queue.empty() && p.busy == 0; });
}
