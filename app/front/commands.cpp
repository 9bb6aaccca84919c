// DOS command lines: built safely, traced, run through the command interpreter.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/front/front.h"
#include "dos/dostools.h"
#include "host/dos/dos.h"

std::string build_command(std::string_view format, std::initializer_list<std::string_view> paths) {
  std::string line;
  auto next = paths.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      char spec = format[i + 1];
      if (spec == 's') {
        if (next != paths.end()) line += dos_quote_path(*next++);
        ++i;
        continue;
      }
      if (spec == '%') {
        line += '%';
        ++i;
        continue;
      }
    }
    line += c;
  }
  return line;
}

namespace {

// Where the interpreter is the bundled COMMAND.COM, the line runs inside this
// process through the very same interpreter code; KELDAR_INPROCESS=0 forces a
// separate process.
bool run_in_process() {
  const char* forced = std::getenv("KELDAR_INPROCESS");
  if (forced != nullptr && std::string_view(forced) == "0") return false;
  const char* comspec = std::getenv("COMSPEC");
  if (comspec == nullptr || *comspec == '\0') return true;
  // The bundled interpreter lives in the tools directory beside the program.
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return false;
  std::filesystem::path bundled = program.parent_path() / "dos" / "COMMAND.COM";
  std::string chosen = dos_comspec_host_path();
  return !chosen.empty() && std::filesystem::equivalent(chosen, bundled, ec) && !ec;
}

}  // namespace

void run_command(std::string_view format, std::initializer_list<std::string_view> paths) {
  std::string line = build_command(format, paths);
  trace("%s", line.c_str());
  trace("\n");
  std::fflush(stdout);
  std::fflush(stderr);
  int status = run_in_process() ? shell_run_line(line) : dos_run_command(line);
  std::fflush(stdout);
  std::fflush(stderr);
  if (status != 0) fatal("Command '%s' failed", line.c_str());
}
