// Formatted teletype output.
#include <cstdarg>
#include <cstdio>

#include "winlib/screen/windows_internal.h"

int window_printf(Window* window, const char* format, ...) {
  if (!window_check(OP_WINDOW_PRINTF, window)) return -1;
  char buffer[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return -1;
  // Longer text is cut at the buffer's end.
  int length = teletype_text(window, buffer);
  cursor_update();
  return length;
}
