// Running a form: the user moves from field to field until a key ends it.
#include <cstring>

#include "winlib/controls/fields_internal.h"

namespace {

// Moves the user through a window's form until a key, a press outside or a vanished field ends it.
// For each entry form_run calls the enter procedure, field_edit and the leave procedure, then
// turns the navigation code into the next entry with the helpers that skip protected fields.
// Procedures and mouse regions may change the form, so the entry is looked up again after each of
// them. A press that ended an edit waits in the event queue and is read here.
FormEntry* next_open(FormEntry* e) {
  for (e = e->next; e != nullptr; e = e->next) {
    if (!e->field->protect) return e;
  }
  return nullptr;
}
FormEntry* previous_open(FormEntry* e) {
  for (e = e->previous; e != nullptr; e = e->previous) {
    if (!e->field->protect) return e;
  }
  return nullptr;
}
FormEntry* first_open(Window* w) {
  for (FormEntry* e = w->form_entries; e != nullptr; e = e->next) {
    if (!e->field->protect) return e;
  }
  return nullptr;
}
FormEntry* last_open(Window* w) {
  FormEntry* found = nullptr;
  for (FormEntry* e = w->form_entries; e != nullptr; e = e->next) {
    if (!e->field->protect) found = e;
  }
  return found;
}

// The entry whose prompt or input positions lie under the content cell.
FormEntry* entry_at(Window* w, int col, int row) {
  for (FormEntry* e = w->form_entries; e != nullptr; e = e->next) {
    const int length =
        static_cast<int>(std::strlen(e->field->prompt) + std::strlen(e->field->templ));
    if (row == e->row && col >= e->column && col < e->column + length) return e;
  }
  return nullptr;
}

// The entry is still in the window's form, with a valid field: a procedure
// or a region may have closed the window, destroyed a field or removed it.
bool in_form(Window* w, const FormEntry* e) {
  // The entry may already be freed, so its address is only compared with those in the list and
  // nothing is read through it.
  if (!window_is_valid(w)) return false;
  for (const FormEntry* i = w->form_entries; i != nullptr; i = i->next) {
    if (i == e) return field_is_valid(i->field);
  }
  return false;
}
bool still_there(Window* w, const FormEntry* e, const InputField* f) {
  // in_form must come first: e->field may be read only once the entry is known to be in the list.
  return in_form(w, e) && e->field == f;
}

void redraw_positions(Window* w, const FormEntry* e) {
  field_draw_positions(w, e->column, e->row, e->field);
}

}  // namespace

int form_run(Window* window, InputField* start) {
  begin_operation(OP_FORM_RUN);
  if (!form_check(window)) return -1;
  form_draw(window, nullptr);
  Window* saved_cursor_window = winlib_state.cursor_window;
  if (!window->geometry->visible) window_show(window);
  window_take_cursor(window);

  FormEntry* entry = nullptr;
  // A start field that is protected, invalid or not in this form is passed over, and the run
  // begins at the first entry.
  if (start != nullptr && field_is_valid(start) && !start->protect) {
    entry = form_entry_of(window, start);
  }
  if (entry == nullptr) entry = window->form_entries;

  const int wrap = setting(SET_FORM_WRAP);
  int key = 0;
  for (InputField* f = entry->field;; f = entry->field) {
    form_current_field = f;
    // A result of 1 asks for a redraw, because the procedure changed the value.
    if (f->enter != nullptr && f->enter(f) == 1 && still_there(window, entry, f)) {
      redraw_positions(window, entry);
    }
    if (!still_there(window, entry, f)) break;
    const int x0 = entry->column + static_cast<int>(std::strlen(f->prompt));
    if (!f->protect) {
      window_set_cursor(window, x0 + field_position_index(f, 0), entry->row);
    }
    // key goes in as well as out: the key that left the last field tells field_edit whether to
    // start at the right end. A protected field is not edited, but its enter and leave procedures
    // still run.
    const int nav = f->protect ? NAV_NEXT : field_edit(window, entry->column, entry->row, f, &key);
    if (!still_there(window, entry, f)) break;
    if (f->leave != nullptr && f->leave(f) == 1 && still_there(window, entry, f)) {
      redraw_positions(window, entry);
    }
    if (!still_there(window, entry, f)) break;

    FormEntry* to = entry;
    bool end = false;
    switch (nav) {
      case NAV_NEXT:
        to = next_open(entry);
        if (to == nullptr) {
          // Wrap bit 1 brings only the Down key back to the top; Enter, or filling the last field,
          // ends the form there. Going backwards, it applies to any key.
          if ((wrap & 1) && key == form_keys[CMD_DOWN - CMD_RIGHT]) to = first_open(window);
          end = to == nullptr;
        }
        break;
      case NAV_PREVIOUS:
        to = previous_open(entry);
        if (to == nullptr) {
          if (wrap & 1) to = last_open(window);
          end = to == nullptr;
        }
        break;
      case NAV_NEXT_WRAP:
        to = next_open(entry);
        // These keys do not end the form: without wrap bit 2 the user stays in the same field.
        if (to == nullptr) to = (wrap & 2) ? first_open(window) : entry;
        break;
      case NAV_PREVIOUS_WRAP:
        to = previous_open(entry);
        if (to == nullptr) to = (wrap & 2) ? last_open(window) : entry;
        break;
      case NAV_FIRST:
        to = first_open(window);
        break;
      case NAV_LAST:
        to = last_open(window);
        break;
      case NAV_EXIT:
        end = true;
        break;
      case NAV_PRESS_IN_FORM: {
        InputEvent press;
        hook_get_event(&press);
        FormEntry* other = entry_at(window, press.col, press.row);
        if (other != nullptr && other != entry && !other->field->protect) {
          to = other;
          // The press goes back once more, so that field_edit of the new field reads it and sets
          // the cursor under it.
          hook_unget_event(&press);
        } else {
          hook_dispatch(&press);
        }
        break;
      }
      case NAV_PRESS_OUTSIDE: {
        InputEvent press;
        hook_get_event(&press);
        // A press is left in the queue for whoever reads events after the form. A drag is dropped,
        // and the same field is edited again.
        if (is_mouse_press(press.code)) {
          hook_unget_event(&press);
          end = true;
        }
        break;
      }
      default:
        break;
    }
    if (end) break;
    // A region that took a press may have changed the form.
    if (to == nullptr || !in_form(window, to)) break;
    // Every field protected: nothing to go to, and nothing to wait for.
    if (to->field->protect && first_open(window) == nullptr) break;
    // When the entry is unchanged the same field is entered anew, so its enter procedure runs
    // again.
    entry = to;
  }
  form_current_field = nullptr;
  winlib_state.cursor_window = saved_cursor_window;
  cursor_update();
  // The last code read by field_edit, or 0 if no field was edited.
  return key;
}

int form_run_from_start(Window* window) {
  return form_run(window, nullptr);
}
