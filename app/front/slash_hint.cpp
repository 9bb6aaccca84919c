// A line for the user who typed a Linux path by habit: an argument with a
// slash is read as options only, and the message about the options alone
// would not say why.
#include "app/front/front.h"
#include "host/dos/dos.h"

std::string slash_argument_hint(std::string_view arg) {
  // The windowed form takes what is typed into its fields as it is.
  if (window_output || arg.find('/') == std::string_view::npos || !dos_host_path_exists(arg))
    return {};
  std::string dos;
  std::string what = dos_from_host_path(arg, dos) ? "is " + upper_path_argument(dos)
                                                  : "lies outside every mapped drive";
  return "'" + std::string(arg) + "' was read as options. KELDAR takes DOS paths: as a path it " +
         what;
}

void show_slash_hints(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string hint = slash_argument_hint(argv[i]);
    if (!hint.empty()) show_err("%s\n", hint.c_str());
  }
}
