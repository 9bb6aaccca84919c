// Placeholder until the help and documentation viewers are built.
#include "menu/menu_parts.h"

void help_search_file() {}
void help_show_topic(const char*) {}
void help_install_hook() {}
void help_close_file() {}
void help_reopen_file() {}
void doc_viewer_show() {}
