// Standard error caught in a file while a command runs under the windows, so
// that nothing is written raw over the screen; the caller shows the text.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/term/term.h"

namespace {

int saved_stderr = -1;
std::FILE* capture = nullptr;

}  // namespace

bool term_capture_stderr_begin() {
  if (capture != nullptr) return false;
  // Only a terminal is caught: a redirected standard error keeps its file.
  if (::isatty(STDERR_FILENO) == 0) return false;
  capture = std::tmpfile();
  if (capture == nullptr) return false;
  std::fflush(stderr);
  saved_stderr = ::dup(STDERR_FILENO);
  if (saved_stderr < 0 || ::dup2(::fileno(capture), STDERR_FILENO) < 0) {
    if (saved_stderr >= 0) ::close(saved_stderr);
    saved_stderr = -1;
    std::fclose(capture);
    capture = nullptr;
    return false;
  }
  return true;
}

std::string term_capture_stderr_end() {
  if (capture == nullptr) return std::string();
  std::fflush(stderr);
  ::dup2(saved_stderr, STDERR_FILENO);
  ::close(saved_stderr);
  saved_stderr = -1;
  std::string text;
  std::rewind(capture);
  char buffer[4096];
  std::size_t n = 0;
  // A runaway command's output is not kept whole: the window holds 400 rows.
  while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0 && text.size() < (1u << 20)) {
    text.append(buffer, n);
  }
  std::fclose(capture);
  capture = nullptr;
  return text;
}
