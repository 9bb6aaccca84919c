#include <cstdio>

int main() {
  std::fprintf(stderr, "Bad command or file name\n");
  return 1;
}
