// The windowed menu mode: the main form, the results window and its question
// bar, message boxes, the help topics viewer and the documentation viewer.
#pragma once

// Installs the windowed side of the console routines (app/front's
// window_seams). Called once from the program's entry, before the mode is
// chosen: a self-registering object in a static library would be dropped by
// the linker.
void menu_install();
