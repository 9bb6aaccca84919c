// The two directories of one file copy. The way to each is worked out on the
// thread that knows the tree roots; the copy itself, the opens included, can
// then run on another thread with descriptor-relative calls only. Private to
// host/dos.
#pragma once

#include <string>

#include "host/dos/dos.h"
#include "host/dos/tree_guard.h"

struct CopyEnds {
  GuardedOpen source_way;
  int source_dir = -1;
  std::string source_name;
  GuardedOpen target_way;
  int target_dir = -1;
  std::string target_dir_path;
  std::string target_name;
};

// Works out the opens of both parent directories as dos_copy_file makes them.
void copy_ends_plan(const std::string& source, const std::string& target, CopyEnds& ends);
// Opens both (any thread); false, nothing held, when either cannot be opened.
bool copy_ends_open(CopyEnds& ends);
void copy_ends_close(CopyEnds& ends);

// Waits until no pooled copy is under way or queued (before the tree roots'
// descriptors are closed).
void copy_pool_drain();

// dos_copy_file's copy between opened ends, through an unnamed temporary file
// only: where the file system offers none, nothing is done and
// `named_needed` is set.
CopyStatus copy_between(const CopyEnds& ends, int& err, bool& named_needed);
