// The interpreter: one command line, its redirections and its pipe. The same
// code runs `COMMAND.COM /c LINE` and shell_run_line inside the program.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dostools.h"
#include "dos/tools.h"
#include "host/dos/dos.h"

namespace {

constexpr const char* BAD_COMMAND = "Bad command or file name\n";

// Opens a redirection target; nullptr with the message written when it fails.
// Output to NUL from a command that runs inside this process needs no device.
std::FILE* open_redirection(const std::string& name, const char* mode, bool input,
                            bool in_process) {
  std::uint8_t attrib = 0;
  bool nul = is_nul_device(name);
  if (nul && !input && in_process) return dos_open_discard();
  // A read-only file is never written, whoever runs the command.
  if (!input && !nul && dos_get_attrib(name, attrib) && (attrib & ATTR_READONLY)) {
    std::fprintf(stderr, "File creation error - %s\n", name.c_str());
    return nullptr;
  }
  // A directory opens, but holds no text to read.
  if (input && !nul && dos_get_attrib(name, attrib) && (attrib & ATTR_DIRECTORY)) {
    std::fprintf(stderr, "File not found - %s\n", name.c_str());
    return nullptr;
  }
  std::FILE* f = nul ? dos_open_null(mode) : dos_open_file(name, mode);
  if (!f) {
    if (input)
      std::fprintf(stderr, "File not found - %s\n", name.c_str());
    else
      std::fprintf(stderr, "File creation error - %s\n", name.c_str());
  }
  return f;
}

struct Redirections {
  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
  ~Redirections() {
    if (in) std::fclose(in);
    if (out) std::fclose(out);
  }
};

}  // namespace

int shell_run_line(std::string_view line) {
  ParsedLine parsed;
  if (!parse_command_line(line, parsed)) {
    std::fprintf(stderr, "Syntax error\n");
    return 1;
  }
  Redirections r;
  bool in_process = parsed.commands.size() == 1 && is_internal_command(parsed.commands[0][0]);
  if (parsed.has_input && !(r.in = open_redirection(parsed.input, "rb", true, in_process)))
    return 1;
  if (parsed.has_output &&
      !(r.out = open_redirection(parsed.output, parsed.append ? "ab" : "wb", false, in_process)))
    return 1;
  if (parsed.commands.empty()) return 0;

  const std::vector<std::vector<std::string>>& commands = parsed.commands;
  if (commands.size() == 1) {
    const std::vector<std::string>& words = commands[0];
    if (is_internal_command(words[0])) {
      // No process: the command writes straight to the redirected streams.
      ToolIO io{r.in ? r.in : stdin, r.out ? r.out : stdout, stderr};
      std::fflush(stdout);
      int status = run_internal_command(words, io);
      std::fflush(io.out);
      std::fflush(stderr);
      return status;
    }
    if (find_program(words[0]).empty()) {
      std::fputs(BAD_COMMAND, stderr);
      return 1;
    }
  }

  std::vector<DosProcessStage> stages;
  for (const std::vector<std::string>& words : commands) {
    DosProcessStage stage;
    if (is_internal_command(words[0])) {
      stage.internal = [words]() {
        return run_internal_command(words, ToolIO{stdin, stdout, stderr});
      };
    } else {
      stage.program = find_program(words[0]);
      if (stage.program.empty()) {
        // The rest of the pipe still runs, as in DOS, and sees no input.
        stage.internal = []() {
          std::fputs(BAD_COMMAND, stderr);
          return 1;
        };
      } else {
        stage.argv.push_back(stage.program);
        stage.argv.insert(stage.argv.end(), words.begin() + 1, words.end());
      }
    }
    stages.push_back(std::move(stage));
  }
  if (r.out) std::fflush(r.out);
  return dos_run_pipeline(stages, r.in, r.out);
}
