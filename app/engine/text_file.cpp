// Tells a text file from a data file for the compare note.
#include <cstdio>
#include <string>

#include "app/engine/engine.h"

int is_text_file(std::string_view path) {
  // A line longer than this (its CR LF included) makes a data file.
  constexpr int LONGEST_LINE = 255;
  std::FILE* file = dos_open_file(path, "rb");
  if (!file) fatal("Can't open input file: %s\n", std::string(path).c_str());
  int count = 0;
  bool one_line_end = false;
  int previous = EOF;
  int result = -1;
  for (int c; result < 0 && (c = std::getc(file)) != EOF; previous = c) {
    if (++count > LONGEST_LINE) {
      result = 0;
    } else if (c == '\n' && previous == '\r') {
      if (one_line_end) result = 1;
      one_line_end = true;
      count = 0;
    }
  }
  std::fclose(file);
  if (result < 0) result = one_line_end ? 1 : 0;
  return result;
}
