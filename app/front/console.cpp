// Console output, the trace and the yes/no prompt.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/front/format_text.h"
#include "app/front/front.h"
#include "app/front/prompt_line.h"
#include "host/dos/dos.h"

std::string format_va(const char* format, std::va_list args) {
  std::va_list again;
  va_copy(again, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, args);
  std::string text;
  if (n < 0) {
    text.clear();
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    text.assign(small, static_cast<std::size_t>(n));
  } else {
    text.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return text;
}

OutputHold output_hold;
bool prompt_line_open = false;

namespace {

void write_stream(std::FILE* stream, std::string_view text) {
  if (output_hold.keep != nullptr && output_hold.keep(stream, text)) return;
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Output for the user: the output window while the windowed mode owns the
// screen, else the given stream.
int show_on(std::FILE* stream, std::string_view text) {
  if (window_output && window_seams.write_output != nullptr) {
    window_seams.write_output(text);
  } else {
    write_stream(stream, text);
  }
  if (window_seams.poll_break != nullptr) window_seams.poll_break();
  return static_cast<int>(text.size());
}

// The trace: standard output, or the output window while the windows own the
// terminal that standard output writes to (never raw over the screen).
void write_trace(const std::string& text) {
  if (window_output && window_seams.write_output != nullptr && dos_stream_is_terminal(stdout)) {
    window_seams.write_output(text);
  } else {
    write_stream(stdout, text);
  }
}

// Prompts go to standard error; what was listed before them comes first.
void write_prompt(const std::string& text) {
  std::fflush(stdout);
  write_stream(stderr, text);
  std::fflush(stderr);
  if (!text.empty()) prompt_line_open = text.back() != '\n';
}

}  // namespace

int show(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = format_va(format, args);
  va_end(args);
  return show_on(stdout, text);
}

int show_text(std::string_view text) {
  return show_on(stdout, text);
}

int show_err(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = format_va(format, args);
  va_end(args);
  // What was listed before the note comes first, also where both streams
  // go to one file or pipe.
  if (!window_output) std::fflush(stdout);
  return show_on(stderr, text);
}

void trace(const char* format, ...) {
  if (!run_options.trace_on) return;
  std::va_list args;
  va_start(args, format);
  std::string text = format_va(format, args);
  va_end(args);
  write_trace(text);
}

int window_print(Window* window, int column, int row, int attr, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = format_va(format, args);
  va_end(args);
  if (window_seams.write_at != nullptr) window_seams.write_at(window, column, row, attr, text);
  if (run_options.trace_on) write_trace(text);
  return static_cast<int>(text.size());
}

int ask_yn(const char* keys, const char* format, ...) {
  if (run_options.compare_only) return 'n';
  if (!run_options.prompting) return 'y';
  std::va_list args;
  va_start(args, format);
  std::string question = format_va(format, args);
  va_end(args);
  if (window_output && window_seams.ask != nullptr) return window_seams.ask(question);
  return console_ask(keys, question);
}

int console_ask(const char* keys, std::string_view question) {
  static const std::string CONFIRM =
      "\nContinue automatically (/y mode) with no prompts? (CTRL+C aborts) [yn]";
  // Each "!" stacks one more confirmation question on the question in hand; n
  // takes the top one away and asks the one below it again. A count rather
  // than a recursion, so that no run of "!" on standard input can exhaust the
  // stack.
  std::size_t confirmations = 0;
  write_prompt(std::string(question));
  for (;;) {
    int key = console_read_key();
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    if (key == '\n' || key < 0) key = 'n';  // a line feed, or no more input
    if (key == '!') {
      ++confirmations;
      write_prompt(CONFIRM);
      continue;
    }
    const char* allowed = confirmations == 0 ? keys : "yn";
    if (key <= 0 || key >= 256 || std::strchr(allowed, key) == nullptr) {
      write_prompt("\a");
      continue;
    }
    std::string echo(1, static_cast<char>(key));
    write_prompt(echo + "\r\n");
    if (confirmations == 0) return key;
    if (key == 'y') {
      run_options.prompting = 0;
      return 'y';
    }
    --confirmations;
    write_prompt("\r\n");
    write_prompt(confirmations == 0 ? std::string(question) : CONFIRM);
  }
}
