// The ways the program ends: program_exit, fatal and the break routine.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/front/format_text.h"
#include "app/front/front.h"
#include "app/front/prompt_line.h"
#include "app/front/saved_place.h"
#include "host/dos/dos.h"

SavedPlace saved_place;

void program_exit(int code) {
  if (window_output && window_seams.close_windows != nullptr) window_seams.close_windows();
  std::fflush(stdout);
  std::fputs("\n", stderr);
  if (window_output) {
    std::fputs("\n  ******** Any key or click ********\n", stderr);
    std::fflush(stderr);
    if (window_seams.wait_key_or_click != nullptr) window_seams.wait_key_or_click();
    if (window_seams.end_input != nullptr) window_seams.end_input();
  }
  std::exit(code);
}

namespace {

[[noreturn]] void end_fatally(const std::string& message, std::string_view note) {
  // Copies still running come first, as they would have without the pool.
  if (output_hold.settle != nullptr) output_hold.settle();
  if (window_output) {
    // The message must be readable on the plain screen.
    if (window_seams.close_windows != nullptr) window_seams.close_windows();
    if (window_seams.end_input != nullptr) window_seams.end_input();
    window_output = 0;
  }
  std::fflush(stdout);
  // A question left unanswered (a break at it) keeps its line.
  if (prompt_line_open) std::fputs("\r\n", stderr);
  prompt_line_open = false;
  std::fwrite(message.data(), 1, message.size(), stderr);
  if (!note.empty()) std::fwrite(note.data(), 1, note.size(), stderr);
  trace("%s", message.c_str());
  if (saved_place.drive != 0) {
    dos_set_drive(saved_place.drive);
    dos_set_current_dir(saved_place.directory);
  }
  program_exit(1);
}

}  // namespace

void fatal(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string message = format_va(format, args) + "\n";
  va_end(args);
  end_fatally(message, {});
}

void fatal_with_note(std::string_view note, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string message = format_va(format, args) + "\n";
  va_end(args);
  end_fatally(message, note);
}

void on_break() {
  if (window_output && window_seams.restart_form != nullptr) window_seams.restart_form();
  fatal("KELDAR aborted by break key");
}
