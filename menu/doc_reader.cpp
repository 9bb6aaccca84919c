// The documentation file read as DOS text.
#include "menu/doc_reader.h"

#include <cstring>

#include "winlib/controls/controls.h"

// Reads DOS text a line at a time, holding back one buffer byte, and skips a margin only when
// three blanks lead.
bool doc_read_line(std::FILE* file, char* buffer, int size) {
  if (file == nullptr || buffer == nullptr || size < 2) return false;
  return dos_text_read(file, buffer, size - 1) > 0;
}

const char* doc_without_margin(const char* line) {
  return std::strncmp(line, "   ", 3) == 0 ? line + 3 : line;
}
