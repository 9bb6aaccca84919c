// The program's own state on the host: its directory, canonical paths, a lock
// per file, reading a file and writing one whole so that a crash leaves either
// the old bytes or the new ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The state directory: $XDG_STATE_HOME/keldar, or ~/.local/state/keldar when
// XDG_STATE_HOME is unset, empty or not absolute. Made (with any missing
// parents) with mode 0700 when missing. False with the reason in error.
bool state_directory(std::string& dir, std::string& error);

// The canonical host path of an existing file or directory (links resolved,
// no "." or ".." parts). False with the reason in error.
bool state_canonical_path(std::string_view path, std::string& canonical, std::string& error);

// An exclusive lock on a lock file, held until state_unlock or the end of the
// process. The descriptor is closed in child programs, so a tool the run
// starts never keeps the lock alive.
struct StateLock {
  int fd = -1;
};
constexpr int STATE_LOCK_TAKEN = 0;
constexpr int STATE_LOCK_BUSY = 1;    // another process holds it
constexpr int STATE_LOCK_FAILED = 2;  // the lock file could not be made or locked: error says why
int state_lock(const std::string& lock_path, StateLock& lock, std::string& error);
void state_unlock(StateLock& lock);

// Reading a file piece by piece.
struct StateReader {
  int fd = -1;
};
constexpr int STATE_READ_OK = 0;
constexpr int STATE_READ_MISSING = 1;
constexpr int STATE_READ_FAILED = 2;  // error says why
// Opens a regular file for reading and gives its size.
int state_read_open(const std::string& path, StateReader& reader, std::uint64_t& size,
                    std::string& error);
// Reads bytes from offset on into buffer (another thread may read the same
// file meanwhile): how many, 0 at the end, -1 on an error.
long state_read_at(const StateReader& reader, std::uint64_t offset, char* buffer, std::size_t size,
                   std::string& error);
void state_read_close(StateReader& reader);

// A thread of the program's own for one piece of work, started with every
// signal blocked. False when none could be started (the work is then the
// caller's). state_worker_join waits for it to end.
struct StateWorker {
  void* thread = nullptr;
};
bool state_worker_start(StateWorker& worker, void (*run)(void*), void* data);
void state_worker_join(StateWorker& worker);

// Writing a file whole, so that a crash leaves the old file or the new one:
// the bytes go to a temporary beside it, flushed to the disk and renamed
// over the file, and the directory is flushed. The caller holds the file's
// lock from open to finish or cancel.
struct StateWriter {
  int fd = -1;
  std::string path, temporary;
};
// The temporary the writes of path go through.
std::string state_temporary_path(const std::string& path);
bool state_write_open(const std::string& path, StateWriter& writer, std::string& error);
bool state_write_some(StateWriter& writer, std::string_view data, std::string& error);
// Puts the new file in place of the old. On failure the old file is untouched
// and the temporary removed.
bool state_write_finish(StateWriter& writer, std::string& error);
// Drops what was written; the old file is untouched.
void state_write_cancel(StateWriter& writer);
// Removes a temporary of the file left by a process that died while writing.
// Only while holding the file's lock.
void state_remove_temporary(const std::string& path);
