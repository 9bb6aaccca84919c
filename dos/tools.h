// Shared inside dos/: the parsed command line, the streams a command writes
// to, and the commands and tools themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The streams one command works with (redirected or not).
struct ToolIO {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

// A command line taken apart: the commands of the pipe (each its words, the
// command name first, quotes removed) and the redirections taken off it.
struct ParsedLine {
  std::vector<std::vector<std::string>> commands;
  bool has_input = false;
  std::string input;
  bool has_output = false;
  bool append = false;
  std::string output;
};

// False for a syntax error (an empty part of a pipe, a redirection without a
// name).
bool parse_command_line(std::string_view line, ParsedLine& out);
// NUL in any case, with or without its colon.
bool is_nul_device(std::string_view name);

// An internal command's arguments: names as given, switches upper-cased.
struct CommandArguments {
  std::vector<std::string> names;
  std::vector<std::string> switches;
  bool has(std::string_view sw) const;
};
// Takes the arguments apart; false, with DOS's message written, for a switch
// not `allowed`, no name at all, or more than `max_names` names.
bool command_arguments(const std::vector<std::string>& args,
                       std::initializer_list<std::string_view> allowed, std::size_t max_names,
                       ToolIO io, CommandArguments& out);

// Internal commands of the interpreter; status 0 on success, 1 on failure.
bool is_internal_command(std::string_view name);
int run_internal_command(const std::vector<std::string>& words, ToolIO io);
int copy_command(const std::vector<std::string>& args, ToolIO io);
int erase_command(const std::vector<std::string>& args, ToolIO io);
int type_command(const std::vector<std::string>& args, ToolIO io);

// The host path of an external command, searched in the current directory and
// then along the DOS path, .COM before .EXE; empty when not found.
std::string find_program(std::string_view name);

// The messages of a failed copy of one file: COPY's (source and target as
// shown), and XCOPY's (which also gives XCOPY's exit status).
enum class CopyStatus;
void copy_failure_report(ToolIO io, CopyStatus status, int err, const std::string& source,
                         const std::string& target);
int xcopy_failure_report(ToolIO io, CopyStatus status, int err, const std::string& shown_source,
                         const std::string& target_name);

// The tools, each as its own program (args without the program name).
int xcopy_tool(const std::vector<std::string>& args, ToolIO io);
int fc_tool(const std::vector<std::string>& args, ToolIO io);
int more_tool(const std::vector<std::string>& args, ToolIO io);

// Upper-case copy (ASCII).
std::string upper(std::string_view text);
// A name as a DOS copy target takes it from a template: "*" takes the rest
// of the source's part, "?" the source's character (name and extension apart).
std::string apply_name_template(std::string_view pattern, std::string_view name);
// Directory part of a DOS path up to and including its last backslash (or the
// drive's colon), and the rest.
std::string path_dir_part(std::string_view path);
std::string path_name_part(std::string_view path);

// A source file of COPY or XCOPY, found by a DOS search (hidden and system
// files and directories are not found).
struct SourceFile {
  std::string dos_path;  // full DOS path
  std::string host_path;
  std::string name;   // its name in the directory
  std::string shown;  // as the user wrote its directory, and its name
};
// The files `given` names: a file, a pattern, or a directory (all its files).
// `given_was_dir` tells the caller a directory was named.
std::vector<SourceFile> find_source_files(std::string_view given, bool& given_was_dir);

// The target of a copy: a directory the files go into (named by their
// template), or one file.
struct CopyTarget {
  std::string dir;        // full DOS directory, ending in a backslash
  std::string shown_dir;  // as the user wrote it, ready to take a name
  std::string pattern;    // name template, "*.*" for a directory
  bool single_file = false;
};
// The full DOS path and host path of a directory entry or file.
bool resolve_path(std::string_view dos_path, std::string& full, std::string& host);
// True when the DOS path names an existing directory.
bool is_directory(std::string_view dos_path);
// True when the two full DOS paths and host paths name one file.
bool same_file(const std::string& full_a, const std::string& host_a, const std::string& full_b,
               const std::string& host_b);

// FC's compare, on the contents of the two files.
struct FcOptions {
  bool binary = false;
  int resync_lines = 2;          // /nnnn
  int buffer_lines = 100;        // /LBn
  bool numbers = false;          // /N
  bool abbreviate = false;       // /A
  bool ignore_case = false;      // /C
  bool compress_blanks = false;  // /W
  bool keep_tabs = false;        // /T
};
// The lines of a text: a line ends at a line feed, carriage returns are
// dropped, tabs expanded to every eighth column (not with keep_tabs), lines
// longer than 127 characters split.
std::vector<std::string> fc_text_lines(std::string_view data, const FcOptions& options);
// Writes FC's whole report into `out`; returns 0 without differences, else 1.
int fc_compare(std::string_view data1, std::string_view data2, const std::string& name1,
               const std::string& name2, const FcOptions& options, std::string& out);

// Binary compare piece by piece: appends the differing bytes of two pieces
// that start at `offset`; true when any differ. Then the closing line.
bool fc_binary_piece(std::string_view a, std::string_view b, std::uint64_t offset,
                     std::string& out);
int fc_binary_end(std::uint64_t size1, std::uint64_t size2, bool differs, const std::string& name1,
                  const std::string& name2, std::string& out);

// MORE's count of the screen: where it stops for a key.
struct MorePager {
  int rows = 25;
  int cols = 80;
  int lines = 0;  // rows filled since the last stop
  int col = 0;    // column in the current row
  bool row_started = false;
};
// True when MORE must stop for a key before writing `c`; then counts it.
bool more_pause_before(MorePager& pager, unsigned char c);
