// The search step, for callers that keep what a walk gave while they go on.
#include "host/dos/dir_index.h"
#include "host/dos/dos.h"

std::uint64_t dos_search_step() {
  return dir_index_step();
}
