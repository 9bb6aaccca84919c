#include "host/dos/file_copy_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "host/dos/dos.h"

namespace {

constexpr int GUARDED[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};
constexpr int GUARDED_COUNT = sizeof GUARDED / sizeof GUARDED[0];

volatile sig_atomic_t interrupt_caught = 0;  // Ctrl+C under dos_catch_interrupt
volatile sig_atomic_t catching = 0;
volatile sig_atomic_t stop_signal = 0;  // a handled signal that stopped the copy
volatile sig_atomic_t have_temp = 0;
char temp_path[4096];
struct sigaction previous[GUARDED_COUNT];
int guard_depth = 0;
bool force_named = false;

void on_catch(int) {
  interrupt_caught = 1;
}

void on_copy_signal(int sig) {
  if (sig == SIGINT && catching) {
    interrupt_caught = 1;
    return;
  }
  for (int i = 0; i < GUARDED_COUNT; ++i) {
    if (GUARDED[i] != sig) continue;
    // Ignored before the guard: still ignored (the guard's setup puts the
    // ignoring back at once).
    if (previous[i].sa_handler == SIG_IGN) return;
    if (previous[i].sa_handler == SIG_DFL) {
      // The signal ends the process: take the temporary file with it.
      if (have_temp) unlink(temp_path);
      sigaction(sig, &previous[i], nullptr);
      raise(sig);  // delivered when this handler returns
    } else {
      stop_signal = sig;
    }
  }
}

}  // namespace

void dos_catch_interrupt() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_catch;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  catching = 1;
}

bool dos_interrupt_pending() {
  return interrupt_caught != 0 || stop_signal != 0;
}

void copy_signals_remember(const char* path) {
  have_temp = 0;
  if (path && std::strlen(path) < sizeof temp_path) {
    std::strcpy(temp_path, path);
    have_temp = 1;
  }
}

CopySignalGuard::CopySignalGuard() {
  if (guard_depth++ > 0) return;
  stop_signal = 0;
  have_temp = 0;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_copy_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : GUARDED) sigaddset(&sa.sa_mask, sig);
  // Each handler is set and the one before it read in one call; an ignored
  // signal is ignored again at once.
  for (int i = 0; i < GUARDED_COUNT; ++i) {
    if (GUARDED[i] == SIGXFSZ) {
      // A file size limit is a full disk for the copy: write reports EFBIG.
      struct sigaction ignore = sa;
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGXFSZ, &ignore, &previous[i]);
    } else {
      sigaction(GUARDED[i], &sa, &previous[i]);
      if (previous[i].sa_handler == SIG_IGN) sigaction(GUARDED[i], &previous[i], nullptr);
    }
  }
}

CopySignalGuard::~CopySignalGuard() {
  if (--guard_depth > 0) return;
  have_temp = 0;
  for (int i = 0; i < GUARDED_COUNT; ++i) sigaction(GUARDED[i], &previous[i], nullptr);
  int sig = stop_signal;
  stop_signal = 0;
  if (sig != 0) raise(sig);
}

void copy_force_named_temporary(bool on) {
  force_named = on;
}
bool copy_named_temporary_forced() {
  return force_named;
}
