/*
 * Launches detached threads under a blocked signal mask and counts the processors the calling
 * thread may run on.
 */
#include "host/dos/worker_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "host/dos/dos.h"

bool start_worker_threads(int& started, int wanted, void (*run)()) {
  sigset_t all, before;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so blocking must come before the first start.
  pthread_sigmask(SIG_BLOCK, &all, &before);
  bool ok = true;
  try {
    // The count rises only once a thread exists, so after a throw it still tells how many were
    // started.
    for (; started < wanted; ++started) std::thread(run).detach();
  } catch (...) {
    ok = false;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return ok;
}

unsigned dos_usable_processors() {
  // The mask is asked for in growing sizes: a machine may have more
  // processors than a cpu_set_t holds.
  for (int count = CPU_SETSIZE; count <= (1 << 16); count *= 2) {
    std::size_t size = CPU_ALLOC_SIZE(count);
    std::vector<unsigned long> mask((size + sizeof(unsigned long) - 1) / sizeof(unsigned long));
    cpu_set_t* set = reinterpret_cast<cpu_set_t*>(mask.data());
    if (sched_getaffinity(0, size, set) == 0) {
      int usable = CPU_COUNT_S(size, set);
      return usable > 0 ? static_cast<unsigned>(usable) : 1u;
    }
    // EINVAL means the kernel's mask did not fit, so a doubled size is tried.
    if (errno != EINVAL) break;
  }
  unsigned cpus = std::thread::hardware_concurrency();
  return cpus > 0 ? cpus : 1u;
}
