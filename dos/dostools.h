// The bundled command interpreter COMMAND.COM and the tools XCOPY.EXE, FC.EXE
// and MORE.COM, one multi-call program.
#pragma once

#include <string_view>

// Runs one command line as `COMMAND.COM /c line` does, inside the calling
// process, with the same parsing, output, exit status and safety.
int shell_run_line(std::string_view line);

// The multi-call entry: the tool is chosen by the program's name (argv[0]).
int dostools_main(int argc, char** argv);
