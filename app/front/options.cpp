// The command line (or the form's argument list) into run_options, path1, path2.
#include <cstring>

#include "app/front/front.h"

namespace {

char fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A letter that is no option ends the program. A slash at the very end of an
// argument has no letter; the message then shows nothing after the hyphen.
// An argument that was a host path typed by habit gets a line of its own.
[[noreturn]] void invalid_option(const char* text, char letter) {
  std::string hint = slash_argument_hint(text);
  if (!hint.empty()) hint += '\n';
  if (letter == '\0') fatal_with_note(hint, "Invalid option '-%s'\n", "");
  fatal_with_note(hint, "Invalid option '-%c'\n", letter);
}

// Handles the option whose letter stands at text[at]; returns the letter traced.
char handle_option(const char* text, std::size_t at) {
  char letter = fold(text[at]);
  RunOptions& o = run_options;
  switch (letter) {
    case 'b':
      o.command_mode = 1;
      break;
    case 'c':
      o.common_only = 1;
      break;
    case 'd':
      o.show_differences = 1;
      break;
    case 'e':
      o.erase_new = 1;
      break;
    case 'f':
      o.both_directions = 0;
      break;
    case 'i':
      o.compare_only = 1;
      break;
    case 'l':
      o.trace_on = 1;
      break;
    case 'n':
      o.new_only = 1;
      break;
    case 'o':
      o.old_over_new = 1;
      break;
    case 'q':
      o.quiet = 1;
      break;
    case 'r':
      o.overwrite_readonly = 1;
      break;
    case 's':
      o.subdirs = 1;
      break;
    case 't':
      o.track_deletions = 1;
      break;
    case 'w':
      o.windowed_mode = 1;
      break;
    case 'y':
      o.prompting = 0;
      break;
    case '?':
      o.help_flag = 1;
      break;
    case '-': {
      char second = fold(text[at + 1]);  // text[at] is the hyphen
      if (second == 'd') {
        o.quiet = 1;
      } else if (second == 'n') {
        o.common_only = 1;
      } else {
        invalid_option(text, second);
      }
      break;
    }
    default:
      invalid_option(text, letter);
  }
  return letter;
}

}  // namespace

std::string upper_path_argument(std::string_view text) {
  std::string path(text);
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return path;
}

int parse_arguments(int argc, const char* const* argv) {
  run_options.command_mode = 0;
  run_options.windowed_mode = 0;
  // assign(1, '.') rather than = ".": GCC 12 at -O3 gives a false -Wrestrict
  // warning for the literal.
  path1.assign(1, '.');
  path2.assign(1, '.');
  path1_typed.assign(1, '.');
  path2_typed.assign(1, '.');

  for (int i = 0; i < argc; ++i) trace("Arg%d=%s,", i, argv[i]);
  trace("\n");

  int path_count = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* slash = std::strchr(arg, '/');
    if (slash == nullptr) {
      (path_count == 0 ? path1 : path2) = upper_path_argument(arg);
      (path_count == 0 ? path1_typed : path2_typed) = arg;
      ++path_count;
      continue;
    }
    while (slash != nullptr) {
      std::size_t at = static_cast<std::size_t>(slash - arg) + 1;
      char letter = handle_option(arg, at);
      trace("Opt=%c,", letter);
      // The search for the next slash goes on from the letter.
      slash = arg[at] != '\0' ? std::strchr(arg + at, '/') : nullptr;
    }
  }

  if (run_options.compare_only) run_options.prompting = 0;
  trace("path1=%s,path2=%s\n", path1.c_str(), path2.c_str());
  return path_count;
}
