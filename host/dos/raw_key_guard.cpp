// The raw-mode key read's signal handlers. What the handler calls is
// async-signal-safe: tcsetattr, sigaction and raise.
#include "host/dos/raw_key_guard.h"

#include <signal.h>

#include <cstddef>

namespace {

constexpr int GUARDED[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr std::size_t GUARDED_COUNT = sizeof GUARDED / sizeof GUARDED[0];

int guarded_fd = -1;
termios guarded_mode{};
struct sigaction previous[GUARDED_COUNT];
volatile sig_atomic_t active = 0;
volatile sig_atomic_t interrupt_seen = 0;

void put_back_then_hand_on(int sig) {
  if (active) tcsetattr(guarded_fd, TCSANOW, &guarded_mode);
  active = 0;
  for (std::size_t k = 0; k < GUARDED_COUNT; ++k) {
    if (GUARDED[k] != sig) continue;
    sigaction(sig, &previous[k], nullptr);
    // Delivered to the earlier disposition once this handler returns.
    raise(sig);
  }
  if (sig == SIGINT) interrupt_seen = 1;
}

}  // namespace

RawKeyGuard::RawKeyGuard(int fd, const termios& saved) {
  guarded_fd = fd;
  guarded_mode = saved;
  interrupt_seen = 0;
  struct sigaction ours {};
  ours.sa_handler = put_back_then_hand_on;
  sigemptyset(&ours.sa_mask);
  for (int sig : GUARDED) sigaddset(&ours.sa_mask, sig);
  ours.sa_flags = 0;  // no restart: the read sees the interrupt
  active = 1;
  for (std::size_t k = 0; k < GUARDED_COUNT; ++k) {
    sigaction(GUARDED[k], &ours, &previous[k]);
    // Ignored before: still ignored.
    if (previous[k].sa_handler == SIG_IGN) sigaction(GUARDED[k], &previous[k], nullptr);
  }
}

RawKeyGuard::~RawKeyGuard() {
  active = 0;
  for (std::size_t k = 0; k < GUARDED_COUNT; ++k) {
    struct sigaction now {};
    sigaction(GUARDED[k], nullptr, &now);
    // A handler that has fired has put its predecessor back already.
    if (now.sa_handler == put_back_then_hand_on) sigaction(GUARDED[k], &previous[k], nullptr);
  }
}

bool RawKeyGuard::interrupted() const {
  return interrupt_seen != 0;
}
