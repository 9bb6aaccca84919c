/*
 * Blocks all signals around the spawning loop because a new thread inherits its creator's mask,
 * then restores the caller's own mask.
 */
#include "host/dos/worker_threads.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

bool start_worker_threads(int& started, int wanted, void (*run)()) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  bool ok = true;
  try {
    for (; started < wanted; ++started) std::thread(run).detach();
  } catch (...) {
    ok = false;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return ok;
}
