// Start-up shared by the terminal test programs: the emulated PC on the host's
// clock, shown on the real terminal.
#pragma once

#include <cstdio>
#include <string>

#include "host/pc/pc.h"
#include "host/term/term.h"

// A fresh emulated PC whose time is the host's, as in real use.
inline void reset_real_time_pc() {
  PcConfig config;
  config.virtual_time = false;
  pc_reset(config);
}

// Hands the terminal to the presenter; false, with a message naming the
// program, when it cannot.
inline bool start_terminal(const char* program) {
  std::string error;
  if (term_start(error)) return true;
  std::fprintf(stderr, "%s: %s\n", program, error.c_str());
  return false;
}
