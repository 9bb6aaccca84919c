// The program entry: everything happens in keldar_main, which never returns.
#include "app/front/front.h"
#include "menu/menu.h"

int main(int argc, char** argv) {
  menu_install();
  keldar_main(argc, argv);
}
