// Opening and closing a menu: its window, and its items drawn into it.
#include <cstring>
#include <set>

#include "winlib/input/menu_internal.h"

namespace {

// Turns a menu record into a window and back. menu_open checks the handle, creates the window,
// stores it in the menu and draws the items before the window may be shown; menu_close leaves the
// menu, closes the window and clears the pointer. A menu counts as open while its stored pointer
// still names a valid window, so a window closed elsewhere ends that state with no update here.
// The drawing code takes the window from the menu and therefore needs it stored first.
bool is_open(const Menu* menu) {
  return menu->window != nullptr && window_is_valid(menu->window);
}

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The smallest column of an item (not a separator) right of `column`, or -1.
int item_column_after(const Menu* menu, int column) {
  int found = -1;
  for (const MenuItem* it = menu->first_item; it != nullptr; it = it->next) {
    if (it->separator || it->column <= column) continue;
    if (found < 0 || it->column < found) found = it->column;
  }
  return found;
}

// Where a separator's line ends: at the item column after the separator's
// own one (the first item column at or right of it, which may be indented),
// or at the content's width.
int separator_end(const Menu* menu, const MenuItem* separator) {
  // Searching from one cell left of the separator lets an item in its own column count. With a
  // separator at 0 and items at 1 and 20, this finds 1 and the next search finds 20, so the line
  // fills cells 0 to 19. A single search from 0 would stop it at the indented column 1.
  const int own = item_column_after(menu, separator->column - 1);
  const int next = own < 0 ? -1 : item_column_after(menu, own);
  return next < 0 ? menu->window->geometry->content_w : next;
}

void draw_item(const Menu* menu, const MenuItem* item) {
  Window* w = menu->window;
  if (item->separator) {
    const int end = separator_end(menu, item);
    for (int x = item->column; x < end; ++x) {
      window_put_cell(w, x, item->row, MENU_SEPARATOR_CHAR, item->normal_attr);
    }
    return;
  }
  const int length = menu_label_length(item);
  int hot_start = item->span_start, hot_end = item->span_end;
  // A marked span is half-open and wins over the hot character. If neither yields a match, the
  // range stays empty and the whole label gets the normal attribute.
  if (hot_end <= hot_start && item->hot != 0) {
    // No marked span: the first occurrence of the hot character.
    for (int i = 0; i < length; ++i) {
      if (ascii_upper(item->text[i]) == ascii_upper(static_cast<char>(item->hot))) {
        hot_start = i;
        hot_end = i + 1;
        break;
      }
    }
  }
  for (int i = 0; i < length; ++i) {
    const bool hot = i >= hot_start && i < hot_end;
    window_put_cell(w, item->column + i, item->row, static_cast<std::uint8_t>(item->text[i]),
                    hot ? item->hot_attr : item->normal_attr);
  }
}

}  // namespace

int menu_label_length(const MenuItem* item) {
  return item->text != nullptr ? static_cast<int>(std::strlen(item->text)) : 0;
}

// The hit range is as wide as the label: an item at column 5 with a 4-character text covers
// columns 5 to 8. A null or empty text has length 0 and is never hit.
bool menu_item_at(const MenuItem* item, int col, int row) {
  return !item->separator && row == item->row && col >= item->column &&
         col < item->column + menu_label_length(item);
}

void menu_draw_items(Menu* menu) {
  // The set sorts the columns and drops duplicates, so items stacked in one column count once.
  std::set<int> columns;
  for (const MenuItem* it = menu->first_item; it != nullptr; it = it->next) {
    draw_item(menu, it);
    if (!it->separator) columns.insert(it->column);
  }
  if (!menu->separators || columns.size() < 2) return;
  Window* w = menu->window;
  const int height = w->geometry->content_h;
  // Each column but the first gets a line in the cell to its left: columns 0, 12 and 24 give lines
  // at 11 and 23. They are drawn after the items, so they replace the last cell of a separator
  // that runs up to the next column.
  for (auto c = std::next(columns.begin()); c != columns.end(); ++c) {
    for (int y = 0; y < height; ++y) {
      window_put_cell(w, *c - 1, y, MENU_COLUMN_LINE_CHAR, menu->frame_attrs[MENU_BORDER_ATTR]);
    }
  }
}

Window* menu_open(Menu* menu) {
  begin_operation(OP_MENU_OPEN);
  if (!handle_list_contains(HANDLE_LIST_MENUS, menu)) {
    set_error(ERR_NOT_MENU);
    return nullptr;
  }
  if (is_open(menu)) {
    set_error(ERR_MENU_OPEN);
    return nullptr;
  }
  FrameTemplate frame;
  // A frame style of -1 means no frame; the template is then left unfilled and window_create gets
  // a null pointer instead.
  const bool framed = menu->frame_style != -1;
  if (framed) {
    frame.style = static_cast<std::uint16_t>(menu->frame_style);
    frame.border_attr = menu->frame_attrs[MENU_BORDER_ATTR];
    frame.top_title_attr = menu->frame_attrs[MENU_TOP_TITLE_ATTR];
    frame.bottom_title_attr = menu->frame_attrs[MENU_BOTTOM_TITLE_ATTR];
    frame.left_title_attr = menu->frame_attrs[MENU_LEFT_TITLE_ATTR];
    frame.right_title_attr = menu->frame_attrs[MENU_RIGHT_TITLE_ATTR];
    frame.top_align = static_cast<std::uint8_t>(setting(SET_TOP_TITLE_ALIGN));
    frame.bottom_align = static_cast<std::uint8_t>(setting(SET_BOTTOM_TITLE_ALIGN));
    frame.left_align = static_cast<std::uint8_t>(setting(SET_LEFT_TITLE_ALIGN));
    frame.right_align = static_cast<std::uint8_t>(setting(SET_RIGHT_TITLE_ALIGN));
    frame.top_title = menu->title;
  }
  // The content is never smaller than the view: a view 20 wide with items needing 12 gets content
  // 20 wide, with items needing 30 it gets 30.
  const int content_w = menu->content_width > menu->width ? menu->content_width : menu->width;
  const int content_h = menu->content_height > menu->height ? menu->content_height : menu->height;
  Window* w = window_create(menu->x, menu->y, menu->width, menu->height, content_w, content_h,
                            framed ? &frame : nullptr, menu->attr, 0, 0);
  if (w == nullptr) return nullptr;
  menu->window = w;
  menu->highlighted = nullptr;
  menu->description_window = nullptr;
  menu_draw_items(menu);
  if (setting(SET_SHOW_NOW) != 0) window_show(w);
  return w;
}

int menu_close(Menu* menu) {
  begin_operation(OP_MENU_CLOSE);
  if (!handle_list_contains(HANDLE_LIST_MENUS, menu)) {
    set_error(ERR_NOT_MENU);
    return -1;
  }
  if (!is_open(menu)) {
    // The pointer may still name a window that is no longer valid, so it is dropped even though
    // the call fails.
    menu->window = nullptr;
    set_error(ERR_MENU_NOT_OPEN);
    return -1;
  }
  menu_leave(menu);
  const int result = window_close(menu->window);
  // When the close fails the menu keeps its window pointer, so the window can still be reached and
  // the close tried again.
  if (result != 0) return -1;
  menu->window = nullptr;
  return 0;
}

Window* menu_window(const Menu* menu) {
  return menu != nullptr && is_open(menu) ? menu->window : nullptr;
}
