// The border of a window: 17 box styles or one character, titles on the four
// edges, corner overrides and glyphs, joined to the lines underneath.
#include <cstring>

#include "winlib/screen/windows_internal.h"

namespace {
// Which edge a border cell belongs to: the arm of an old line character that
// points into the window is dropped when the two are joined.
enum EdgeKind { CORNER = 0, TOP_EDGE = 1, RIGHT_EDGE = 2, BOTTOM_EDGE = 3, LEFT_EDGE = 4 };
constexpr std::uint16_t ARM_INTO_WINDOW[] = {0x0000, 0x0030, 0x0003, 0x3000, 0x0300};

// Box-style positions.
enum { TOP = 0, TOP_RIGHT, RIGHT, BOTTOM_RIGHT, BOTTOM, BOTTOM_LEFT, LEFT, TOP_LEFT };

bool on_screen(int column, int row) {
  return column >= 0 && row >= 0 && column < winlib_state.columns && row < winlib_state.rows;
}

void put_plain(FarPtr buffer, int column, int row, Cell cell) {
  if (on_screen(column, row)) buffer_put(buffer, column, row, winlib_state.columns, cell);
}

// A border cell, joined with a line character already there when border
// joining (setting 3) is on.
void put_border_cell(FarPtr buffer, int column, int row, std::uint8_t ch, std::uint8_t attr,
                     EdgeKind kind) {
  if (!on_screen(column, row)) return;
  if (setting(SET_BORDER_JOIN) != 0) {
    std::uint8_t old = cell_char(buffer_cell(buffer, column, row, winlib_state.columns));
    std::uint16_t old_arms = line_arms(old), new_arms = line_arms(ch);
    if (old_arms != 0 && new_arms != 0 && old != ch) {
      ch = join_char(static_cast<std::uint16_t>(old_arms & ~ARM_INTO_WINDOW[kind]), new_arms,
                     0x3333);
    }
  }
  buffer_put(buffer, column, row, winlib_state.columns, make_cell(ch, attr));
}

struct Edge {
  int column, row;     // first cell
  int step_x, step_y;  // along a row or down a column
  int length;
  std::uint8_t ch, attr;
  const char* title;
  std::uint8_t title_attr, align;
  EdgeKind kind;
};

void draw_edge(FarPtr buffer, const Edge& e) {
  int title_length = e.title != nullptr ? static_cast<int>(std::strlen(e.title)) : 0;
  std::uint8_t attr = e.attr;
  int start = e.length;  // no title
  if (title_length > 0) {
    if (setting(SET_TITLE_EDGE_ATTR) != 0) attr = e.title_attr;
    if (title_length > e.length) {
      start = 0;  // a title longer than its edge is cut at the edge's end
    } else if (e.align == ALIGN_START) {
      start = 0;
    } else if (e.align == ALIGN_END) {
      start = e.length - title_length;
    } else {
      start = (e.length - title_length) / 2;
    }
  }
  for (int i = 0; i < e.length; ++i) {
    int column = e.column + i * e.step_x, row = e.row + i * e.step_y;
    int t = i - start;
    if (t >= 0 && t < title_length) {
      put_plain(buffer, column, row,
                make_cell(static_cast<std::uint8_t>(e.title[t]), e.title_attr));
    } else {
      put_border_cell(buffer, column, row, e.ch, attr, e.kind);
    }
  }
}

void put_corner(FarPtr buffer, int column, int row, std::uint16_t override_cell, std::uint8_t ch,
                std::uint8_t attr) {
  if (override_cell != 0) {
    put_plain(buffer, column, row, override_cell);
  } else {
    put_border_cell(buffer, column, row, ch, attr, CORNER);
  }
}

void put_glyph(FarPtr buffer, const FrameTemplate* f, int column, int row, std::uint16_t glyph) {
  if (glyph == 0) return;
  std::uint8_t attr = cell_attr(glyph);
  bool titled = f->top_title != nullptr && f->top_title[0] != '\0';
  if (setting(SET_TITLE_EDGE_ATTR) != 0 && attr == f->border_attr && titled) {
    attr = f->top_title_attr;
  }
  put_plain(buffer, column, row, make_cell(cell_char(glyph), attr));
}
}  // namespace

void draw_border(FarPtr buffer, const Window* w) {
  const FrameTemplate* f = w->frame;
  if (f == nullptr || f->style == BORDER_NONE || !w->geometry->has_border) return;
  std::uint8_t chars[8];
  if (f->style >= 1 && f->style <= 255) {
    std::memset(chars, f->style, sizeof chars);
  } else {
    // Style numbers beyond the table draw the single-line style.
    int row = f->style >> 8;
    std::memcpy(chars, BOX_STYLES[row < BOX_STYLE_COUNT ? row : 0], sizeof chars);
  }
  const ViewGeometry* g = w->geometry;
  int x = g->x, y = g->y, vw = g->view_w, vh = g->view_h;
  std::uint8_t a = f->border_attr;

  put_corner(buffer, x - 1, y - 1, f->corner_tl, chars[TOP_LEFT], a);
  put_corner(buffer, x + vw, y - 1, f->corner_tr, chars[TOP_RIGHT], a);
  put_corner(buffer, x + vw, y + vh, f->corner_br, chars[BOTTOM_RIGHT], a);
  put_corner(buffer, x - 1, y + vh, f->corner_bl, chars[BOTTOM_LEFT], a);

  draw_edge(buffer, Edge{x, y - 1, 1, 0, vw, chars[TOP], a, f->top_title, f->top_title_attr,
                         f->top_align, TOP_EDGE});
  put_glyph(buffer, f, x, y - 1, f->glyph_first);
  if (vw > 1) put_glyph(buffer, f, x + vw - 1, y - 1, f->glyph_last);
  if (vw > 2) put_glyph(buffer, f, x + vw - 2, y - 1, f->glyph_next_to_last);
  draw_edge(buffer, Edge{x + vw, y, 0, 1, vh, chars[RIGHT], a, f->right_title, f->right_title_attr,
                         f->right_align, RIGHT_EDGE});
  draw_edge(buffer, Edge{x, y + vh, 1, 0, vw, chars[BOTTOM], a, f->bottom_title,
                         f->bottom_title_attr, f->bottom_align, BOTTOM_EDGE});
  draw_edge(buffer, Edge{x - 1, y, 0, 1, vh, chars[LEFT], a, f->left_title, f->left_title_attr,
                         f->left_align, LEFT_EDGE});
}
