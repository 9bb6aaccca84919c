// The two directories of one file copy. The way to each is worked out on the
// thread that knows the tree roots; the copy itself, the opens included, can
// then run on another thread with descriptor-relative calls only. Private to
// host/dos.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "host/dos/dos.h"
#include "host/dos/host_fs.h"
#include "host/dos/tree_guard.h"

struct CopyEnds {
  GuardedOpen source_way;
  int source_dir = -1;
  std::string source_name;
  GuardedOpen target_way;
  int target_dir = -1;
  std::string target_dir_path;
  std::string target_name;
  // The directories as the check just before the copy held them, where it
  // did: their descriptors serve in place of opens of their own.
  std::shared_ptr<HeldDir> source_held;
  std::shared_ptr<HeldDir> target_held;
};

// Works out the opens of both parent directories as dos_copy_file makes them;
// a directory the check looked in (`source_in`, `target_in`, either may be
// null) is taken as it is held where it is the one of its path.
void copy_ends_plan(const std::string& source, const std::string& target,
                    const DosLookedIn* source_in, const DosLookedIn* target_in, CopyEnds& ends);
// Opens both (any thread); false, nothing held, when either cannot be opened.
bool copy_ends_open(CopyEnds& ends);
void copy_ends_close(CopyEnds& ends);
// Lets go of the source's directory only (the target's stays for the rename).
void copy_ends_close_source(CopyEnds& ends);

// Waits until no pooled copy is under way or queued (before the tree roots'
// descriptors are closed).
void copy_pool_drain();

// How a copy on the pool is made: through an unnamed temporary file only,
// which is left unnamed to be put in place at the copy's turn, so that copies
// take their places in the order they were started in, and none after one
// that failed.
struct PooledMaking {
  // Set by another thread: the copy stops as soon as it can (its result is
  // not wanted).
  const std::atomic<bool>* stop = nullptr;
  // Out: the file system offers no unnamed temporary file; nothing was done
  // (the copy is to be made by dos_copy_file).
  bool named_needed = false;
  // Out, on success: the finished temporary file, with its data, mode and
  // time.
  int made = -1;
};

// dos_copy_file's copy between opened ends, as PooledMaking says.
CopyStatus copy_between(const CopyEnds& ends, int& err, PooledMaking& making);
// Gives the finished temporary file `made` the target's name (replacing what
// is there, as dos_copy_file does), and closes it. Any thread (the name
// index is the caller's to tell).
CopyStatus copy_put_in_place(int& made, const CopyEnds& ends, int& err);
