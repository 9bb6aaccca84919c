// Topic windows: a window sized to a topic and filled with its text.
#include <cstring>

#include "winlib/controls/help_internal.h"

namespace {

// The frame as window_open builds it from the settings; none at all when
// setting 14 asks for no border.
bool frame_from_settings(FrameTemplate* frame) {
  // The frame is left unfilled in this case, and the caller passes null in its place.
  if (setting(SET_BORDER_STYLE) == -1) return false;
  frame->style = static_cast<std::uint16_t>(setting(SET_BORDER_STYLE));
  frame->border_attr = static_cast<std::uint8_t>(setting(SET_BORDER_ATTR));
  frame->top_title_attr = static_cast<std::uint8_t>(setting(SET_TOP_TITLE_ATTR));
  frame->bottom_title_attr = static_cast<std::uint8_t>(setting(SET_BOTTOM_TITLE_ATTR));
  frame->left_title_attr = static_cast<std::uint8_t>(setting(SET_LEFT_TITLE_ATTR));
  frame->right_title_attr = static_cast<std::uint8_t>(setting(SET_RIGHT_TITLE_ATTR));
  frame->top_align = static_cast<std::uint8_t>(setting(SET_TOP_TITLE_ALIGN));
  frame->bottom_align = static_cast<std::uint8_t>(setting(SET_BOTTOM_TITLE_ALIGN));
  frame->left_align = static_cast<std::uint8_t>(setting(SET_LEFT_TITLE_ALIGN));
  frame->right_align = static_cast<std::uint8_t>(setting(SET_RIGHT_TITLE_ALIGN));
  const int shadow = setting(SET_SHADOW);
  // Zero means no shadow. Otherwise the low byte names the sides, and a setting with an empty low
  // byte gets the default: 0x0100 gives SHADOW_BELOW_RIGHT, 0x0103 gives 3.
  frame->shadow_sides = static_cast<std::uint8_t>(shadow == 0            ? 0
                                                  : (shadow & 0xFF) != 0 ? shadow & 0xFF
                                                                         : SHADOW_BELOW_RIGHT);
  frame->shadow_attr = static_cast<std::uint8_t>(setting(SET_SHADOW_ATTR));
  return true;
}

// The automatic size: the topic's, cut where it would reach the screen edge.
int automatic_size(int size, int topic_size, int place, int screen) {
  // Zero asks for the automatic size; any other size is taken as given, without a cut.
  if (size != 0) return size;
  // One cell stays free before the screen edge. At place 60 on an 80-column screen a topic 30 wide
  // is cut to 19.
  if (place + topic_size >= screen) return screen - place - 1;
  return topic_size;
}

// Does not clip: the caller makes the content at least as wide as the topic's longest line.
void put_line(Window* window, int row, const char* text, std::uint8_t attr) {
  for (int x = 0; text[x] != '\0'; ++x) {
    window_put_cell(window, x, row, static_cast<std::uint8_t>(text[x]), attr);
  }
}

void fill_from_file(Window* window, const HelpTopic* topic, std::uint8_t attr) {
  // The offset lies just behind the topic line, so the first line read is text row 0.
  if (std::fseek(help_file_state.file, topic->offset, SEEK_SET) != 0) return;
  char line[HELP_LINE_BUFFER];
  for (int i = 0; i < topic->height; ++i) {
    if (help_read_line(line, sizeof line) != HELP_LINE_TEXT) return;  // the file changed
    put_line(window, i, line, attr);
  }
}

void fill_from_table(Window* window, const HelpTopic* topic, std::uint8_t attr) {
  for (int i = 0; i < topic->height; ++i) {
    // The offset is the table index after the topic line. The lines are read from the caller's
    // table itself, so that table must outlive its use as the built-in help.
    put_line(window, i, help_builtin_state.lines[topic->offset + i], attr);
  }
}

}  // namespace

Window* help_topic_window(const char* name, int column, int row, int width, int height) {
  begin_operation(OP_HELP_TOPIC_WINDOW);
  bool builtin = true;
  const HelpTopic* topic = help_find(help_builtin_state.topics, name);
  // The file is searched only when the built-in table has no match, so a built-in topic hides one
  // of the same name in the file.
  if (topic == nullptr && help_file_state.file != nullptr) {
    builtin = false;
    topic = help_find(help_file_state.topics, name);
  }
  if (topic == nullptr) return nullptr;

  // Must come before the sizes are worked out, because they depend on the screen dimensions in the
  // library state.
  if (!winlib_started()) winlib_start();
  width = automatic_size(width, topic->width, column, help_screen_columns());
  height = automatic_size(height, topic->height, row, help_screen_rows());
  // The content never gets smaller than the topic, even where the window was cut. A topic 30 wide
  // in a window of 19 still has content 30 wide, which the fill routines rely on.
  const int content_w = width > topic->width ? width : topic->width;
  const int content_h = height > topic->height ? height : topic->height;

  FrameTemplate frame;
  const bool framed = frame_from_settings(&frame);
  const auto attr = static_cast<std::uint8_t>(setting(SET_WINDOW_ATTR));
  Window* window = window_create(column, row, width, height, content_w, content_h,
                                 framed ? &frame : nullptr, attr, 1, 0);
  // Nothing needs undoing here: the topic belongs to its index, not to this call.
  if (window == nullptr) return nullptr;

  if (builtin) {
    fill_from_table(window, topic, attr);
  } else {
    fill_from_file(window, topic, attr);
  }
  if (setting(SET_SHOW_NOW) != 0) window_show(window);
  return window;
}
