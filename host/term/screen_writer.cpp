// The diffing writer: brings the terminal from what it shows to what is wanted
// with as few bytes as it can, every run at an explicit cursor position.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/term/term.h"

namespace {

// Cells count from 0 here, but the terminal counts from 1 and takes the row first: column 4, row 0
// becomes "\x1b[1;5H".
void add_position(std::string& out, int column, int row) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

int digits(int value) {
  return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

// Weighs writing the gap's cells again against the move, whose fixed part is 4 bytes (Esc, [, ;
// and H). To row 0, column 5 a move costs 4 + 1 + 1 = 6 bytes: three ASCII letters are rewritten,
// three characters of 3 UTF-8 bytes each (9) are jumped over. A tie goes to rewriting.
bool gap_is_cheaper(const std::uint16_t* cells, int count, int attr, int row, int column) {
  if (count > 8) return false;
  std::size_t move = 4 + static_cast<std::size_t>(digits(row + 1) + digits(column + 1));
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    // A cell in other colours would need its own SGR. An unknown attribute (-1) matches no cell,
    // so it refuses the gap too.
    if ((cells[i] >> 8) != attr) return false;
    bytes += std::strlen(term_cp437_utf8(static_cast<std::uint8_t>(cells[i] & 0xFF)));
  }
  return bytes <= move;
}

}  // namespace

int term_cursor_style(int start_line, int end_line) {
  // DECSCUSR: 2 steady block, 4 steady underline.
  return end_line - start_line >= 2 ? 2 : 4;
}

