// The plain console while the presenter's screen is put away: a wait for any
// key or click, and the interrupt signal seen meanwhile.
#include "host/term/term.h"
#include "host/term/tty.h"

bool term_plain_wait_key_or_click() {
  if (!tty_is_open()) return false;
  tty_enter_plain();
  std::string pending;
  bool got = false;
  bool lost = false;
  while (!got && !lost) {
    // A lone Esc is the key itself once the rest of a sequence fails to come.
    TtyWait woke = tty_wait(pending.empty() ? 1000 : TERM_ESC_TIMEOUT_MS);
    if (woke == TtyWait::lost) {
      lost = true;
      break;
    }
    if (woke == TtyWait::input) {
      char buffer[256];
      long n = tty_read(buffer, sizeof buffer);
      if (n < 0) {
        lost = true;
        break;
      }
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    bool final = woke == TtyWait::timeout;
    while (!pending.empty()) {
      TermInput in;
      std::size_t used = term_decode_input(pending, final, in);
      if (used == 0) break;
      pending.erase(0, used);
      if (in.kind == TermInput::KEY) got = true;
      if (in.kind == TermInput::MOUSE && in.mouse.press && in.mouse.button == 0 &&
          !in.mouse.wheel) {
        got = true;
      }
      if (got) break;
    }
    // Ctrl+C on the plain console is a key too (raw mode), and so is the
    // signal sent by other means.
    if (tty_take_interrupt()) got = true;
  }
  tty_leave_plain();
  return !lost;
}

bool term_take_interrupt() {
  return tty_is_open() && tty_take_interrupt();
}

void term_bell() {
  if (tty_is_open()) tty_write("\a");
}
