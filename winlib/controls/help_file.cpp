// The open help file: reading and classifying its lines, opening it and
// building its topic index.
#include <cstring>
#include <string>

#include "host/dos/dos.h"
#include "winlib/controls/help_internal.h"

// Reads a help file line by line and builds a list of its topics, each with its name, the position
// of its text and the size of that text. Opening first drops the previous file and its list, then
// checks that the file begins with a topic line and scans it up to the end line. The file stays
// open afterwards, since topic text is not kept in memory and is read again from the stored
// position. A failure during the scan closes the file and frees the partial list.
HelpFileState help_file_state;

namespace {

void close_help_file() {
  if (help_file_state.file != nullptr) std::fclose(help_file_state.file);
  help_file_state.file = nullptr;
  help_topics_free(&help_file_state.topics, &help_file_state.last);
}

int open_failed(int code) {
  close_help_file();
  set_error(code);
  return -1;
}

bool is_bare_name(const char* name) {
  return std::strpbrk(name, ":\\/") == nullptr;
}

std::FILE* open_by_name(const char* name) {
  if (name[0] == '\0') return nullptr;
  std::uint8_t attrib = 0;
  // A directory is turned away before the open is tried, and the search path is not consulted for
  // it.
  if (dos_get_attrib(name, attrib) && (attrib & ATTR_DIRECTORY) != 0) return nullptr;
  std::FILE* file = dos_open_file(name, "rb");
  // The name as given comes first. Only a name without drive or directory goes on to the path
  // search.
  if (file != nullptr || !is_bare_name(name)) return file;
  const std::string found = dos_search_path(name);
  return found.empty() ? nullptr : dos_open_file(found, "rb");
}

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

int help_screen_columns() {
  return winlib_state.columns != 0 ? winlib_state.columns : 80;
}

int help_screen_rows() {
  return winlib_state.rows != 0 ? winlib_state.rows : 25;
}

const HelpTopic* help_find(const HelpTopic* list, const char* name) {
  if (name == nullptr) return nullptr;
  for (const HelpTopic* t = list; t != nullptr; t = t->next) {
    int i = 0;
    // Both strings are compared in step, so a shorter name stops the loop at its terminator and is
    // not read past it.
    while (i < HELP_NAME_LENGTH && t->name[i] != '\0' &&
           ascii_upper(t->name[i]) == ascii_upper(name[i])) {
      ++i;
    }
    // Either all 8 significant characters agree or both names end together: "clipboard" finds the
    // topic CLIPBOAR, but "clip" does not.
    if (i == HELP_NAME_LENGTH || (t->name[i] == '\0' && name[i] == '\0')) return t;
  }
  return nullptr;
}

HelpTopic* help_topic_append(HelpTopic** first, HelpTopic** last, const char* name,
                             std::int32_t offset) {
  if (!pc_near_alloc(sizeof(HelpTopic))) return nullptr;
  auto* topic = new HelpTopic{};
  std::size_t length = 0;
  while (length < HELP_NAME_LENGTH && name[length] != '\0') ++length;
  // Longer names are cut to the length that help_find compares.
  std::memcpy(topic->name, name, length);
  topic->name[length] = '\0';
  topic->offset = offset;
  if (*last != nullptr) {
    (*last)->next = topic;
  } else {
    *first = topic;
  }
  *last = topic;
  return topic;
}

void help_topics_free(HelpTopic** first, HelpTopic** last) {
  for (HelpTopic* t = *first; t != nullptr;) {
    HelpTopic* next = t->next;
    delete t;
    pc_near_free(sizeof(HelpTopic));
    t = next;
  }
  *first = *last = nullptr;
}

int help_classify_line(char* line) {
  if (line == nullptr || line[0] != '(') return HELP_LINE_TEXT;
  char* close = std::strchr(line, ')');
  if (close == nullptr) return HELP_LINE_TEXT;
  *close = '\0';
  // Moves the name and its new terminator to the front, in place. "(Keys) more" has its bracket at
  // index 5, so 5 bytes move and "Keys" remains; whatever followed the bracket is dropped.
  std::memmove(line, line + 1, static_cast<std::size_t>(close - line));
  return std::strcmp(line, "end") == 0 ? HELP_LINE_END : HELP_LINE_TOPIC;
}

// A last line that ends at the end of the file without a line feed still
// counts as a line; one that fills the limit without a line feed does not.
int help_read_line(char* buffer, int size) {
  std::FILE* file = help_file_state.file;
  if (file == nullptr || buffer == nullptr || size <= 0) return HELP_LINE_UNREADABLE;
  // With 80 columns at most 79 characters are read, line feed included. The next test also keeps
  // one byte of the buffer free.
  int limit = help_screen_columns() - 1;
  if (limit > size - 1) limit = size - 1;
  const int n = dos_text_read(file, buffer, limit);
  const bool line_feed = n > 0 && buffer[n - 1] == '\n';
  const bool at_end = !line_feed && n < limit;
  if (n == 0 || (!line_feed && !at_end)) return HELP_LINE_UNREADABLE;
  if (line_feed) buffer[n - 1] = '\0';
  return help_classify_line(buffer);
}

int help_open(const char* name) {
  begin_operation(OP_HELP_OPEN);
  close_help_file();
  if (name == nullptr) return 0;

  help_file_state.file = open_by_name(name);
  if (help_file_state.file == nullptr) {
    set_error(ERR_HELP_OPEN);
    return -1;
  }
  char line[HELP_LINE_BUFFER];
  if (help_read_line(line, sizeof line) != HELP_LINE_TOPIC) return open_failed(ERR_HELP_FORMAT);
  // The test above consumed the first topic line, so the scan starts over to index it.
  if (std::fseek(help_file_state.file, 0, SEEK_SET) != 0) return open_failed(ERR_HELP_FORMAT);

  HelpTopic* topic = nullptr;
  for (;;) {
    const int kind = help_read_line(line, sizeof line);
    if (kind == HELP_LINE_END) return 0;
    if (kind == HELP_LINE_TOPIC) {
      // Taken after the topic line was read, so it points at the first line of text.
      const long offset = std::ftell(help_file_state.file);
      topic = help_topic_append(&help_file_state.topics, &help_file_state.last, line,
                                static_cast<std::int32_t>(offset));
      if (topic == nullptr) return open_failed(ERR_NEAR_MEMORY);
      continue;
    }
    // An unreadable line also lands here, so a file that stops before its end line is rejected.
    if (kind != HELP_LINE_TEXT || topic == nullptr || topic->height >= HELP_MAX_LINES) {
      return open_failed(ERR_HELP_FORMAT);
    }
    const auto length = static_cast<std::uint16_t>(std::strlen(line));
    if (length > topic->width) topic->width = length;
    ++topic->height;
  }
}

const HelpTopic* help_topics() {
  return help_file_state.topics;
}
