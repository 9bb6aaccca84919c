// The copy pool: worker threads that make file copies while the program goes
// on. Everything that needs the program's own state (the tree roots, the name
// index, the named temporary files and their signal record) stays on the
// calling thread: a worker opens the two directories the way worked out for
// it (from a held root, following no link) and copies between them into an
// unnamed temporary file. The copies take their names in the order they were
// started, by whichever worker finds the next one made; none after a failure
// until the caller goes on.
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
  // go so that another copy could be tried alone, or the program ends).
  std::atomic<bool> stop{false};
  // The rest under the pool's lock. Set by the worker:
  bool ended = false;
  bool named_needed = false;
  bool not_opened = false;
  CopyStatus status = CopyStatus::ok;
  int err = 0;
  int made = -1;  // the finished temporary file, until it is put in place
  // The copy was let go, and is made again by dos_copy_file at its turn.
  bool redo = false;
  // In place, or its result given: the copies after it may be put in place.
  bool settled = false;
  bool being_placed = false;  // a thread is renaming it, the lock let go

  ~DosPooledCopy() {
    if (made >= 0) close(made);
    copy_ends_close(ends);
  }
};

namespace {

struct Pool {
  std::mutex lock;
  std::condition_variable work;  // a copy waits, or the pool ends
  std::condition_variable done;  // a copy ended or was put in place
  std::deque<std::shared_ptr<DosPooledCopy>> queue;
  // The copies not yet settled, in the order they were started: the first is
  // the next to take its place. A copy after it is put in place only once it
  // is settled, so that nothing lands after a copy that failed. A copy the
  // caller let go of without a wait is passed over, never put in place.
  std::deque<std::weak_ptr<DosPooledCopy>> unsettled;
  bool placing = false;  // a thread is putting copies in place
  // A copy's failure was given to the caller: nothing more is put in place
  // until the caller goes on with a wait for another (never, when it ends
  // there).
  bool held_back = false;
  std::vector<std::thread> threads;
  unsigned busy = 0;    // copies taken by a worker and not yet ended
  unsigned asleep = 0;  // workers waiting for a copy
  // The program's thread waits for this copy (see awaited_ready), or, with
  // `others_waiting`, for the pool as a whole: a change is told to it only
  // when it is what the wait is for, so that it is not woken for each copy.
  const DosPooledCopy* awaited = nullptr;
  bool awaited_made_only = false;
  bool awaited_in_place = false;
  unsigned others_waiting = 0;
  bool ending = false;

