// The command-line front end: program entry and run driver, options, the two
// sides, console output, prompts, trace, fatal errors, the command
// runner and the listing formatters. The engine (app/engine) and the windowed
// menu mode (menu/) share these records and routines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

struct Window;  // a window of the window library (winlib/screen); its handle is its address

// ---------------------------------------------------------------------------
// Run options (0 = off, non-zero = on).
struct RunOptions {
  std::uint16_t command_mode = 0;        // /b
  std::uint16_t common_only = 0;         // /c, /-n
  std::uint16_t show_differences = 0;    // /d
  std::uint16_t erase_new = 0;           // /e
  std::uint16_t both_directions = 1;     // /f turns it off
  std::uint16_t compare_only = 0;        // /i
  std::uint16_t trace_on = 0;            // /l
  std::uint16_t new_only = 0;            // /n
  std::uint16_t old_over_new = 0;        // /o
  std::uint16_t quiet = 0;               // /q, /-d
  std::uint16_t overwrite_readonly = 0;  // /r
  std::uint16_t subdirs = 0;             // /s
  std::uint16_t track_deletions = 0;     // /t: the record of the last run
  std::uint16_t windowed_mode = 0;       // /w
  std::uint16_t prompting = 1;           // /y, /i and the "!" answer turn it off
  std::uint16_t help_flag = 0;           // /?
};

// The options of the whole program (one record, lives as long as the program).
extern RunOptions run_options;

// The option letters with a check box in the windowed form, in form order, and
// their labels ("~" marks the hot letter).
struct OptionLabel {
  char letter;
  const char* label;
};
extern const OptionLabel OPTION_LABELS[14];

// ---------------------------------------------------------------------------
// Run state shared with the engine (0 = off).
extern std::uint16_t check_pass;     // on while a scan only compares and lists
extern std::uint16_t differs;        // set by a checking pass when a name differs
extern std::uint16_t window_output;  // on while the windowed mode owns the screen

extern const char* const banner;  // "KELDAR 4.0"

// ---------------------------------------------------------------------------
// One side of a run: a directory and a file pattern.
struct PathSpec {
  std::string full;   // drive, absolute directory and file pattern: C:\WORK\*.*
  std::string drive;  // "C:"
  std::string dir;    // "\WORK\" (a single backslash for a root)
  std::string fname;  // "*"; the scan reuses it for the base name in hand
  std::string fext;   // ".*"; the scan reuses it for the extension in hand (no dot)
  std::string file;   // fname + fext: "*.*"
  std::string entry;  // full path of the entry in hand (filled by the scan)
};

// The two path arguments ("." until the command line names them; upper case),
// and the two resolved sides of the run.
extern std::string path1;
extern std::string path2;
// The same arguments as they were typed (case kept).
extern std::string path1_typed;
extern std::string path2_typed;
extern PathSpec p1;
extern PathSpec p2;

// Sets a side's drive, directory, name, extension and pattern from its full path.
void split_into(PathSpec& side);

// Turns two path arguments into two sides that each name a directory and one
// common file pattern. Returns 0, or 1 with the complete error text in message.
int resolve_paths(std::string_view arg1, std::string_view arg2, PathSpec& side1, PathSpec& side2,
                  std::string& message);
// A directory that the path arguments name, in the spelling the user typed:
// what the program shows is upper case, but a directory the run makes keeps
// the typed spelling. A path the arguments do not name comes back unchanged.
std::string typed_spelling(std::string_view dos_path);

// ---------------------------------------------------------------------------
// Options. Parses argv[1..argc-1] (argv[0] is the program's name) into
// run_options, path1 and path2; returns the number of path arguments. An
// unknown option ends the program through fatal.
int parse_arguments(int argc, const char* const* argv);
// A path argument as the run takes it: the small letters a to z made capitals
// (other bytes, such as those of a non-ASCII name, are kept).
std::string upper_path_argument(std::string_view text);
// For an argument that holds a slash (so was read as options) and names an
// existing host file or directory: the line that says so and gives its DOS
// path. Empty for any other argument, and while the windowed mode is up.
std::string slash_argument_hint(std::string_view arg);
// Writes that line to standard error for each such argument of a command line.
void show_slash_hints(int argc, const char* const* argv);

// ---------------------------------------------------------------------------
// Program entry and run driver.
// The whole program: chooses the mode and never returns.
[[noreturn]] void keldar_main(int argc, const char* const* argv);
// One synchronisation of path1 and path2 with the passes run_options ask for.
void run_driver();
// The usage text and the offer of the documentation; ends the program.
[[noreturn]] void show_usage();
// Ends the program with the given exit code.
[[noreturn]] void program_exit(int code);
// The break routine of the windowed mode (interrupt signal and key code 3).
void on_break();

// ---------------------------------------------------------------------------
// Console output. Formats with the printf conventions; text inside arguments
// is never read as a format. Return the number of characters formatted.
[[gnu::format(printf, 1, 2)]] int show(const char* format, ...);      // listing, messages
[[gnu::format(printf, 1, 2)]] int show_err(const char* format, ...);  // notes for the user
int show_text(std::string_view text);  // as show("%s", ...), for a line already built
[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...);  // only with /l
// Writes into a window of the windowed mode at (column, row) with attribute
// (-1 keeps the cursor or attribute); with /l also to standard output.
[[gnu::format(printf, 5, 6)]] int window_print(Window* window, int column, int row, int attr,
                                               const char* format, ...);

// The prompt: 'n' at once under /i, 'y' at once in automatic mode, else the
// question is asked and the answer key returned ('y' or another key).
[[gnu::format(printf, 2, 3)]] int ask_yn(const char* keys, const char* format, ...);
// The console prompt; the "!" answer switches to automatic mode and gives 'y'.
int console_ask(const char* keys, std::string_view question);

