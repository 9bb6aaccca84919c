// formcheck: a check of forms, fields, check boxes and buttons in a real
// terminal. A bordered window holds two input fields ("Name: ", 20
// positions, small letters; "Code: ", the picture 9999.99), two
// check boxes ("Bold", "Colour") and two buttons ("F10=Done", "Esc=Quit").
// The fields are edited with the form editor; Down or Enter on the last field
// moves the focus to the boxes and buttons, where Tab, Shift+Tab and the
// arrows move it, Space or Enter presses, and B or C toggles a box. F10 ends
// with four lines on standard output (Name=, Code=, B=, C=); Esc ends
// without them.
#include <cstdio>
#include <string>

#include "host/pc/pc.h"
#include "host/term/term.h"
#include "tests/programs/program_start.h"
#include "winlib/controls/controls.h"

namespace {

constexpr int KEY_F10 = 0x4400;
constexpr int KEY_SHIFT_TAB = 0x0F00;
constexpr int BOX_B = 0xD000;
constexpr int BOX_C = 0xD001;

// The code field's picture: each 9 is an input position that takes a digit
// (an empty one shows 0), the point is a literal of the template. The
// field's template has "_" for every 9, its mask is the picture itself.
constexpr const char* CODE_PICTURE = "9999.99";
std::string template_of(const char* picture) {
  std::string templ = picture;
  for (char& c : templ) {
    if (c == '9') c = '_';
  }
  return templ;
}

const std::uint16_t EXIT_KEYS[] = {BOX_B, BOX_C, KEY_F10, KEY_ESC, KEY_CTRL_C, 0};

struct Form {
  Window* window = nullptr;
  InputField* name = nullptr;
  InputField* code = nullptr;
  ControlItem* items[4] = {};  // box B, box C, Done, Quit: focus 2-5
  std::int16_t bold = 0, colour = 0;
};

// The field the form run entered last: 0 name, 1 code.
int entered = 0;
int enter_name(InputField*) {
  entered = 0;
  return 0;
}
int enter_code(InputField*) {
  entered = 1;
  return 0;
}

// Focus: 0 and 1 the fields, 2 and 3 the boxes, 4 and 5 the buttons.
constexpr int FOCUS_COUNT = 6;

void set_focus(Form& form, int from, int to) {
  if (from == to) return;
  if (from >= 2) item_set_property(form.items[from - 2], PROP_FOCUSED, 0, 1);
  if (to >= 2) item_set_property(form.items[to - 2], PROP_FOCUSED, 1, 1);
}

int wrap(int focus) {
  return (focus + FOCUS_COUNT) % FOCUS_COUNT;
}

bool build(Form& form) {
  FrameTemplate frame;
  frame.style = BOX_SINGLE;
  frame.border_attr = 0x1F;
  frame.top_title = " formcheck ";
  frame.top_title_attr = 0x1F;
  form.window = window_create(10, 5, 50, 12, 50, 12, &frame, 0x17, 1, 1);
  if (form.window == nullptr) return false;
  form.name = field_create("Name: ", "____________________");
  form.code = field_create("Code: ", template_of(CODE_PICTURE).c_str());
  if (form.name == nullptr || form.code == nullptr) return false;
  if (field_set_mask(form.name, "llllllllllllllllllll") != 0) return false;
  if (field_set_mask(form.code, CODE_PICTURE) != 0) return false;
  field_set_procedures(form.name, enter_name, nullptr);
  field_set_procedures(form.code, enter_code, nullptr);
  if (form_place_field(form.window, 2, 1, form.name) != 0) return false;
  if (form_place_field(form.window, 2, 3, form.code) != 0) return false;
  form.items[0] = checkbox_add(form.window, " /~B  Bold", 2, 5, BOX_B, 0, &form.bold);
  form.items[1] = checkbox_add(form.window, " /~C  Colour", 2, 6, BOX_C, 0, &form.colour);
  form.items[2] = button_add(form.window, " ~F10~=Done ", 2, 8, KEY_F10, 0);
  form.items[3] = button_add(form.window, " ~Esc~=Quit ", 18, 8, KEY_ESC, 0);
  for (ControlItem* item : form.items) {
    if (item == nullptr) return false;
  }
  form_set_exit_keys(EXIT_KEYS);
  form_draw(form.window, nullptr);
  return true;
}

// The field whose row the press lies on, or -1.
int field_at(const Form& form, const InputEvent& e) {
  if (e.window != form.window) return -1;
  if (e.row == 1) return 0;
  if (e.row == 3) return 1;
  return -1;
}

// Runs until F10 (1) or Esc (0).
int run(Form& form) {
  int focus = 0;
  for (;;) {
    int key = 0;
    InputEvent event;
    if (focus <= 1) {
      key = form_run(form.window, focus == 0 ? form.name : form.code);
      focus = entered;
      if (is_mouse_code(key)) {
        // A press outside the window ended the run and was put back: it
        // goes to the regions, and the focus stays.
        read_event(&event);
        region_dispatch(&event);
        continue;
      }
    } else {
      key = next_event(&event);
      if (is_mouse_press(key) && field_at(form, event) >= 0) {
        // A press on a field: the field editor moves its cursor there.
        hook_unget_event(&event);
        set_focus(form, focus, 0);
        focus = field_at(form, event);
        continue;
      }
    }
    switch (key) {
      case KEY_F10:
        return 1;
      case KEY_ESC:
      case KEY_CTRL_C:
        return 0;
      case BOX_B:
      case BOX_C: {
        // Clicked or pressed: the library toggled the box already.
        const int to = key == BOX_B ? 2 : 3;
        set_focus(form, focus, to);
        focus = to;
        break;
      }
      case 13:
      case ' ':
        if (focus <= 1) {
          set_focus(form, focus, 2);
          focus = 2;
        } else {
          item_set_property(form.items[focus - 2], PROP_PRESSED, 1, 1);
        }
        break;
      case 'b':
      case 'B':
      case 'c':
      case 'C': {
        const int to = (key | 0x20) == 'b' ? 2 : 3;
        set_focus(form, focus, to);
        focus = to;
        item_set_property(form.items[to - 2], PROP_PRESSED, 1, 1);
        break;
      }
      case 9:
      case KEY_DOWN:
      case KEY_RIGHT: {
        const int to = wrap(focus + 1);
        set_focus(form, focus, to);
        focus = to;
        break;
      }
      case KEY_SHIFT_TAB:
      case KEY_UP:
      case KEY_LEFT: {
        const int to = wrap(focus - 1);
        set_focus(form, focus, to);
        focus = to;
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

int main() {
  reset_real_time_pc();
  if (!start_terminal("formcheck")) return 1;
  Form form;
  if (!build(form)) {
    window_close_all();
    term_stop();
    std::fprintf(stderr, "formcheck: cannot build the form\n");
    return 1;
  }
  mouse_init();
  const int done = run(form);
  char name[32], code[16];
  field_get_trimmed(form.name, name, sizeof name);
  field_get_value(form.code, code, sizeof code);
  const int bold = form.bold, colour = form.colour;
  mouse_shutdown();
  window_close_all();
  term_stop();
  field_destroy(form.name);
  field_destroy(form.code);
  if (done) std::printf("Name=%s\nCode=%s\nB=%d\nC=%d\n", name, code, bold, colour);
  return 0;
}
