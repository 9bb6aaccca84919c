// How the library ends the program when it cannot start.
#include <cstdio>
#include <cstdlib>

#include "winlib/screen/screen.h"

void winlib_default_exit(const char* message, int status) {
  // A front end that owns the terminal (its alternate screen) would take the
  // message away with it at the end.
  if (PcFrontEnd* front_end = pc_front_end()) front_end->release_console();
  std::fputs(message, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  std::exit(status);
}

WinlibExitRoutine winlib_exit_routine = winlib_default_exit;

void winlib_exit(const char* message, int status) {
  winlib_exit_routine(message, status);
  winlib_default_exit(message, status);
}
