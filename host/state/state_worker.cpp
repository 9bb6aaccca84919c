// A thread for a piece of the program's own work, and reading a file at an
// offset, so that two threads can read one file's parts at once.
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <thread>

#include "host/state/state.h"

long state_read_at(const StateReader& reader, std::uint64_t offset, char* buffer, std::size_t size,
                   std::string& error) {
  for (;;) {
    ssize_t n = pread(reader.fd, buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) {
      error = strerror(errno);
      return -1;
    }
  }
}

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
