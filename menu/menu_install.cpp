// Placeholder until the windowed mode is built.
#include "menu/menu.h"

void menu_install() {}
