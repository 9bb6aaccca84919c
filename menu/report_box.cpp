// Placeholder until the message box and the results bar are built.
#include "menu/menu_parts.h"

void report(const char*, ...) {}
void wait_key_or_click() {}
bool results_scroll_key(Window*, int) { return false; }
void results_bar_run(Window*) {}