// Both screens start as the same blanks, yet the first flush still writes every cell: the row
// ranges start full and all_unknown_ starts true.
TermScreenWriter::TermScreenWriter(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      wanted_(static_cast<std::size_t>(columns * rows), 0x0720),
      shown_(static_cast<std::size_t>(columns * rows), 0x0720),
      dirty_from_(static_cast<std::size_t>(rows), 0),
      dirty_to_(static_cast<std::size_t>(rows), columns) {}

// The range only grows until a flush empties it to (columns_, 0). From empty, marking columns 5
// and then 9 gives 5 up to, not including, 10.
void TermScreenWriter::mark(int column, int row) {
  dirty_from_[row] = std::min(dirty_from_[row], column);
  dirty_to_[row] = std::max(dirty_to_[row], column + 1);
}

void TermScreenWriter::set_cell(int column, int row, std::uint16_t cell) {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
  std::uint16_t& slot = wanted_[static_cast<std::size_t>(row * columns_ + column)];
  // This compares with the wanted cell, not the shown one. A cell changed and then changed back
  // stays in the range, and flush skips it.
  if (slot == cell) return;
  slot = cell;
  mark(column, row);
}

void TermScreenWriter::set_screen(const std::uint16_t* cells) {
  for (int row = 0; row < rows_; ++row) {
    const std::uint16_t* src = cells + row * columns_;
    std::uint16_t* dst = wanted_.data() + row * columns_;
    int first = 0;
    while (first < columns_ && src[first] == dst[first]) ++first;
    if (first == columns_) continue;
    // The backward scan needs no bound: the cell at `first` differs, so it stops there at the
    // latest.
    int last = columns_ - 1;
    while (src[last] == dst[last]) --last;
    std::copy(src + first, src + last + 1, dst + first);
    mark(first, row);
    mark(last, row);
  }
}

// shown_ keeps its old cells; all_unknown_ makes flush disregard them. The -1 values force the
// position, colours and cursor state to be sent again.
void TermScreenWriter::invalidate() {
  all_unknown_ = true;
  std::fill(dirty_from_.begin(), dirty_from_.end(), 0);
  std::fill(dirty_to_.begin(), dirty_to_.end(), columns_);
  shown_cursor_column_ = shown_cursor_row_ = -1;
  shown_cursor_visible_ = shown_cursor_shape_ = shown_attr_ = -1;
}

void TermScreenWriter::set_colour_mode(const TermColourMode& mode) {
  if (mode.blink_enabled == colour_mode_.blink_enabled &&
      mode.monochrome == colour_mode_.monochrome &&
      mode.bright_colours == colour_mode_.bright_colours) {
    return;
  }
  colour_mode_ = mode;
  // Every attribute may look different now.
  invalidate();
}

void TermScreenWriter::set_cursor(int column, int row, bool visible, int start_line, int end_line) {
  cursor_column_ = column;
  cursor_row_ = row;
  // Bit 5 of the start line hides the cursor; so does a start below the end.
  bool hidden = (start_line & 0x20) != 0 || (start_line & 0x1F) > (end_line & 0x1F);
  cursor_visible_ =
      visible && !hidden && column >= 0 && row >= 0 && column < columns_ && row < rows_;
  cursor_shape_ = term_cursor_style(start_line & 0x1F, end_line & 0x1F);
}

void TermScreenWriter::set_cursor_shapes(bool supported) {
  cursor_shapes_ = supported;
}

// Cells go first and the cursor last, because writing cells moves the terminal's cursor. The shown
// state is updated as if `out` had reached the terminal, so a caller that discards the text must
// call invalidate().
bool TermScreenWriter::flush(std::string& out) {
  std::size_t start_size = out.size();
  // The terminal's cursor position, as far as it is known.
  int at_column = shown_cursor_column_;
  int at_row = shown_cursor_row_;
  for (int row = 0; row < rows_; ++row) {
    int from = dirty_from_[row];
    int to = dirty_to_[row];
    dirty_from_[row] = columns_;
    dirty_to_[row] = 0;
    std::uint16_t* want = wanted_.data() + row * columns_;
    std::uint16_t* shown = shown_.data() + row * columns_;
    for (int column = from; column < to; ++column) {
      // Skipped cells leave at_column behind, which is how the next changed cell finds the gap
      // before it.
      if (!all_unknown_ && want[column] == shown[column]) continue;
      if (at_row == row && at_column >= 0 && at_column < column &&
          gap_is_cheaper(want + at_column, column - at_column, shown_attr_, row, column)) {
        // A short gap of unchanged cells in the current colours costs fewer
        // bytes written again than a cursor move over it.
        for (int gap = at_column; gap < column; ++gap) {
          out += term_cp437_utf8(static_cast<std::uint8_t>(want[gap] & 0xFF));
        }
      } else if (at_column != column || at_row != row) {
        add_position(out, column, row);
      }
      int attr = want[column] >> 8;
      if (attr != shown_attr_) {
        out += term_attribute_sgr(static_cast<std::uint8_t>(attr), colour_mode_);
        shown_attr_ = attr;
      }
      out += term_cp437_utf8(static_cast<std::uint8_t>(want[column] & 0xFF));
      shown[column] = want[column];
      // With automatic margins off, the cursor stays on the last column.
      at_column = column + 1 < columns_ ? column + 1 : -1;
      at_row = row;
    }
  }
  all_unknown_ = false;
  if (cursor_visible_) {
    if (at_column != cursor_column_ || at_row != cursor_row_) {
      add_position(out, cursor_column_, cursor_row_);
    }
    at_column = cursor_column_;
    at_row = cursor_row_;
    if (cursor_shapes_ && shown_cursor_shape_ != cursor_shape_) {
      out += "\x1b[";
      out += std::to_string(cursor_shape_);
      out += " q";
      shown_cursor_shape_ = cursor_shape_;
    }
    if (shown_cursor_visible_ != 1) out += "\x1b[?25h";
    shown_cursor_visible_ = 1;
  } else if (shown_cursor_visible_ != 0) {
    // A hidden cursor is not moved, so the place after the last written cell is kept for the next
    // flush.
    out += "\x1b[?25l";
    shown_cursor_visible_ = 0;
  }
  shown_cursor_column_ = at_column;
  shown_cursor_row_ = at_row;
  // `out` may already hold the caller's text, so only growth counts.
  return out.size() != start_size;
}
