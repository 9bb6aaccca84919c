// The documentation file read as DOS text.
#include "menu/doc_reader.h"

#include <cstring>

bool doc_read_line(std::FILE* file, char* buffer, int size) {
  if (file == nullptr || buffer == nullptr || size < 2) return false;
  int n = 0;
  while (n < size - 1) {
    int c = std::fgetc(file);
    if (c == EOF) break;
    if (c == 0x1A) {
      std::ungetc(c, file);  // stays the end for every later read
      break;
    }
    if (c == '\r') {
      const int next = std::fgetc(file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, file);
      }
    }
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n > 0;
}

const char* doc_without_margin(const char* line) {
  return std::strncmp(line, "   ", 3) == 0 ? line + 3 : line;
}
