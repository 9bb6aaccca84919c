// Reading DOS text files (the help file, the documentation) line by line.
#include "winlib/controls/controls.h"

int dos_text_read(std::FILE* file, char* buffer, int limit) {
  int n = 0;
  while (n < limit) {
    int c = std::fgetc(file);
    if (c == EOF) break;
    if (c == 0x1A) {
      std::ungetc(c, file);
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
  return n;
}
