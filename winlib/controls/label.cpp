// Hot-key marks in labels: the display text and the hot-key span.
#include "winlib/controls/controls.h"

int label_display(const char* label, int marker, char* display, int size, int* start, int* end) {
  if (marker < 0) marker = setting(SET_HOTKEY_MARKER) & 0xFF;
  int length = 0;
  int span_start = -1, span_end = -1;
  auto put = [&](char ch) {
    if (display != nullptr && length < size - 1) display[length] = ch;
    ++length;
  };
  for (const char* p = label != nullptr ? label : ""; *p != '\0' && *p != '\n'; ++p) {
    if (marker != 0 && static_cast<unsigned char>(*p) == marker) {
      if (static_cast<unsigned char>(p[1]) == marker) {
        put(*p);  // two markers stand for one marker character
        ++p;
        continue;
      }
      if (span_start < 0) {
        span_start = length;
      } else if (span_end < 0) {
        span_end = length;
      }
      continue;
    }
    put(*p);
  }
  if (span_start >= 0 && span_end < 0) {
    // A span opened and never closed covers one character.
    span_end = span_start < length ? span_start + 1 : span_start;
  }
  if (span_start < 0) span_start = span_end = 0;
  if (display != nullptr && size > 0) display[length < size - 1 ? length : size - 1] = '\0';
  if (start != nullptr) *start = span_start;
  if (end != nullptr) *end = span_end;
  return length;
}
