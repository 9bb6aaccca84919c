// A thread for a piece of the program's own work.
#include <signal.h>

#include <thread>

#include "host/state/state.h"

bool state_worker_start(StateWorker& worker, void (*run)(void*), void* data) {
  // Started with every signal blocked: an interrupt goes to the program's
  // own thread, as it would without the worker.
  sigset_t all, kept;
  sigfillset(&all);
  if (pthread_sigmask(SIG_SETMASK, &all, &kept) != 0) return false;
  try {
    worker.thread = new std::thread(run, data);
  } catch (...) {
    worker.thread = nullptr;
  }
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  return worker.thread != nullptr;
}

void state_worker_join(StateWorker& worker) {
  auto* thread = static_cast<std::thread*>(worker.thread);
  if (thread == nullptr) return;
  thread->join();
  delete thread;
  worker.thread = nullptr;
}
