// Placeholder until the run's tree roots are held.
#include "host/dos/dos.h"

void dos_set_tree_roots(std::string_view, std::string_view) {}
