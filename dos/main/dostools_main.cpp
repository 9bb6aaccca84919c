/*
 * Hands the process's arguments to dostools_main and returns its status.
 */
#include "dos/dostools.h"

int main(int argc, char** argv) {
  return dostools_main(argc, argv);
}
