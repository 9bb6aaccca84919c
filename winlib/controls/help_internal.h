// What the help files share: the open file with its index, the built-in
// table with its index, and the topic lookup.
#pragma once

#include <cstdio>

#include "winlib/controls/controls.h"

struct HelpFileState {
  std::FILE* file = nullptr;
  HelpTopic* topics = nullptr;  // file order
  HelpTopic* last = nullptr;
};
extern HelpFileState help_file_state;

struct HelpBuiltinState {
  const char* const* lines = nullptr;
  HelpTopic* topics = nullptr;
  HelpTopic* last = nullptr;
};
extern HelpBuiltinState help_builtin_state;

// The screen width from the library state; 80 when it is not known.
int help_screen_columns();
// The screen height; 25 when it is not known.
int help_screen_rows();
// The first topic of the list whose name matches the first 8 characters of
// `name` (case of A-Z ignored), or null.
const HelpTopic* help_find(const HelpTopic* list, const char* name);
// A new topic record appended to the list: null when no near memory.
HelpTopic* help_topic_append(HelpTopic** first, HelpTopic** last, const char* name,
                             std::int32_t offset);
// Frees a list of topics.
void help_topics_free(HelpTopic** first, HelpTopic** last);
// Line buffers of the help files hold a line as wide as the screen.
constexpr int HELP_LINE_BUFFER = 256;
