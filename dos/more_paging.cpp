// MORE's count of screen rows: a row per line, one more for each full width
// of a long line, tabs to every eighth column.
#include "dos/tools.h"

namespace {

// Counts a character that takes a column; true when it opens a row MORE has
// no room for.
bool take_column(MorePager& p) {
  bool pause = false;
  if (p.row_started && p.col >= p.cols) {
    // The row is full: the character wraps into the next one.
    ++p.lines;
    p.col = 0;
    p.row_started = false;
  }
  if (!p.row_started) {
    if (p.lines >= p.rows - 1) {
      pause = true;
      p.lines = 0;
    }
    p.row_started = true;
  }
  ++p.col;
  return pause;
}

}  // namespace

bool more_pause_before(MorePager& p, unsigned char c) {
  if (c == '\r') {
    p.col = 0;
    return false;
  }
  if (c == '\n') {
    bool pause = false;
    if (!p.row_started && p.lines >= p.rows - 1) {
      pause = true;
      p.lines = 0;
    }
    ++p.lines;
    p.col = 0;
    p.row_started = false;
    return pause;
  }
  if (c == '\t') {
    bool pause = take_column(p);
    while (p.col % 8 != 0 && p.col < p.cols) ++p.col;
    return pause;
  }
  return take_column(p);
}
