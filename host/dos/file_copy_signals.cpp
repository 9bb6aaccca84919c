#include "host/dos/file_copy_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "host/dos/dos.h"

namespace {

constexpr int GUARDED[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};
constexpr int GUARDED_COUNT = sizeof GUARDED / sizeof GUARDED[0];

volatile sig_atomic_t interrupt_caught = 0;  // Ctrl+C under dos_catch_interrupt
volatile sig_atomic_t catching = 0;
volatile sig_atomic_t stop_signal = 0;  // a handled signal that stopped the copy
volatile sig_atomic_t have_temp = 0;
std::atomic<int> copying{0};  // copies under way (guards alive), lock-free
char temp_path[4096];
struct sigaction previous[GUARDED_COUNT];
struct sigaction ours;
// Guards and run holds alive: the handlers are in place while it is not 0.
std::atomic<int> install_depth{0};
// The signals whose handler was handed back to the program's own for a
// moment (one bit for each, in the order of GUARDED).
std::atomic<unsigned> handed_back{0};
bool force_named = false;

void on_catch(int) {
  interrupt_caught = 1;
}

int guarded_index(int sig) {
  for (int i = 0; i < GUARDED_COUNT; ++i)
    if (GUARDED[i] == sig) return i;
  return -1;
}

void on_copy_signal(int sig, siginfo_t* info, void* context) {
  if (sig == SIGINT && catching) {
    interrupt_caught = 1;
    return;
  }
  int i = guarded_index(sig);
  if (i < 0) return;
  // Ignored before the guard: still ignored (the guard's setup puts the
  // ignoring back at once).
  if (previous[i].sa_handler == SIG_IGN) return;
  if (previous[i].sa_handler == SIG_DFL) {
    // The signal ends the process: take the temporary file with it.
    if (have_temp) unlink(temp_path);
    sigaction(sig, &previous[i], nullptr);
    raise(sig);  // delivered when this handler returns
    return;
  }
  if (copying) {
    stop_signal = sig;  // the copy stops, cleans up and hands it on
    return;
  }
  // Between copies of a run that holds the handlers: the program's own
  // handler, as if ours were not there (its own flags, a reset to the
  // default included, apply as the signal comes again on return). Ours is
  // put back before the next copy.
  (void)info;
  (void)context;
  sigaction(sig, &previous[i], nullptr);
  handed_back.fetch_or(1u << i);
  raise(sig);
}

// Puts the copy's handler back where a signal was handed to the program's own
// (which may since have been reset to the default).
void take_back_handed() {
  unsigned handed = handed_back.exchange(0);
  if (handed == 0) return;
  for (int i = 0; i < GUARDED_COUNT; ++i)
    if (handed & (1u << i)) sigaction(GUARDED[i], &ours, &previous[i]);
}

void install() {
  stop_signal = 0;
  have_temp = 0;
  std::memset(&ours, 0, sizeof ours);
  ours.sa_sigaction = on_copy_signal;
  ours.sa_flags = SA_SIGINFO;
  sigemptyset(&ours.sa_mask);
  for (int sig : GUARDED) sigaddset(&ours.sa_mask, sig);
  // Each handler is set and the one before it read in one call; an ignored
  // signal is ignored again at once.
  for (int i = 0; i < GUARDED_COUNT; ++i) {
    if (GUARDED[i] == SIGXFSZ) {
      // A file size limit is a full disk for the copy: write reports EFBIG.
      struct sigaction ignore = ours;
      ignore.sa_flags = 0;
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGXFSZ, &ignore, &previous[i]);
    } else {
      sigaction(GUARDED[i], &ours, &previous[i]);
      if (previous[i].sa_handler == SIG_IGN) sigaction(GUARDED[i], &previous[i], nullptr);
    }
  }
}

// Puts the previous handlers back and hands them the signal that stopped a
// copy.
void uninstall() {
  have_temp = 0;
  // What was handed back to the program's own handler stays as it is now.
  unsigned handed = handed_back.exchange(0);
  for (int i = 0; i < GUARDED_COUNT; ++i)
    if (!(handed & (1u << i))) sigaction(GUARDED[i], &previous[i], nullptr);
  int sig = stop_signal;
  stop_signal = 0;
  if (sig != 0) raise(sig);
}

// The handlers stay (a run holds them): the signal that stopped the copy goes
// to its previous handler now, as if the handlers had been put back.
void hand_on_stop_signal() {
  int sig = stop_signal;
  stop_signal = 0;
  int i = guarded_index(sig);
  if (i < 0) return;
  sigaction(sig, &previous[i], nullptr);
  raise(sig);
  sigaction(sig, &ours, nullptr);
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
  if (install_depth++ == 0) install();
  take_back_handed();
  if (copying++ == 0) stop_signal = 0;
}

CopySignalGuard::~CopySignalGuard() {
  --copying;
  if (--install_depth == 0) {
    uninstall();
    return;
  }
  if (copying == 0) {
    have_temp = 0;
    if (stop_signal != 0) hand_on_stop_signal();
  }
}

void dos_copy_signals_hold() {
  if (install_depth++ == 0) install();
}

void dos_copy_signals_release() {
  if (install_depth == 0) return;
  if (--install_depth == 0) uninstall();
}

bool copy_signals_held() {
  return install_depth > 0;
}

bool copy_signals_xfsz_replaced() {
  int i = guarded_index(SIGXFSZ);
  return install_depth > 0 && previous[i].sa_handler == SIG_DFL;
}

void copy_force_named_temporary(bool on) {
  force_named = on;
}
bool copy_named_temporary_forced() {
  return force_named;
}
