// How the library ends the program when it cannot start.
#include <cstdio>
#include <cstdlib>

#include "winlib/screen/screen.h"

WinlibExitRoutine winlib_exit_routine = std::exit;

void winlib_exit(const char* message, int status) {
  std::fputs(message, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  winlib_exit_routine(status);
  std::exit(status);
}
