// The drive and directory that were current when the run began, restored by
// fatal.
#pragma once

#include <string>

struct SavedPlace {
  int drive = 0;          // 1 for A:; 0 while nothing has been saved
  std::string directory;  // "C:\WORK"
};
extern SavedPlace saved_place;
