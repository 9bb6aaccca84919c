// The terminal's key sequences read through terminfo.
#include <cstdlib>

#include "host/term/term.h"

// terminfo's macros (lines, columns ...) clash with ordinary names, so its
// header comes last and is kept to this file.
#include <term.h>

namespace {

const char* terminfo_string(const char* name) {
  char* value = ::tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

}  // namespace

TermKeyTable term_terminfo_key_table() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') return {};
  int status = 0;
  // Without an output to look at: only the entry's strings are wanted.
  if (::setupterm(term, -1, &status) != 0) return {};
  TermKeyTable table = term_key_table(terminfo_string);
  ::del_curterm(cur_term);
  return table;
}
