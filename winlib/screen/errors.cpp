// The error record shared by every public operation of the library.
#include "winlib/screen/screen.h"

namespace {
// Error reports are kept in the state record only; nothing is shown.
void report_error() {}
}  // namespace

int set_error(int code) {
  winlib_state.last_error = static_cast<std::int16_t>(code);
  winlib_state.error_operation = winlib_state.operation;
  report_error();
  return 0;
}
