// Worker pools are sized by the processors the process may run on.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "host/dos/dos.h"

namespace {

std::vector<int> allowed_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  std::vector<int> cpus;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) cpus.push_back(i);
  return cpus;
}

TEST(DosProcessors, TheCountIsTheAffinityMasks) {
  std::vector<int> cpus = allowed_processors();
  EXPECT_EQ(dos_usable_processors(), cpus.size());
  EXPECT_LE(dos_usable_processors(), std::thread::hardware_concurrency());
}

// As under taskset: each narrower mask is set in a process of its own.
TEST(DosProcessors, ANarrowedMaskNarrowsTheCount) {
  std::vector<int> cpus = allowed_processors();
  for (std::size_t wanted : {std::size_t{1}, std::size_t{2}}) {
    if (wanted > cpus.size()) continue;
    SCOPED_TRACE(wanted);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (std::size_t i = 0; i < wanted; ++i) CPU_SET(cpus[i], &set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(2);
      _exit(dos_usable_processors() == wanted ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
