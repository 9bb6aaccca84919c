// The bell that menus and input fields ring on a key they cannot use: the
// character 7 written to the console through DOS, which the front end rings
// once on the terminal (never a raw byte over the windowed screen).
#include "winlib/input/input.h"

void menu_bell() {
  RegisterBlock r;
  r.ax = 0x0200;
  r.dx = 0x0007;
  drv_dos_call(r);
}
