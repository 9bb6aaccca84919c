#include <cstdio>

int main() {
  std::fprintf(stderr, "KELDAR 4.0\n");
  std::fprintf(stdout, "This build of KELDAR is not complete yet.\n");
  return 1;
}
