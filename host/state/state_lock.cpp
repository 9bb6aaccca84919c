// A lock per file: flock on a lock file that is never removed (removing it
// would let two processes lock two different files of one name).
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "host/state/state.h"

int state_lock(const std::string& lock_path, StateLock& lock, std::string& error) {
  state_unlock(lock);
  int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = lock_path + ": " + strerror(errno);
    return STATE_LOCK_FAILED;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int saved = errno;
    if (saved == EINTR) continue;
    close(fd);
    if (saved == EWOULDBLOCK) return STATE_LOCK_BUSY;
    error = lock_path + ": " + strerror(saved);
    return STATE_LOCK_FAILED;
  }
  lock.fd = fd;
  return STATE_LOCK_TAKEN;
}

void state_unlock(StateLock& lock) {
  if (lock.fd < 0) return;
  close(lock.fd);  // closing the only descriptor of the open file releases the lock
  lock.fd = -1;
}
