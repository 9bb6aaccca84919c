// The multi-call program: COMMAND.COM, XCOPY.EXE, FC.EXE or MORE.COM by the
// name it was started under.
#include <cstdio>
#include <string>
#include <vector>

#include "dos/dostools.h"
#include "dos/tools.h"
#include "host/dos/dos.h"

namespace {

// The tool's name: the last part of argv[0], upper case, extension dropped.
std::string tool_name(const char* argv0) {
  std::string name = upper(path_name_part(argv0 ? argv0 : ""));
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

int command_main(const std::vector<std::string>& args) {
  ToolIO io{stdin, stdout, stderr};
  std::size_t k = 0;
  for (; k < args.size(); ++k) {
    std::string a = upper(args[k]);
    if (a == "/C") break;
    // "/cLINE" with the line glued on.
    if (a.size() > 2 && a.compare(0, 2, "/C") == 0) {
      return shell_run_line(std::string_view(args[k]).substr(2));
    }
  }
  if (k < args.size()) {
    std::string line;
    for (std::size_t i = k + 1; i < args.size(); ++i) {
      if (i > k + 1) line += ' ';
      line += args[i];
    }
    return shell_run_line(line);
  }
  // Without /c: one command line per input line, the last status at the end.
  int status = 0;
  std::string line;
  int c;
  while ((c = std::fgetc(io.in)) != EOF) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    status = shell_run_line(line);
    line.clear();
  }
  if (!line.empty()) status = shell_run_line(line);
  return status;
}

}  // namespace

int dostools_main(int argc, char** argv) {
  std::string name = tool_name(argc > 0 ? argv[0] : nullptr);
  int first = 1;
  if (name != "COMMAND" && name != "XCOPY" && name != "FC" && name != "MORE" && argc > 1) {
    // Started under another name: the tool is the first argument.
    name = tool_name(argv[1]);
    first = 2;
  }
  std::vector<std::string> args;
  for (int i = first; i < argc; ++i) args.emplace_back(argv[i]);
  ToolIO io{stdin, stdout, stderr};
  int status;
  if (name == "COMMAND") {
    status = command_main(args);
  } else if (name == "XCOPY") {
    dos_catch_interrupt();
    status = xcopy_tool(args, io);
  } else if (name == "FC") {
    status = fc_tool(args, io);
  } else if (name == "MORE") {
    status = more_tool(args, io);
  } else {
    std::fputs("Bad command or file name\n", stderr);
    status = 1;
  }
  std::fflush(stdout);
  return status;
}
