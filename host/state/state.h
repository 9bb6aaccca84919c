// The program's own state on the host: its directory, canonical paths, a lock
// per file, reading a file and writing one whole so that a crash leaves either
// the old bytes or the new ones.
#pragma once

#include <cstddef>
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

// Reads a whole file. Files larger than max_bytes are refused.
constexpr int STATE_READ_OK = 0;
constexpr int STATE_READ_MISSING = 1;
constexpr int STATE_READ_FAILED = 2;  // error says why
constexpr int STATE_READ_TOO_LARGE = 3;
int state_read_file(const std::string& path, std::string& data, std::size_t max_bytes,
                    std::string& error);

// The temporary a whole-file write goes through, beside the file.
std::string state_temporary_path(const std::string& path);
// Writes data in place of the file at path: to the temporary, flushed to the
// disk, renamed over the file, the directory flushed. On failure the old file
// is untouched and the temporary removed. The caller holds the file's lock.
bool state_write_file(const std::string& path, std::string_view data, std::string& error);
// Removes a temporary of the file left by a process that died while writing.
// Only while holding the file's lock.
void state_remove_temporary(const std::string& path);
