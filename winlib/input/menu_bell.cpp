// The bell that menus and input fields ring on a key they cannot use: the
// character 7 on standard output, flushed at once.
#include <cstdio>

#include "winlib/input/input.h"

void menu_bell() {
  std::fputc(7, stdout);
  std::fflush(stdout);
}
