// The records and flags that live for the whole program.
#include "app/front/front.h"
#include "host/dos/dos.h"

// Defines the program's shared globals, with the path strings starting at the current directory.
// slash_argument_hint, for one, reads window_output and returns no hint while it is nonzero.
RunOptions run_options;

std::uint16_t check_pass = 0;
std::uint16_t differs = 0;
std::uint16_t window_output = 0;

const char* const banner = "KELDAR 4.0";

std::string path1 = ".";
std::string path2 = ".";
std::string path1_typed = ".";
std::string path2_typed = ".";
PathSpec p1;
PathSpec p2;

WindowSeams window_seams;

// A variable, so another key source can be put in at run time.
int (*console_read_key)() = dos_read_key;

// The bound is fixed: a fifteenth row will not compile until 14 is raised.
const OptionLabel OPTION_LABELS[14] = {
    {'b', " /~B  Run in DOS command mode"},
    {'c', " /~C  Common and not new files"},
    {'d', " /~D  Can show file differences"},
    {'e', " /~E  Can erase new files"},
    {'f', " /~F  Only from path1 to path2"},
    {'i', " /~I  Just compare directories"},
    {'n', " /~N  New and not common files"},
    {'o', " /~O  Can copy old over new"},
    {'q', " /~Q  Quick and quiet mode"},
    {'r', " /~R  Overwrite read-only files"},
    {'s', " /~S  Do subdir's"},
    {'w', " /~W  Windowed menu mode"},
    {'y', " /~Y  Automatic mode, no prompts"},
    {'t', " /~T  Track deletions, conflicts"},
};
