// The interpreter's internal commands.
#include <string>
#include <vector>

#include "dos/tools.h"

// Ignores case but needs the whole word.
bool is_internal_command(std::string_view name) {
  std::string n = upper(name);
  return n == "COPY" || n == "ERASE" || n == "DEL" || n == "TYPE";
}

int run_internal_command(const std::vector<std::string>& words, ToolIO io) {
  std::string name = upper(words[0]);
  std::vector<std::string> args(words.begin() + 1, words.end());
  if (name == "COPY") return copy_command(args, io);
  if (name == "TYPE") return type_command(args, io);
  // Any name but COPY and TYPE ends up here, so callers check is_internal_command first; words
  // must not be empty.
  return erase_command(args, io);
}
