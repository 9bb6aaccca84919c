// Running a menu: the event loop with its mouse selection, accept and exit
// keys, movements, hot characters and help key, and choosing an item with
// its submenu and procedure.
#include "winlib/input/menu_internal.h"

namespace {

bool in_list(const std::uint16_t* list, int code) {
  if (list == nullptr) return false;
  for (; *list != 0; ++list) {
    if (*list == static_cast<std::uint16_t>(code)) return true;
  }
  return false;
}

bool is_open(const Menu* menu) {
  return menu->window != nullptr && window_is_valid(menu->window);
}

// The movement keys that, ending a submenu, move on in its parent menu.
bool passes_to_parent(int code) {
  return code == KEY_RIGHT || code == KEY_LEFT || code == KEY_UP || code == KEY_DOWN ||
         code == KEY_HOME || code == KEY_END;
}

int lower_ascii(int c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// The pointer's screen cell lies outside the window's view.
bool outside_view(const Window* w, const InputEvent& e) {
  const ViewGeometry* g = w->geometry;
  const int column = pointer_column(e.x), row = pointer_row(e.y);
  return column < g->x || column >= g->x + g->view_w || row < g->y || row >= g->y + g->view_h;
}

struct LoopEnd {
  int code;
  MenuItem* item;  // the item whose choice ended the menu, or none
};

class MenuLoop {
 public:
  explicit MenuLoop(Menu* menu) : menu_(menu) {}

  LoopEnd run() {
    MenuItem* start = menu_->current;
    if (!linked(start)) start = nullptr;
    start = menu_first_selectable(menu_, start);
    if (start == nullptr) return {only_exit_keys(), nullptr};

    bool pending = hook_event_ready() != 0;
    int code = pending ? read() : 0;
    menu_move_bar(menu_, start);
    for (;;) {
      if (!pending) code = read();
      pending = false;
      if (handle(code)) return end_;
      // A procedure or a region closed the menu window: the menu is over.
      if (!is_open(menu_)) return {code, nullptr};
    }
  }

 private:
  int read() { return hook_get_event(&current_event); }

  bool linked(const MenuItem* item) const {
    for (const MenuItem* it = menu_->first_item; it != nullptr; it = it->next) {
      if (it == item) return true;
    }
    return false;
  }

  // A menu with nothing to highlight: 0 without exit keys, else the first
  // exit key.
  int only_exit_keys() {
    if (menu_->exit_keys == nullptr || menu_->exit_keys[0] == 0) return 0;
    for (;;) {
      const int code = read();
      if (!in_list(menu_->exit_keys, code)) continue;
      if (is_mouse_code(code) && current_event.window != menu_->window) continue;
      return code;
    }
  }

  bool in_menu() const { return current_event.window == menu_->window; }

  bool on_highlighted_label() const {
    return in_menu() && menu_->highlighted != nullptr &&
           menu_item_at(menu_->highlighted, current_event.col, current_event.row);
  }

  // The item under the pointer, searching forward from the highlighted one.
  MenuItem* item_under_pointer() const {
    MenuItem* from = menu_->highlighted != nullptr ? menu_->highlighted : menu_->first_item;
    MenuItem* it = from;
    do {
      if (it == nullptr) return nullptr;
      if (menu_item_at(it, current_event.col, current_event.row)) return it;
      it = it->next != nullptr ? it->next : menu_->first_item;
    } while (it != from);
    return nullptr;
  }

  // One event; true when the loop ends (end_ set).
  bool handle(int code) {
    const bool mouse = is_mouse_code(code);
    if (mouse) handle_pointer(code);
    if (in_list(menu_->accept_keys, code) && (!mouse || on_highlighted_label())) {
      if (menu_->highlighted != nullptr) return choose(menu_->highlighted, code);
      return false;
    }
    if (in_list(menu_->exit_keys, code) && (!mouse || in_menu())) {
      end_ = {code, nullptr};
      return true;
    }
    if (mouse) return handle_press_outside(code);
    if (menu_is_movement_key(code)) {
      menu_move_bar(menu_, menu_movement(menu_, menu_->highlighted, code));
      return false;
    }
    if (MenuItem* hot = hot_item(code)) {
      menu_move_bar(menu_, hot);
      return choose(hot, code);
    }
    const MenuItem* item = menu_->highlighted;
    if (item != nullptr &&
        help_key_item(code, menu_->window, item->column, item->row, item->help_topic)) {
      return false;
    }
    if (setting(SET_MENU_BELL) == 1) menu_bell();
    return false;
  }

  // The select button moves the bar to the item under the pointer; a drag
  // outside the view scrolls the menu window.
  void handle_pointer(int code) {
    const int select = setting(SET_MOUSE_BUTTONS) & 7;
    const bool with_select = (code & select) != 0 || (current_event.buttons & select) != 0;
    if (!with_select) return;
    if (in_menu()) {
      if (MenuItem* it = item_under_pointer()) menu_move_bar(menu_, it);
    }
    if (is_mouse_drag(code) && (code & select) != 0 && outside_view(menu_->window, current_event)) {
      InputEvent drag = current_event;
      drag.window = menu_->window;
      hook_drag_scroll(&drag);
    }
  }

  // A press outside the menu window goes to the regions of a window of the
  // menu window's family; any other ends the menu when setting 76 is 1, and
  // is put back for the caller.
  bool handle_press_outside(int code) {
    if (!is_mouse_press(code) || in_menu()) return false;
    Window* under = current_event.window;
    if (under != nullptr && window_is_valid(under) && window_is_family(menu_->window, under)) {
      hook_dispatch(&current_event);
      return false;
    }
    if (setting(SET_PRESS_OUTSIDE_ENDS) != 1) return false;
    hook_unget_event(&current_event);
    end_ = {code, nullptr};
    return true;
  }

  MenuItem* hot_item(int code) const {
    if (code <= 0 || code > 0xFF) return nullptr;
    for (MenuItem* it = menu_->first_item; it != nullptr; it = it->next) {
      if (!it->separator && it->hot != 0 && lower_ascii(it->hot) == lower_ascii(code)) return it;
    }
    return nullptr;
  }

  // Chooses an item: its submenu runs (a movement key that ends it moves on
  // here and opens the neighbour's submenu), then its procedure; true when
  // its close mode ends the menu.
  bool choose(MenuItem* item, int code) {
    menu_->chosen = item;
    int result = code;
    bool moved_on = false;
    while (item->submenu != nullptr) {
      menu_hide_description(menu_);
      result = menu_popup(item->submenu);
      menu_show_description(menu_);
      if (!passes_to_parent(result)) break;
      MenuItem* next = menu_movement(menu_, item, result);
      menu_move_bar(menu_, next);
      moved_on = true;
      if (next == item || next->submenu == nullptr) break;
      item = next;
      menu_->chosen = item;
      moved_on = false;
    }
    if (moved_on) return false;
    if (item->procedure != nullptr) {
      menu_hide_description(menu_);
      item->procedure();
      menu_show_description(menu_);
    }
    const bool ends = item->close_mode == MENU_STAYS_OPEN ? false
                      : item->close_mode == MENU_CLOSE_DEFAULT
                          ? setting(SET_MENU_CLOSE_ON_CHOICE) != 0
                          : true;
    if (!ends) return false;
    end_ = {result, item};
    return true;
  }

  Menu* menu_;
  LoopEnd end_{0, nullptr};
};

// Run steps shared by menu_run and menu_popup.
int run_open_menu(Menu* menu) {
  Window* w = menu->window;
  if (menu->run_procedure != nullptr) menu->run_procedure(menu, 1);
  const bool was_hidden = window_is_valid(w) && !w->geometry->visible;
  if (was_hidden) window_show(w);
  menu->chosen = nullptr;
  LoopEnd end{0, nullptr};
  {
    // The mark goes also when a procedure leaves by an exception (a restart
    // point), or the menu could never run again.
    struct Running {
      Menu* menu;
      ~Running() { menu->running = 0; }
    } running{menu};
    menu->running = 1;
    end = MenuLoop(menu).run();
  }
  menu_leave(menu);
  if (menu->run_procedure != nullptr) menu->run_procedure(menu, 0);
  if (was_hidden && window_is_valid(w)) window_hide(w);
  menu->result = static_cast<std::uint16_t>(end.code);
  if (end.item != nullptr && end.item->value != 0) return end.item->value;
  return end.code;
}

// The checks of a run: 0, or -1 with the code.
int check_runnable(Menu* menu, bool must_be_open) {
  if (!handle_list_contains(HANDLE_LIST_MENUS, menu)) {
    set_error(ERR_NOT_MENU);
    return -1;
  }
  if (must_be_open && !is_open(menu)) {
    set_error(ERR_MENU_NOT_OPEN);
    return -1;
  }
  if (menu->first_item == nullptr) {
    set_error(ERR_MENU_NO_ITEMS);
    return -1;
  }
  if (menu->running) {
    set_error(ERR_MENU_OPEN);
    return -1;
  }
  return 0;
}

}  // namespace

int menu_run(Menu* menu) {
  begin_operation(OP_MENU_RUN);
  if (check_runnable(menu, true) != 0) return -1;
  // The hardware cursor is off while the menu runs, and given back after.
  Window* cursor_owner = winlib_state.cursor_window;
  if (cursor_owner != nullptr) cursor_release();
  const int result = run_open_menu(menu);
  if (cursor_owner != nullptr && window_is_valid(cursor_owner)) {
    winlib_state.cursor_window = cursor_owner;
    cursor_update();
  }
  return result;
}

int menu_popup(Menu* menu) {
  if (check_runnable(menu, false) != 0) return -1;
  const bool opened_here = !is_open(menu);
  if (opened_here && menu_open(menu) == nullptr) return -1;
  const int result = run_open_menu(menu);
  if (opened_here) menu_close(menu);
  return result;
}

int menu_do(Menu* menu) {
  begin_operation(OP_MENU_DO);
  if (!handle_list_contains(HANDLE_LIST_MENUS, menu)) {
    set_error(ERR_NOT_MENU);
    return -1;
  }
  if (menu_open(menu) == nullptr) return -1;
  const int result = menu_run(menu);
  menu_close(menu);
  return result;
}
