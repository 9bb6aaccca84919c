// The field editor: one visit of one input field, with the editing keys,
// insert mode, right-to-left entry, picture masks, the mouse and the help
// key. Returns to the form run how to go on.
#include <cstring>
#include <string>

#include "winlib/controls/fields_internal.h"

namespace {

// Runs one visit of one field: it reads keys and mouse events, changes the value in place and
// returns a navigation code once the user leaves. This record carries the visit's state through
// the helpers; only insert mode outlives it, in a global. Each pass of the loop in field_edit sets
// the cursor, reads one event and hands it to the command, mouse, help, alignment or character
// step. NAV_STAY means another pass. Filters, help and mouse regions can destroy the field or
// close the window, so the loop tests gone() before it touches either again.
struct Edit {
  Window* window;
  int column, row;  // where the prompt starts
  int x0;           // the template's first cell
  InputField* field;
  int n;            // input positions
  int cursor;       // 0-based input position
  int right_entry;  // position of right-to-left entry, or -1
  bool editing_key_seen;
};

// form_keys runs parallel to the CMD_ values: slot i holds the key for CMD_RIGHT + i. Code 0 is
// turned away first, since it would match a slot that holds 0.
int command_of(int code) {
  if (code == 0) return 0;
  for (int i = 0; i < FORM_KEY_COUNT; ++i) {
    if (form_keys[i] == code) return CMD_RIGHT + i;
  }
  return 0;
}

bool is_exit_key(int code) {
  for (const std::uint16_t* k = form_exit_keys; k != nullptr && *k != 0; ++k) {
    if (*k == code) return true;
  }
  return false;
}

int cell_of(const Edit& e, int i) {
  return e.x0 + field_position_index(e.field, i);
}

// A literal of the template lies between positions i and i + 1.
bool literal_after(const Edit& e, int i) {
  // For the last position the index of i + 1 is -1, so the answer is true although no position
  // follows. The callers therefore ask only about positions before the last.
  return field_position_index(e.field, i + 1) != field_position_index(e.field, i) + 1;
}

void redraw(const Edit& e) {
  field_draw_positions(e.window, e.column, e.row, e.field);
}

// A region, a filter or the help hook may have destroyed the field or
// closed the window.
bool gone(const Edit& e) {
  return !field_is_valid(e.field) || !window_is_valid(e.window);
}

void place_cursor(const Edit& e) {
  window_set_cursor(e.window, cell_of(e, e.cursor), e.row);
}

// The cursor shape: hidden for echo 0; the window's own shape in overwrite
// mode, a half-height block in insert mode.
void show_shape(const Edit& e, std::uint8_t own_start, std::uint8_t own_end) {
  ViewGeometry* g = e.window->geometry;
  std::uint8_t start = own_start, end = own_end;
  if (field_insert_mode) {
    if (winlib_state.graphics) {
      start = 1;
      end = static_cast<std::uint8_t>(driver_state.cell_height - 1);
    } else if (winlib_startup.current_bios_mode == 7) {
      start = 5;
      end = 12;
    } else {
      start = 3;
      end = 7;
    }
  }
  // Bit 0x20 of the start line is the cursor-off bit of the text-mode cursor.
  if (e.field->echo == 0) start |= 0x20;
  if (g->cursor_start != start || g->cursor_end != end)
    window_set_cursor_shape(e.window, start, end);
}

// The help is opened as if its key had been pressed, and it may remove the field. Nothing may use
// the field after this call until the loop has tested gone().
void refuse(const InputField* field) {
  if (setting(SET_FIELD_BELL) == 1) menu_bell();
  if (setting(SET_FIELD_HELP_ON_REFUSED) != 0) {
    help_key_field(setting(SET_HELP_KEY), field->help_topic);
  }
}

void start_cursor(Edit& e, int entry_key) {
  const std::uint16_t mode = e.field->cursor_start;
  e.cursor = 0;
  e.right_entry = -1;
  // Coming in with Left or Word Left continues the backward movement, so the cursor starts on the
  // last position.
  const bool from_left = entry_key != 0 && (entry_key == form_keys[CMD_LEFT - CMD_RIGHT] ||
                                            entry_key == form_keys[CMD_WORD_LEFT - CMD_RIGHT]);
  if (from_left || mode == CURSOR_AT_END) {
    e.cursor = e.n - 1;
    if (mode == CURSOR_AT_END) e.right_entry = e.cursor;
    return;
  }
  if ((mode & 0xF000) == CURSOR_BEFORE_CHAR) {
    const char c = static_cast<char>(mode & 0xFF);
    int positions = 0;
    for (int t = 0; e.field->templ[t] != '\0'; ++t) {
      if (e.field->templ[t] == '_') {
        ++positions;
      } else if (e.field->templ[t] == c && positions > 0) {
        // The position just before the literal becomes the right-to-left entry point. With
        // "___.__" and '.', the cursor starts at 2 and digits push in from there. A literal ahead
        // of the first position is passed over, and without a match the cursor stays at 0.
        e.cursor = positions - 1;
        e.right_entry = e.cursor;
        return;
      }
    }
    return;
  }
  if ((mode & 0xF000) == CURSOR_SKIP) {
    const int k = mode & 0xFF;
    e.cursor = k < e.n ? k : e.n - 1;
  }
}

// Aligns the typed part of a segment on the literal c after the cursor:
// true when it applied.
bool align_on_literal(Edit& e, int c) {
  const char* templ = e.field->templ;
  const int here = field_position_index(e.field, e.cursor);
  int literal = -1;
  for (int t = here + 1; templ[t] != '\0'; ++t) {
    if (templ[t] != '_' && static_cast<unsigned char>(templ[t]) == c) {
      literal = t;
      break;
    }
  }
  if (literal < 0 || std::strchr(templ + literal, '_') == nullptr) return false;
  // The segment: positions between the literal before it and it.
  int seg_start = 0, seg_end = -1, after = -1;
  for (int i = 0; i < e.n; ++i) {
    const int t = field_position_index(e.field, i);
    if (t < literal) {
      seg_end = i;
      if (i > 0 && literal_after(e, i - 1)) seg_start = i;
    } else if (after < 0) {
      after = i;
    }
  }
  if (after < 0) return false;
  if (seg_end >= seg_start) {
    // Counts the segment's characters before the cursor; they move against the literal. In "__/__"
    // with '5' typed and the cursor at 1, pressing '/' gives typed = 1: the segment is blanked,
    // '5' goes to position 1 and the cursor to 2. The result is " 5/", or "05/" under a '9' mask.
    const int typed =
        e.cursor > seg_start ? (e.cursor < seg_end + 1 ? e.cursor : seg_end + 1) - seg_start : 0;
    // A copy is needed because field_clear blanks the very cells it comes from.
    const std::string kept(e.field->value + seg_start, static_cast<std::size_t>(typed));
    field_clear(e.field, seg_start, seg_end + 1);
    std::memcpy(e.field->value + seg_end + 1 - typed, kept.data(), kept.size());
  }
  e.cursor = after;
  redraw(e);
  return true;
}

// Stores an accepted character; a navigation code when it leaves.
int store(Edit& e, char ch) {
  InputField* f = e.field;
  char* v = f->value;
  // Only a character typed before any editing command wipes the old value. Moving the cursor first
  // sets editing_key_seen and keeps the text for correction.
  if (f->clear_on_first_key && !e.editing_key_seen) {
    field_clear(f, 0, e.n);
    e.editing_key_seen = true;
  }
  if (e.cursor == e.right_entry) {
    // A non-blank at position 0 means that the entry is full. Under a '9' mask the blank is '0',
    // so "0012" still takes two more digits.
    if (v[0] != field_blank(f, 0)) {
      refuse(f);
      return NAV_STAY;
    }
    // Shifts positions 1 to cursor one to the left and frees the cursor's own: "  12" and '3' give
    // " 123".
    std::memmove(v, v + 1, static_cast<std::size_t>(e.cursor));
    v[e.cursor] = ch;
    redraw(e);
    // The entry has just filled up. At the end of the field this leaves it; before a literal the
    // cursor steps on, and typing continues from left to right.
    if (v[0] != field_blank(f, 0) && !f->hold_at_end) {
      if (e.cursor == e.n - 1) return NAV_NEXT;
      ++e.cursor;
    }
    return NAV_STAY;
  }
  // Makes room by moving the rest one to the right, and the last character drops out: inserting
  // 'x' at 1 in "abcd" gives "axbc".
  if (field_insert_mode && e.cursor < e.n - 1) {
    std::memmove(v + e.cursor + 1, v + e.cursor, static_cast<std::size_t>(e.n - 1 - e.cursor));
  }
  v[e.cursor] = ch;
  redraw(e);
  if (e.cursor == e.n - 1) return f->hold_at_end ? NAV_STAY : NAV_NEXT;
  ++e.cursor;
  return NAV_STAY;
}

// Closes the gap and blanks the last position: deleting at 1 in "abcd" leaves "acd" and a blank.
void delete_at(Edit& e, int at) {
  char* v = e.field->value;
  std::memmove(v + at, v + at + 1, static_cast<std::size_t>(e.n - 1 - at));
  v[e.n - 1] = field_blank(e.field, e.n - 1);
}

// Right-to-left entry: the number shrinks from the right.
void shrink_right(Edit& e) {
  char* v = e.field->value;
  std::memmove(v + 1, v, static_cast<std::size_t>(e.cursor));
  v[0] = field_blank(e.field, 0);
}

// A word ends at a space or at a template literal. From 0 in "ab cd" the cursor goes to 3. When
// only blanks follow, it stops on the first of them, and a second call goes to the last position.
void word_right(Edit& e) {
  const char* v = e.field->value;
  const bool started_blank = v[e.cursor] == ' ';
  int j = e.cursor;
  while (j < e.n - 1 && v[j] != ' ') {
    const bool stop = literal_after(e, j);
    ++j;
    if (stop) {
      e.cursor = j;
      return;
    }
  }
  const int first_blank = j;
  while (j < e.n && v[j] == ' ') {
    if (j < e.n - 1 && literal_after(e, j)) {
      e.cursor = j + 1;
      return;
    }
    ++j;
  }
  if (j < e.n && j > e.cursor) {
    e.cursor = j;
  } else if (j >= e.n) {
    e.cursor = started_blank || first_blank == e.cursor ? e.n - 1 : first_blank;
  }
}

// Needs a cursor above 0, which command() ensures; from 0 it would step to -1. It skips blanks,
// then goes back to the start of the word, stopping at literals on the way.
void word_left(Edit& e) {
  const char* v = e.field->value;
  int j = e.cursor - 1;
  while (j > 0 && v[j] == ' ' && !literal_after(e, j - 1)) --j;
  while (j > 0 && v[j - 1] != ' ' && !literal_after(e, j - 1)) --j;
  e.cursor = j;
}

// An editing command: a navigation code.
int command(Edit& e, int cmd) {
  InputField* f = e.field;
  const bool right_entry = e.cursor == e.right_entry;
  switch (cmd) {
    case CMD_RIGHT:
      if (e.cursor == e.n - 1) return NAV_NEXT;
      ++e.cursor;
      return NAV_STAY;
    case CMD_LEFT:
      if (e.cursor == 0) return NAV_PREVIOUS;
      --e.cursor;
      return NAV_STAY;
    case CMD_DOWN:
    case CMD_ENTER:
      return NAV_NEXT;
    case CMD_UP:
      return NAV_PREVIOUS;
    case CMD_BACKSPACE:
      // At the right-to-left entry point the cursor stays and the number shrinks towards it, so
      // Backspace and Delete do the same there.
      if (right_entry) {
        shrink_right(e);
        redraw(e);
      } else if (e.cursor > 0) {
        delete_at(e, e.cursor - 1);
        redraw(e);
        --e.cursor;
      }
      return NAV_STAY;
    case CMD_DELETE:
      if (right_entry) {
        shrink_right(e);
      } else {
        delete_at(e, e.cursor);
      }
      redraw(e);
      return NAV_STAY;
    case CMD_INSERT:
      field_insert_mode = field_insert_mode ? 0 : 1;
      return NAV_STAY;
    case CMD_FIRST_FIELD:
      return NAV_FIRST;
    case CMD_LAST_FIELD:
      return NAV_LAST;
    case CMD_WORD_RIGHT:
      word_right(e);
      return NAV_STAY;
    case CMD_WORD_LEFT:
      if (e.cursor == 0) return NAV_PREVIOUS;
      word_left(e);
      return NAV_STAY;
    case CMD_END:
      e.cursor = e.n - 1;
      return NAV_STAY;
    case CMD_HOME:
      e.cursor = 0;
      return NAV_STAY;
    case CMD_NEXT_WRAP:
      return NAV_NEXT_WRAP;
    case CMD_PREVIOUS_WRAP:
      return NAV_PREVIOUS_WRAP;
    case CMD_CLEAR:
      field_clear(f, 0, e.n);
      redraw(e);
      return NAV_STAY;
    case CMD_CLEAR_TO_END:
      field_clear(f, e.cursor, e.n);
      redraw(e);
      return NAV_STAY;
    default:
      return NAV_STAY;
  }
}

// A mouse event: a navigation code; *handled false when it is ignored.
int mouse(Edit& e, InputEvent* event) {
  const int code = event->code;
  if (!is_mouse_press(code) && !is_mouse_drag(code)) return NAV_STAY;
  const int buttons = setting(SET_MOUSE_BUTTONS);
  if (buttons != 0 && (code & buttons & 0x07) == 0) return NAV_STAY;
  Window* w = e.window;
  if (event->window == w) {
    const int last = cell_of(e, e.n - 1);
    if (event->row == e.row && event->col >= e.column && event->col <= last) {
      // Finds the first position at or right of the click. A click on the prompt gives 0; one on
      // the '/' of "__/__" gives position 2, just after it.
      int i = 0;
      while (i < e.n - 1 && cell_of(e, i) < event->col) ++i;
      e.cursor = i;
      return NAV_STAY;
    }
    // The event goes back into the queue because form_run reads it again to find the field that
    // was hit.
    hook_unget_event(event);
    return NAV_PRESS_IN_FORM;
  }
  if (event->window != nullptr && window_is_family(w, event->window)) {
    if (hook_dispatch(event)) return NAV_STAY;
    hook_unget_event(event);
    return NAV_PRESS_OUTSIDE;
  }
  // Outside the window family only a press can end the form; a drag is ignored.
  if (is_mouse_press(code) && setting(SET_PRESS_OUTSIDE_ENDS) != 0) {
    hook_unget_event(event);
    return NAV_PRESS_OUTSIDE;
  }
  return NAV_STAY;
}

// With the view-following state on, the view moves so that the whole field
// (prompt and positions) is in it.
void follow(const Edit& e) {
  if (winlib_state.module_words[3] == 0) return;
  const ViewGeometry* g = e.window->geometry;
  const int left = e.column;
  const int right = e.x0 + static_cast<int>(std::strlen(e.field->templ)) - 1;
  int origin = g->origin_x;
  if (right >= origin + g->view_w) origin = right - g->view_w + 1;
  // Tested after the right edge, so that a field wider than the view shows its start. With a view
  // of 40 at origin 0, a field in columns 30 to 49 moves the origin to 10.
  if (left < origin) origin = left;
  if (origin > g->origin_x) window_scroll_view(e.window, SCROLL_RIGHT, origin - g->origin_x);
  if (origin < g->origin_x) window_scroll_view(e.window, SCROLL_LEFT, g->origin_x - origin);
  int top = g->origin_y;
  if (e.row >= top + g->view_h) top = e.row - g->view_h + 1;
  if (e.row < top) top = e.row;
  if (top > g->origin_y) window_scroll_view(e.window, SCROLL_DOWN, top - g->origin_y);
  if (top < g->origin_y) window_scroll_view(e.window, SCROLL_UP, g->origin_y - top);
}

}  // namespace

