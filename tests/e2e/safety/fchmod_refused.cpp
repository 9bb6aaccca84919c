// Preloaded into the programs under test: every fchmod fails with the error
// KELDAR_TEST_FCHMOD_ERRNO names (ENOSYS by default), as on a file system
// that holds no Unix modes.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

extern "C" int fchmod(int, mode_t) {
  const char* value = std::getenv("KELDAR_TEST_FCHMOD_ERRNO");
  errno = value ? std::atoi(value) : ENOSYS;
  return -1;
}