  ~Pool() {
    {
      std::lock_guard<std::mutex> hold(lock);
      ending = true;
      // The program ends: what was not put in place is not wanted.
      queue.clear();
      for (const auto& weak : unsettled)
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

bool placeable(const DosPooledCopy& copy);

// True when no worker puts another copy in place until the caller waits: the
// copies are held back, or the first in turn ended without being placeable.
bool stuck(const Pool& p) {
  if (p.placing) return false;
  if (p.held_back) return true;
  for (const auto& weak : p.unsettled) {
    std::shared_ptr<DosPooledCopy> first = weak.lock();
    if (first == nullptr) continue;
    return first->ended && !first->being_placed && !placeable(*first);
  }
  return true;
}

// Copies waiting per worker at work before one more is woken: a worker at
// work takes the next copy by itself, and one wake-up serves several copies,
// not one each (the lock held).
constexpr std::size_t HANDOVER = 4;

bool worker_wanted(const Pool& p) {
  if (p.asleep == 0 || p.queue.empty()) return false;
  std::size_t at_work = p.threads.size() - p.asleep;
  return p.queue.size() >= HANDOVER * (at_work + 1);
}

// Whether the copy waited for is as its wait wants it: made (for
// dos_copy_await), or settled or ready for its wait to settle it.
bool awaited_ready(const Pool& p, const DosPooledCopy& copy) {
  if (p.awaited_made_only) return copy.ended && !copy.being_placed;
  if (p.awaited_in_place) return copy.settled || (copy.ended && !copy.being_placed && stuck(p));
  return copy.settled || (copy.ended && !copy.being_placed && (!placeable(copy) || !p.placing));
}

// Tells the program's thread of a change (the lock held), where it waits for
// one such as this.
void tell_done(Pool& p) {
  if (p.others_waiting > 0 || (p.awaited != nullptr && awaited_ready(p, *p.awaited)))
    p.done.notify_all();
}

// Before the caller waits: every copy queued gets a worker.
void wake_for_wait(Pool& p) {
  if (p.asleep > 0 && !p.queue.empty()) p.work.notify_all();
}

// Closes what the ended copy holds: its temporary file (which goes with it)
// and its directories.
void let_go_of(DosPooledCopy& copy) {
  if (copy.made >= 0) close(copy.made);
  copy.made = -1;
  copy_ends_close(copy.ends);
}

void forget_settled(Pool& p, DosPooledCopy& copy) {
  copy.settled = true;
  auto it =
      std::find_if(p.unsettled.begin(), p.unsettled.end(),
                   [&](const std::weak_ptr<DosPooledCopy>& c) { return c.lock().get() == &copy; });
  if (it != p.unsettled.end()) p.unsettled.erase(it);
}

// The copy first in turn, passing over those the caller let go of without a
// wait; null when none is left.
std::shared_ptr<DosPooledCopy> first_in_turn(Pool& p) {
  while (!p.unsettled.empty()) {
    if (std::shared_ptr<DosPooledCopy> first = p.unsettled.front().lock()) return first;
    p.unsettled.pop_front();
  }
  return nullptr;
}

// Made, and not yet in place.
bool placeable(const DosPooledCopy& copy) {
  return copy.ended && !copy.redo && copy.status == CopyStatus::ok && copy.made >= 0;
}

// Puts the made copy in place, the lock let go around the rename; true when
// it took its place.
bool place(Pool& p, std::unique_lock<std::mutex>& hold, DosPooledCopy& copy) {
  int made = copy.made;
  copy.made = -1;
  copy.being_placed = true;
  hold.unlock();
  int err = 0;
  CopyStatus status = copy_put_in_place(made, copy.ends, err);
  hold.lock();
  copy.being_placed = false;
  copy.status = status;
  copy.err = err;
  if (status == CopyStatus::ok) forget_settled(p, copy);
  tell_done(p);
  return status == CopyStatus::ok;
}

// Puts in place, in order, the copies made that are next in turn; stops at
// the first that is not made yet, failed, or is to be made again: its wait
// settles it. One thread at a time, a worker as a rule.
void place_in_turn(Pool& p, std::unique_lock<std::mutex>& hold) {
  if (p.placing || p.held_back || p.ending) return;
  p.placing = true;
  while (std::shared_ptr<DosPooledCopy> next = first_in_turn(p)) {
    if (!placeable(*next) || !place(p, hold, *next)) break;
  }
  p.placing = false;
  tell_done(p);
}

void work_on(Pool& p) {
  // The lock is taken once per copy: the end of one and the start of the
  // next are in the same hold.
  std::unique_lock<std::mutex> hold(p.lock);
  for (;;) {
    ++p.asleep;
    p.work.wait(hold, [&] { return p.ending || !p.queue.empty(); });
    --p.asleep;
    if (p.ending) return;
    std::shared_ptr<DosPooledCopy> copy = std::move(p.queue.front());
    p.queue.pop_front();
    ++p.busy;
    hold.unlock();
    int err = 0;
    PooledMaking making;
    making.stop = &copy->stop;
    bool opened = copy_ends_open(copy->ends);
    CopyStatus status = opened ? copy_between(copy->ends, err, making) : CopyStatus::ok;
    // The source's directory is done with; the target's is for the rename.
    copy_ends_close_source(copy->ends);
    hold.lock();
    copy->status = status;
    copy->err = err;
    copy->named_needed = making.named_needed;
    copy->made = making.made;
    copy->not_opened = !opened;
    copy->ended = true;
    place_in_turn(p, hold);
    --p.busy;
    tell_done(p);
  }
}

// Lets every copy but `kept` go: queued ones are taken off the queue, those
// under way are stopped and waited for, and the temporary files of those made
// are closed, so that `kept` can be made again alone, with the disk as a
// serial run would have left it. None of them is in place: `kept`, first in
// turn and not settled, holds them back. Each is made again at its turn.
void let_others_go(Pool& p, const DosPooledCopy& kept) {
  std::vector<std::shared_ptr<DosPooledCopy>> others;
  std::unique_lock<std::mutex> hold(p.lock);
  for (const std::weak_ptr<DosPooledCopy>& weak : p.unsettled) {
    std::shared_ptr<DosPooledCopy> copy = weak.lock();
    if (copy == nullptr || copy.get() == &kept || copy->redo) continue;
    copy->redo = true;
    copy->stop = true;
    auto queued = std::find(p.queue.begin(), p.queue.end(), copy);
    if (queued != p.queue.end()) {
      p.queue.erase(queued);
      copy->ended = true;
    }
    others.push_back(copy);
  }
  ++p.others_waiting;
  p.done.wait(hold, [&] {
    return !p.placing &&
           std::all_of(others.begin(), others.end(), [](const auto& copy) { return copy->ended; });
  });
  --p.others_waiting;
  for (const auto& copy : others) let_go_of(*copy);
}

}  // namespace

std::shared_ptr<DosPooledCopy> dos_copy_start(const std::string& source, const std::string& target,
                                              unsigned workers, const DosLookedIn* source_in,
                                              const DosLookedIn* target_in) {
  // Only under a run's signal handlers (a worker never sets them), and only
  // through unnamed temporary files (whose record a signal needs: one file).
  if (workers < 2 || !copy_signals_held() || copy_named_temporary_forced()) return nullptr;
  const char* off = std::getenv("KELDAR_NO_TMPFILE");
  if (off && *off && std::string_view(off) != "0") return nullptr;
  auto copy = std::make_shared<DosPooledCopy>();
  copy->source = source;
  copy->target = target;
  copy_ends_plan(source, target, source_in, target_in, copy->ends);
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
    p.unsettled.push_back(copy);
    if (worker_wanted(p)) p.work.notify_one();
  }
  return copy;
}

bool dos_copy_ended(const DosPooledCopy& copy) {
  Pool& p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  // In place, or failed; or made while the copies are held back (its wait
  // puts it in place): a wait for it does not wait for a worker.
  return copy.settled || (copy.ended && !copy.being_placed && (!placeable(copy) || p.held_back));
}

void dos_copy_await(const DosPooledCopy& copy, bool in_place) {
  Pool& p = pool();
  std::unique_lock<std::mutex> hold(p.lock);
  wake_for_wait(p);
  p.awaited = &copy;
  p.awaited_made_only = !in_place;
  p.awaited_in_place = in_place;
  p.done.wait(hold, [&] { return awaited_ready(p, copy); });
  p.awaited = nullptr;
  p.awaited_in_place = false;
}

CopyStatus dos_copy_wait(DosPooledCopy& copy, int* errno_out) {
  Pool& p = pool();
  CopyStatus status = CopyStatus::ok;
  int err = 0;
  bool made_here = false;
  {
    std::unique_lock<std::mutex> hold(p.lock);
    // The caller goes on past a copy whose failure it was given: what was
    // made meanwhile takes its place now.
    if (p.held_back) {
      p.held_back = false;
      place_in_turn(p, hold);
    }
    wake_for_wait(p);
    // A worker puts a made copy in place once those before it are; this
    // thread does only where none will (a copy waited for out of turn).
    p.awaited = &copy;
    p.awaited_made_only = false;
    p.done.wait(hold, [&] { return awaited_ready(p, copy); });
    p.awaited = nullptr;
    if (!copy.settled && placeable(copy)) {
      p.placing = true;
      place(p, hold, copy);
      p.placing = false;
      tell_done(p);
    }
    if (copy.settled) {
      hold.unlock();
      // The copy took its place: listings that are read again at each step
      // learn of it now, as of the program's other changes.
      if (copy.ends.target_dir >= 0)
        dir_index_note_change(copy.ends.target_dir, copy.ends.target_name);
      let_go_of(copy);
      dir_index_new_step();
      if (errno_out) *errno_out = 0;
      return CopyStatus::ok;
    }
    status = copy.status;
    err = copy.err;
    // A copy let go, or one the worker could not make (a directory that could
    // not be opened, where nothing was written, or only a named temporary
    // file), is made here and now, as dos_copy_file makes and tells it.
    made_here = copy.redo || copy.named_needed || copy.not_opened;
  }
  let_go_of(copy);
  if (made_here) status = dos_copy_file(copy.source, copy.target, &err);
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
  {
    // Made: the copies after it may take their places. Failed: they wait
    // for the caller to go on.
    std::unique_lock<std::mutex> hold(p.lock);
    forget_settled(p, copy);
    if (status == CopyStatus::ok)
      place_in_turn(p, hold);
    else
      p.held_back = true;
  }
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
  wake_for_wait(p);
  ++p.others_waiting;
  p.done.wait(hold, [&] { return p.queue.empty() && p.busy == 0 && !p.placing; });
  --p.others_waiting;
}