int field_edit(Window* window, int column, int row, InputField* field, int* key) {
  // Nothing to edit: a field that is gone, or a window that is.
  if (!field_is_valid(field) || !window_is_valid(window)) return NAV_EXIT;
  Edit e{};
  e.window = window;
  e.column = column;
  e.row = row;
  e.x0 = column + static_cast<int>(std::strlen(field->prompt));
  e.field = field;
  e.n = field_length(field);
  const int entry_key = key != nullptr ? *key : 0;
  follow(e);
  start_cursor(e, entry_key);
  ViewGeometry* g = window->geometry;
  const std::uint8_t own_start = g->cursor_start, own_end = g->cursor_end;
  int result = NAV_STAY;
  int code = 0;
  for (;;) {
    if (gone(e)) {
      result = NAV_EXIT;
      break;
    }
    show_shape(e, own_start, own_end);
    place_cursor(e);
    InputEvent& event = current_event;
    if (key_queue_count() > 0) {
      // A key already queued (one a clicked item posted, say) is older than
      // any mouse event still to come: it goes first.
      code = key_read();
      event = InputEvent{};
      event.code = static_cast<std::uint16_t>(code);
      event.window = winlib_state.scope_window;
      event.x = -1;
    } else {
      code = hook_get_event(&event) & 0xFFFF;
    }
    if (!is_mouse_code(code)) event.code = static_cast<std::uint16_t>(code);
    if (e.cursor != e.right_entry) e.right_entry = -1;
    int nav = NAV_STAY;
    bool was_mouse = false;
    const int cmd = command_of(code);
    if (is_exit_key(code)) {
      nav = NAV_EXIT;
    } else if (cmd != 0) {
      e.editing_key_seen = true;
      nav = command(e, cmd);
    } else if (is_mouse_code(code)) {
      was_mouse = true;
      nav = mouse(e, &event);
    } else if (help_key_field(code, field->help_topic)) {
      continue;
    } else if (code == PC_KEY_NO_GLYPH) {
      // A character the code page cannot hold is never lost without a sign.
      menu_bell();
      continue;
    } else if (code < 256 && align_on_literal(e, code)) {
      continue;
    } else {
      int ch = field_accept(field, e.cursor, code);
      if (ch >= 0 && field->filter_mode == 1 && field->filter != nullptr) {
        const int bits = field->filter(field, code);
        if (gone(e)) continue;
        if (bits & 1) redraw(e);
        if (!(bits & 2)) ch = -1;
      }
      if (ch < 0) {
        refuse(field);
        continue;
      }
      nav = store(e, static_cast<char>(ch));
    }
    if (nav == NAV_STAY) continue;
    if (field->filter_mode == 0 && field->filter != nullptr) {
      const int bits = field->filter(field, code);
      if (gone(e)) continue;
      if (bits & 1) redraw(e);
      if (bits & 4) {
        if (was_mouse && (nav == NAV_PRESS_IN_FORM || nav == NAV_PRESS_OUTSIDE)) {
          InputEvent dropped;
          hook_get_event(&dropped);
        }
        continue;
      }
    }
    result = nav;
    break;
  }
  if (window_is_valid(window) && (g->cursor_start != own_start || g->cursor_end != own_end)) {
    window_set_cursor_shape(window, own_start, own_end);
  }
  if (key != nullptr) *key = code;
  return result;
}
