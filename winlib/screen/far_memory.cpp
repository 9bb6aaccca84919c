// Far memory: blocks of the PC's far heap.
#include "winlib/screen/screen.h"

FarPtr far_alloc(std::uint16_t size) {
  return pc_far_alloc(size);
}

void far_free(FarPtr block) {
  if (!far_is_null(block)) pc_far_free(block);
}