// Reports a fatal error ("\n" is added), restores the saved drive and
// directory and ends the program with exit code 1.
[[noreturn, gnu::format(printf, 1, 2)]] void fatal(const char* format, ...);
// The same, with `note` written to standard error after the message (and not
// copied to the trace).
[[noreturn, gnu::format(printf, 2, 3)]] void fatal_with_note(std::string_view note,
                                                             const char* format, ...);

// ---------------------------------------------------------------------------
// Commands. Every "%s" of the format takes the next path of `paths`, written
// safely (in double quotes where it holds a blank or a character the
// interpreter would read); "%%" is a percent sign. Nothing else is formatted,
// so no file name can change what a command does.
std::string build_command(std::string_view format, std::initializer_list<std::string_view> paths);
// Builds the line as above, traces it and runs it through the command
// interpreter; returns only on success (else fatal "Command '%s' failed", also
// without running it when a path cannot be quoted safely).
void run_command(std::string_view format, std::initializer_list<std::string_view> paths);
// The same, but where the line would run inside this process, `direct` runs
// instead: it does what the line does from what the caller already looked up,
// and gives the line's status, or -1 to have the line run as text after all.
// `changed`, when given, is asked after a failure: true when what the line
// works on is no longer what the caller looked up, and the failure is then
// the caller's to tell (false is returned) instead of a fatal end.
bool run_command_direct(std::string_view format, std::initializer_list<std::string_view> paths,
                        const std::function<int()>& direct,
                        const std::function<bool()>& changed = nullptr);
// The checks and the trace of run_command for a line the caller runs in its
// own way: the line (fatal, without it, when a path cannot be quoted safely).
std::string trace_command(std::string_view format, std::initializer_list<std::string_view> paths);
// Runs a traced line through the interpreter as run_command does; its status.
int run_command_text(const std::string& line);
// True when command lines run inside this process.
bool commands_in_process();

// ---------------------------------------------------------------------------
// Listing formatters.
std::string format_time(std::uint16_t dos_time);  // "10:30"
std::string format_date(std::uint16_t dos_date);  // "05Jan95", "05Jan100"
std::string format_size(std::int64_t bytes);      // " 980", " 10k", "1.5m", " 12m"
std::string format_stamp(std::time_t when);       // " 5Jan95 10:30"
// The same texts written at `out` (no terminating zero), each returning the
// end of what it wrote; `out` holds at least the given number of characters.
constexpr std::size_t TIME_TEXT_MAX = 5;
constexpr std::size_t DATE_TEXT_MAX = 8;
constexpr std::size_t SIZE_TEXT_MAX = 24;
char* put_time(char* out, std::uint16_t dos_time);
char* put_date(char* out, std::uint16_t dos_date);
char* put_size(char* out, std::int64_t bytes);

// How wide a text shows. A UTF-8 sequence is one character; a byte that begins
// none (or a sequence cut short) is a character of its own.
struct Utf8Step {
  std::uint32_t code;  // the code point, or the byte itself when not valid
  std::size_t length;  // bytes taken
  bool valid;
};
Utf8Step utf8_step(std::string_view text, std::size_t at);  // at < text.size()
// Columns a terminal gives the text: two for a wide (East Asian) character,
// none for a combining mark, one for anything else (an invalid byte included).
std::size_t console_columns(std::string_view text);
// Cells the windows give it: one per character (code page 437, "?" for a
// character the code page lacks).
std::size_t window_cells(std::string_view text);
// The width where output goes now: the windows while window_output is on,
// else the console.
std::size_t shown_width(std::string_view text);

// ---------------------------------------------------------------------------
// Seams to the windowed menu mode, installed by it when it starts. A null
// entry means the windowed side is not there.
struct WindowSeams {
  // Starts the windowed menu mode with the command line's path count; never
  // returns (the program ends through program_exit or fatal).
  void (*start)(int path_count) = nullptr;
  // Writes text into the output window at its cursor.
  void (*write_output)(std::string_view text) = nullptr;
  // Writes text into a window at a place and attribute (-1: unchanged).
  void (*write_at)(Window* window, int column, int row, int attr, std::string_view text) = nullptr;
  // Asks in the question bar: 'y', 'n' (or another key); "!" turns prompting
  // off and gives 'y'; Esc leaves the run and does not return.
  int (*ask)(std::string_view question) = nullptr;
  // Hides the mouse pointer and closes all windows.
  void (*close_windows)() = nullptr;
  // Waits for a key press or a mouse click.
  void (*wait_key_or_click)() = nullptr;
  // Ends the window library's keyboard and mouse handling.
  void (*end_input)() = nullptr;
  // Abandons the running scan and returns to the form; does not return.
  void (*restart_form)() = nullptr;
  // Looks for the break key between entries of a run (never inside a copy).
  void (*poll_break)() = nullptr;
  // Around every command line: the terminal is prepared for it and given back.
  void (*command_begin)(std::string_view line) = nullptr;
  void (*command_end)() = nullptr;
};
extern WindowSeams window_seams;

// Output held back while copies run on the copy pool: `keep` takes a text
// written to a stream and returns true when it is held (to be written in its
// place in the order later); `settle` waits for every copy and writes what was
// held (a failed copy ends the program as it would have without the pool).
// Set by the engine; fatal settles first.
struct OutputHold {
  bool (*keep)(std::FILE* stream, std::string_view text) = nullptr;
  void (*settle)() = nullptr;
};
extern OutputHold output_hold;

// The console's key source (dos_read_key unless a test replaces it).
extern int (*console_read_key)();
