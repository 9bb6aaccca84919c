// Built-in topics: a table of lines in memory, in the help file's forms,
// indexed like the file and searched before it.
#include <cstring>

#include "winlib/controls/help_internal.h"

HelpBuiltinState help_builtin_state;

namespace {

void drop_builtin() {
  help_topics_free(&help_builtin_state.topics, &help_builtin_state.last);
  help_builtin_state.lines = nullptr;
}

int load_failed(int code) {
  drop_builtin();
  set_error(code);
  return -1;
}

// The class of table line i, the line copied into buffer; a line longer than
// the screen is unreadable, and so is the null pointer that ends the table.
int builtin_line(const char* const* lines, int i, char* buffer) {
  const char* line = lines[i];
  if (line == nullptr) return HELP_LINE_UNREADABLE;
  const std::size_t length = std::strlen(line);
  if (length > static_cast<std::size_t>(help_screen_columns()) || length >= HELP_LINE_BUFFER) {
    return HELP_LINE_UNREADABLE;
  }
  std::memcpy(buffer, line, length + 1);
  return help_classify_line(buffer);
}

}  // namespace

int help_load_builtin(const char* const* lines) {
  begin_operation(OP_HELP_LOAD_BUILTIN);
  drop_builtin();
  if (lines == nullptr) return 0;

  char line[HELP_LINE_BUFFER];
  if (builtin_line(lines, 0, line) != HELP_LINE_TOPIC) return load_failed(ERR_HELP_FORMAT);
  HelpTopic* topic = nullptr;
  for (int i = 0;; ++i) {
    const int kind = builtin_line(lines, i, line);
    if (kind == HELP_LINE_END) {
      help_builtin_state.lines = lines;
      return 0;
    }
    if (kind == HELP_LINE_TOPIC) {
      topic = help_topic_append(&help_builtin_state.topics, &help_builtin_state.last, line, i + 1);
      if (topic == nullptr) return load_failed(ERR_NEAR_MEMORY);
      continue;
    }
    if (kind != HELP_LINE_TEXT || topic == nullptr) return load_failed(ERR_HELP_FORMAT);
    const auto length = static_cast<std::uint16_t>(std::strlen(line));
    if (length > topic->width) topic->width = length;
    ++topic->height;
  }
}

const HelpTopic* help_builtin_topics() {
  return help_builtin_state.topics;
}
