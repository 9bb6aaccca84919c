// The library's global state and its start-up variables.
#include "winlib/screen/screen.h"

LibraryState winlib_state;
StartupState winlib_startup;

int winlib_started() {
  return winlib_startup.started;
}
