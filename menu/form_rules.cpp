// The pure rules of the windowed mode: paths from the fields, the places of
// the boxes and the focus moves among the form's items, Go's argument list,
// the question text of the bar, the bar's focus moves, the message box's
// geometry and the code page of names shown in a window.
#include <cstdint>

#include "app/front/front.h"
#include "host/term/term.h"
#include "menu/menu_internal.h"
#include "winlib/input/input.h"

namespace {

// A field's text up to its first blank; `directory` puts a backslash in the
// blank's place unless the text already ends in one.
std::string field_part(const std::string& text, bool directory) {
  std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return text;
  std::string part = text.substr(0, blank);
  if (directory && (part.empty() || part.back() != '\\')) part += '\\';
  return part;
}

}  // namespace

FormPaths form_paths(const std::array<std::string, 5>& fields) {
  FormPaths paths;
  const std::string files = field_part(fields[4], false);
  paths.path1 = field_part(fields[0], false) + field_part(fields[1], true) + files;
  paths.path2 = field_part(fields[2], false) + field_part(fields[3], true) + files;
  return paths;
}

static_assert(sizeof(OPTION_LABELS) / sizeof(OPTION_LABELS[0]) == FORM_BOX_COUNT,
              "one option label for each box");

CellPlace form_box_place(int box) {
  // Seven boxes down the left column; the right column starts level with
  // the left and runs one row further, T under Y beside N.
  if (box < 7) return CellPlace{0, box + 8};
  return CellPlace{37, box + 1};
}

int form_focus_move(int focus, int key) {
  if (key != KEY_UP && key != KEY_DOWN && key != KEY_LEFT && key != KEY_RIGHT) return -1;
  int step = key == KEY_UP || key == KEY_LEFT ? -1 : 1;
  const int box = focus - FORM_BOX_FIRST;
  if (box >= 0 && box < FORM_BOX_COUNT && (key == KEY_LEFT || key == KEY_RIGHT)) {
    // Across to the box level with this one. Right from the right column
    // leads on to the button bar as it did before T had its place: O to View
    // Doc, Q to Go, R to Exit, the rest past the end.
    const bool right_column = box >= 7;
    step = key == KEY_LEFT ? -7 : right_column ? 8 : 7;
  }
  const int to = focus + step;
  if (to >= FORM_ITEM_COUNT) return 0;
  if (to < 0) return FORM_ITEM_COUNT - 1;
  return to;
}

std::vector<std::string> go_arguments(const std::string& path1, const std::string& path2,
                                      const std::int16_t (&ticked)[FORM_BOX_COUNT]) {
  std::vector<std::string> args = {"KELDAR.EXE", path1, path2};
  std::string options;
  for (int k = 0; k < FORM_BOX_COUNT; ++k) {
    if (ticked[k] == 0) continue;
    options += '/';
    options += static_cast<char>(OPTION_LABELS[k].letter - 'a' + 'A');
  }
  if (!options.empty()) args.push_back(options);
  return args;
}

std::string bar_question(const std::string& question) {
  std::string text = question.substr(0, 79);
  std::size_t bracket = text.find('[');
  if (bracket != std::string::npos) text.resize(bracket);
  if (!text.empty() && text[0] == '\n') text.erase(0, 1);
  return text;
}

int bar_focus_move(int focus, int count, int key) {
  if (key == 9 || key == KEY_RIGHT) return (focus + 1) % count;
  if (key == 0x0F00 || key == KEY_LEFT) return (focus + count - 1) % count;
  return -1;
}

BoxGeometry message_box_geometry(int length) {
  return BoxGeometry{38 - length / 2, 11, length + 4, 3};
}

std::string to_cp437(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // One UTF-8 sequence; a byte that starts none is shown as the placeholder.
    Utf8Step step = utf8_step(text, i);
    i += step.length;
    if (step.valid && step.length == 1) {
      out += static_cast<char>(step.code);
      continue;
    }
    int glyph = step.valid ? term_cp437_from_unicode(step.code) : -1;
    out += glyph > 0 ? static_cast<char>(glyph) : '?';
  }
  return out;
}

std::string from_cp437(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += term_cp437_utf8(byte);
    }
  }
  return out;
}
