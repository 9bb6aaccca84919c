// Shared by the front end's tests: a fresh set of options and run state, and
// the drive map every test of this program runs under.
#pragma once

#include <string>

// Options and run flags back to their values at program start.
void reset_front_state();

// The host directory mapped as C: (the current directory is C:\WORK) and as D:.
const std::string& drive_c_root();
const std::string& drive_d_root();
