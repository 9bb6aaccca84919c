// The highlight bar: the view follows the label, the cells under it are
// saved and repainted in the bar attribute, and the item's description is
// shown in a window of its own.
#include <cstring>

#include "winlib/input/menu_internal.h"

namespace {

// The origin that shows content cell (x, y), starting from (*ox, *oy).
void follow(const ViewGeometry* g, int x, int y, int* ox, int* oy) {
  // Moves the origin by the least that brings the cell into view: with view_w 10 and origin 0, x =
  // 12 gives origin 3, so columns 3 to 12 show.
  if (x < *ox) {
    *ox = x;
  } else if (x >= *ox + g->view_w) {
    *ox = x - g->view_w + 1;
  }
  if (y < *oy) {
    *oy = y;
  } else if (y >= *oy + g->view_h) {
    *oy = y - g->view_h + 1;
  }
}

// The content cursor goes to the label's last, then its first character, and
// each time the view follows it.
void show_label(Window* w, const MenuItem* item) {
  ViewGeometry* g = w->geometry;
  const int length = menu_label_length(item);
  int ox = g->origin_x, oy = g->origin_y;
  follow(g, item->column + (length > 0 ? length - 1 : 0), item->row, &ox, &oy);
  // The first character goes last so that it wins when the label is wider than the view. With
  // view_w 10 and a 15-character label at column 0, the last character asks for origin 5 and this
  // call brings it back to 0.
  follow(g, item->column, item->row, &ox, &oy);
  if (ox > g->content_w - g->view_w) ox = g->content_w - g->view_w;
  if (oy > g->content_h - g->view_h) oy = g->content_h - g->view_h;
  // The lower limit comes after the upper one: content smaller than the view makes the upper limit
  // negative, and 0 must win then.
  if (ox < 0) ox = 0;
  if (oy < 0) oy = 0;
  if (item->column >= 0 && item->column < g->content_w && item->row >= 0 &&
      item->row < g->content_h) {
    g->cursor_x = static_cast<std::uint16_t>(item->column);
    g->cursor_y = static_cast<std::uint16_t>(item->row);
  }
  if (ox == g->origin_x && oy == g->origin_y) return;
  // The distances go to the change hook, so they are taken before the old origin is overwritten.
  const int dx = ox - g->origin_x, dy = oy - g->origin_y;
  g->origin_x = static_cast<std::uint16_t>(ox);
  g->origin_y = static_cast<std::uint16_t>(oy);
  window_repaint(w);
  hook_change(w, WEV_ORIGIN, WEV_AFTER, dx, dy, 0, 0);
}

// Reads the window's content, not the screen, so a label partly scrolled out of view is saved
// whole.
Cell content_cell_at(const Window* w, int x, int y) {
  return pc_peek16(cell_address(w->content, x, y, w->geometry->content_w));
}

// The count gives the size handed back to the near heap, so it is reset only after that. The null
// pointer tells the other functions that no bar is saved.
void free_saved(Menu* menu) {
  if (menu->bar_saved == nullptr) return;
  delete[] menu->bar_saved;
  pc_near_free(sizeof(Cell) * static_cast<std::size_t>(menu->bar_saved_count));
  menu->bar_saved = nullptr;
  menu->bar_saved_count = 0;
}

void paint_bar(Menu* menu, const MenuItem* item) {
  Window* w = menu->window;
  const ViewGeometry* g = w->geometry;
  int count = menu_label_length(item);
  // A label running past the content is cut: 8 characters at column 75 of an 80-wide content leave
  // 5. A column beyond the content gives a count of zero or less, and nothing is painted.
  if (item->column + count > g->content_w) count = g->content_w - item->column;
  if (count <= 0 || item->row < 0 || item->row >= g->content_h || item->column < 0) return;
  // Without memory the bar stays unpainted, but menu_move_bar still highlights the item;
  // restore_bar then finds nothing to put back.
  if (!pc_near_alloc(sizeof(Cell) * static_cast<std::size_t>(count))) {
    set_error(ERR_NEAR_MEMORY);
    return;
  }
  menu->bar_saved = new Cell[static_cast<std::size_t>(count)];
  menu->bar_saved_count = count;
  for (int i = 0; i < count; ++i) {
    const Cell cell = content_cell_at(w, item->column + i, item->row);
    menu->bar_saved[i] = cell;
    // A cell holds its character in the low byte and its attribute in the high byte; the bar
    // replaces only the attribute.
    window_put_cell(w, item->column + i, item->row, static_cast<std::uint8_t>(cell & 0xFF),
                    item->bar_attr);
  }
}

// The saved cells carry no position, so the item must be the one the bar was painted for. If the
// window has closed, the cells are only freed.
void restore_bar(Menu* menu, const MenuItem* item) {
  if (menu->bar_saved == nullptr) return;
  if (window_is_valid(menu->window)) {
    for (int i = 0; i < menu->bar_saved_count; ++i) {
      const Cell cell = menu->bar_saved[i];
      window_put_cell(menu->window, item->column + i, item->row,
                      static_cast<std::uint8_t>(cell & 0xFF), static_cast<std::uint8_t>(cell >> 8));
    }
  }
  free_saved(menu);
}

}  // namespace

void menu_show_description(Menu* menu) {
  const MenuItem* item = menu->highlighted;
  if (item == nullptr || item->description == nullptr || menu->description_window != nullptr) {
    return;
  }
  // A negative coordinate turns the description off without an error.
  if (menu->description_x < 0 || menu->description_y < 0) return;
  const int length = static_cast<int>(std::strlen(item->description));
  if (length == 0) return;
  if (!geometry_fits(nullptr, menu->description_x, menu->description_y, length, 1)) {
    set_error(ERR_DESCRIPTION_PLACE);
    return;
  }
  Window* w = window_create(menu->description_x, menu->description_y, length, 1, length, 1, nullptr,
                            menu->description_attr, 0, 1);
  if (w == nullptr) return;
  for (int i = 0; i < length; ++i) {
    window_put_cell(w, i, 0, static_cast<std::uint8_t>(item->description[i]),
                    menu->description_attr);
  }
  menu->description_window = w;
}

void menu_hide_description(Menu* menu) {
  if (menu->description_window == nullptr) return;
  if (window_is_valid(menu->description_window)) window_close(menu->description_window);
  menu->description_window = nullptr;
}

void menu_leave(Menu* menu) {
  MenuItem* item = menu->highlighted;
  if (item == nullptr) return;
  restore_bar(menu, item);
  menu_hide_description(menu);
  // Cleared before the procedure runs, so that a nested menu_leave finds nothing to undo.
  menu->highlighted = nullptr;
  if (menu->highlight_procedure != nullptr) menu->highlight_procedure(0, menu, item);
}

void menu_move_bar(Menu* menu, MenuItem* item) {
  if (item == nullptr || item == menu->highlighted) return;
  // The menu has room for one set of saved cells, so the old bar goes before a new one is painted.
  menu_leave(menu);
  // Tested after the leave, whose highlight procedure may have closed the window.
  if (!window_is_valid(menu->window)) return;
  show_label(menu->window, item);
  paint_bar(menu, item);
  // menu_show_description takes its text from the highlighted item, so this must be set first.
  menu->highlighted = item;
  menu_show_description(menu);
  if (menu->highlight_procedure != nullptr) menu->highlight_procedure(1, menu, item);
}
