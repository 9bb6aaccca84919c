// The bundled command interpreter COMMAND.COM and the tools XCOPY.EXE, FC.EXE
// and MORE.COM, one multi-call program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Runs one command line as `COMMAND.COM /c line` does, inside the calling
// process, with the same parsing, output, exit status and safety.
int shell_run_line(std::string_view line);

// A copy of one file whose paths the caller has already looked up, just
// before: the source file as found, and the target entry (there or not).
struct ResolvedCopy {
  bool xcopy = false;        // `xcopy SOURCE DIR\*.*`, else `copy SOURCE TARGET`
  std::string source;        // the source's DOS path, as on the line
  std::string source_name;   // its name as the search found it
  std::string source_host;   // its host path
  std::string target;        // the target as on the line (for XCOPY DIR\*.*)
  std::string target_entry;  // the full DOS path of the target file
  std::string target_host;   // its host path when it is there (else looked up)
  bool target_there = false;
  std::uint8_t target_attrib = 0;
};
// Does what `copy SOURCE TARGET > nul` or `xcopy SOURCE DIR\*.* > nul` does
// inside this process (output, messages on the standard error, status), from
// what the caller looked up, without parsing the line or reading again what
// the caller read. -1 when the case is not a plain one (a target that must be
// refused or may be the source itself, an XCOPY that is not the bundled one or
// would have to make the directory, ...): then nothing was done, and the
// line is to be run as text. Only for where the line would run inside this
// process (the interpreter is the bundled one).
int shell_copy_resolved(const ResolvedCopy& copy);
// The same in two halves, for a copy made elsewhere (on the copy pool): the
// checks before it (0 with the target's host path, -1 for the text), and what
// the command says and gives for the copy's result (0, a status after its
// messages, or -1 for the text: then the copy did nothing).
int shell_copy_prepare(const ResolvedCopy& copy, std::string& target_host);
enum class CopyStatus;
int shell_copy_report(const ResolvedCopy& copy, CopyStatus status, int err);

// What decides where a program or a file of the DOS path is found (the
// current directory, the DOS path, the drive map, the interpreter): a search
// whose key has not changed need not be made again.
std::string shell_search_key();

// The multi-call entry: the tool is chosen by the program's name (argv[0]).
int dostools_main(int argc, char** argv);
