// DOS command lines: built safely, traced, run through the command interpreter.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/front/front.h"
#include "dos/dostools.h"
#include "host/dos/dos.h"

namespace {

std::string as_is(std::string_view path) {
  return std::string(path);
}

// The format with each "%s" replaced by the next path as `write` gives it.
std::string fill_format(std::string_view format, std::initializer_list<std::string_view> paths,
                        std::string (*write)(std::string_view)) {
  std::string line;
  auto next = paths.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    char conversion = i + 1 < format.size() ? format[i + 1] : '\0';
    if (c == '%' && conversion == 's') {
      if (next != paths.end()) line += write(*next++);
      ++i;
    } else if (c == '%' && conversion == '%') {
      line += '%';
      ++i;
    } else {
      line += c;
    }
  }
  return line;
}

// Where the interpreter is the bundled COMMAND.COM, the line runs inside this
// process through the very same interpreter code; KELDAR_INPROCESS=0 forces a
// separate process.
bool run_in_process() {
  const char* forced = std::getenv("KELDAR_INPROCESS");
  if (forced != nullptr && std::string_view(forced) == "0") return false;
  const char* comspec = std::getenv("COMSPEC");
  if (comspec == nullptr || *comspec == '\0') return true;
  // The bundled interpreter lives in the tools directory.
  std::string chosen = dos_comspec_host_path();
  if (chosen.empty()) return false;
  std::error_code ec;
  return std::filesystem::equivalent(chosen, dos_bundled_interpreter_host_path(), ec) && !ec;
}

}  // namespace

std::string build_command(std::string_view format, std::initializer_list<std::string_view> paths) {
  return fill_format(format, paths, dos_quote_path);
}

namespace {

// The checks and the trace of a line about to run; the line.
std::string checked_line(std::string_view format, std::initializer_list<std::string_view> paths) {
  // A path that cannot be written into a command line safely is never run.
  for (std::string_view path : paths) {
    if (!path.empty() && dos_quote_path(path).empty()) {
      std::string plain = fill_format(format, paths, as_is);
      fatal("Command '%s' failed", plain.c_str());
    }
  }
  std::string line = build_command(format, paths);
  trace("%s", line.c_str());
  trace("\n");
  if (window_seams.poll_break != nullptr) window_seams.poll_break();
  return line;
}

int run_line(const std::string& line) {
  std::fflush(stdout);
  std::fflush(stderr);
  int status = run_in_process() ? shell_run_line(line) : dos_run_command(line);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

// After a command: the terminal back to the windows, then its outcome. A
// command ended by the break key (Ctrl+C at MORE, or XCOPY stopped by it) is
// the break's, not a failure: it ends the program the default way in the
// command mode, and goes to the break routine in the windowed mode. True
// when the command did its work; a failure is fatal unless `changed` says the
// command's file went or changed meanwhile, which is the caller's to warn
// about.
bool end_command(const std::string& line, int status,
                 const std::function<bool()>& changed = nullptr) {
  bool broken = dos_take_command_break();
  if (broken) dos_raise_interrupt();
  if (window_seams.command_end != nullptr) window_seams.command_end();
  if (broken) on_break();
  if (status == 0) return true;
  if (changed != nullptr && changed()) return false;
  fatal("Command '%s' failed", line.c_str());
}

}  // namespace

std::string trace_command(std::string_view format, std::initializer_list<std::string_view> paths) {
  return checked_line(format, paths);
}

int run_command_text(const std::string& line) {
  return run_line(line);
}

bool commands_in_process() {
  return run_in_process();
}

void run_command(std::string_view format, std::initializer_list<std::string_view> paths) {
  // What runs on the copy pool ends first: a command sees the tree as a
  // serial run would have left it.
  if (output_hold.settle != nullptr) output_hold.settle();
  std::string line = checked_line(format, paths);
  if (window_seams.command_begin != nullptr) window_seams.command_begin(line);
  end_command(line, run_line(line));
}

bool run_command_direct(std::string_view format, std::initializer_list<std::string_view> paths,
                        const std::function<int()>& direct, const std::function<bool()>& changed) {
  if (output_hold.settle != nullptr) output_hold.settle();
  std::string line = checked_line(format, paths);
  if (window_seams.command_begin != nullptr) window_seams.command_begin(line);
  // Inside this process the command writes through the same streams as the
  // program itself: nothing needs flushing around it (a message flushes the
  // output before it).
  int status = run_in_process() ? direct() : -1;
  if (status < 0) status = run_line(line);
  return end_command(line, status, changed);
}
