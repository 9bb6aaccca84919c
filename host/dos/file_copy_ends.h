// The two directories of one file copy, opened ahead (on the thread that
// knows the tree roots) so that the copy itself can run on another thread
// with descriptor-relative calls only. Private to host/dos.
#pragma once

#include <string>

#include "host/dos/dos.h"

struct CopyEnds {
  int source_dir = -1;
  std::string source_name;
  int target_dir = -1;
  std::string target_dir_path;
  std::string target_name;
};

// Opens both parent directories as dos_copy_file does; false (nothing held)
// when either cannot be opened.
bool copy_ends_open(const std::string& source, const std::string& target, CopyEnds& ends);
void copy_ends_close(CopyEnds& ends);

// dos_copy_file's copy between opened ends, through an unnamed temporary file
// only: where the file system offers none, nothing is done and
// `named_needed` is set.
CopyStatus copy_between(const CopyEnds& ends, int& err, bool& named_needed);
