// The cost of waiting: the program under test of bench_events.py. It runs on
// a terminal (a pseudo-terminal made by the script) through the terminal
// presenter, waits for the given number of seconds and ends. The script
// measures its processor time.
//
//   bench_events wait SECONDS   next_event with a window and the mouse
//                               enabled, no input (what the menu mode does
//                               while the user reads)
//   bench_events poll SECONDS   baseline: only the console poll, DOS
//                               function 06h, in a loop
//   bench_events spin SECONDS   next_event with no front end, so that no poll
//                               waits: the busy loop the waiting avoids
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/pc/pc.h"
#include "host/term/term.h"
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point deadline;

bool time_is_up() {
  return Clock::now() >= deadline;
}

// Ends the wait: a key arrives once the time is up.
void idle_until_deadline(std::uint32_t, std::uint32_t) {
  if (time_is_up()) pc_push_key(KEY_ESC);
}

void wait_for_events() {
  FrameTemplate frame;
  frame.style = BOX_SINGLE;
  frame.border_attr = 0x1F;
  Window* w = window_create(10, 5, 40, 10, 40, 100, &frame, 0x17, 1, 1);
  if (w == nullptr || scrollbar_create(w, 1, nullptr) == nullptr) {
    std::fprintf(stderr, "bench_events: cannot open the window\n");
    return;
  }
  mouse_init();
  set_idle_hook(idle_until_deadline);
  InputEvent e;
  while (next_event(&e) != KEY_ESC) {
  }
  mouse_shutdown();
  window_close_all();
}

void poll_console() {
  while (!time_is_up()) {
    RegisterBlock r;
    r.ax = 0x0600;
    r.dx = 0x00FF;
    pc_int(0x21, r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_events wait|poll|spin SECONDS\n");
    return 2;
  }
  const std::string mode = argv[1];
  deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  PcConfig config;
  config.virtual_time = false;
  pc_reset(config);
  std::string error;
  if (!term_start(error)) {
    std::fprintf(stderr, "bench_events: %s\n", error.c_str());
    return 1;
  }
  if (mode == "wait") {
    wait_for_events();
  } else if (mode == "poll") {
    poll_console();
  } else if (mode == "spin") {
    pc_set_front_end(nullptr);
    wait_for_events();
  }
  term_stop();
  return 0;
}
