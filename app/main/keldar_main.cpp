// The program entry: everything happens in keldar_main, which never returns.
#include "app/front/front.h"

int main(int argc, char** argv) {
  keldar_main(argc, argv);
}
