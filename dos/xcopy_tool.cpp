// XCOPY source [target] [/A /M /D:date /P /S /E /V /W /Y /-Y]: copies files,
// empty ones too, creating the target's directories.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dos/tools.h"
#include "host/dos/dos.h"

namespace {

constexpr int XCOPY_OK = 0, XCOPY_NONE = 1, XCOPY_BREAK = 2, XCOPY_BAD = 4, XCOPY_WRITE = 5;

struct XcopyOptions {
  bool subdirs = false;     // /S
  bool empty_dirs = false;  // /E
  bool prompt = false;      // /P
  bool wait = false;        // /W
  bool has_date = false;    // /D:date
  std::uint16_t date = 0;   // DOS date word: files written on or after it
};

// One run: where the files go, and what has happened so far.
struct XcopyRun {
  ToolIO io;
  XcopyOptions options;
  CopyTarget target;
  int matched = 0;
  int copied = 0;
  int status = XCOPY_OK;
  bool stopped = false;
};

// "/D:mm-dd-yy" (or yyyy; - / . between): the DOS date word; false when the
// date is not one.
bool parse_date(const std::string& text, std::uint16_t& word) {
  int part[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int n = 0;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (n > 2 || ++digits[n] > 4) return false;
      part[n] = part[n] * 10 + (c - '0');
    } else if ((c == '-' || c == '/' || c == '.') && n < 2 && digits[n] > 0) {
      ++n;
    } else {
      return false;
    }
  }
  if (n != 2 || digits[2] == 0) return false;
  int month = part[0], day = part[1], year = part[2];
  if (digits[2] <= 2) year += year < 80 ? 2000 : 1900;
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1980 || year > 2107) return false;
  word = static_cast<std::uint16_t>((year - 1980) * 512 + month * 32 + day);
  return true;
}

// Reads one answer line; its first non-blank character, or EOF.
int read_answer(ToolIO io) {
  int c;
  do {
    c = std::fgetc(io.in);
  } while (c == ' ' || c == '\t');
  int rest = c;
  while (rest != '\n' && rest != EOF) rest = std::fgetc(io.in);
  return c;
}

// The F/D question for a target that is neither a directory nor a pattern.
// Returns 'F', 'D', or 0 at the end of input.
char ask_file_or_directory(const std::string& target, ToolIO io) {
  for (;;) {
    std::fprintf(io.out,
                 "Does %s specify a file name\nor directory name on the target\n"
                 "(F = file, D = directory)?",
                 target.c_str());
    std::fflush(io.out);
    int c = read_answer(io);
    if (c == EOF) {
      std::fputc('\n', io.out);
      return 0;
    }
    std::fprintf(io.out, "%c\n", c);
    if (c == 'f' || c == 'F') return 'F';
    if (c == 'd' || c == 'D') return 'D';
  }
}

// Makes each missing directory of the path in turn (never through a link).
bool make_directories(const std::string& dos_dir) {
  std::string full;
  if (!dos_full_path(dos_dir, full)) return false;
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  std::size_t at = 3;
  for (;;) {
    std::size_t slash = full.find('\\', at);
    std::string prefix = full.substr(0, slash);
    std::uint8_t attrib = 0;
    bool exists = dos_get_attrib(prefix, attrib);
    if (exists && !(attrib & ATTR_DIRECTORY)) return false;
    if (!exists && prefix.size() > 3 && dos_make_dir(prefix) != 0 &&
        !(dos_get_attrib(prefix, attrib) && (attrib & ATTR_DIRECTORY)))
      return false;
    if (slash == std::string::npos) return true;
    at = slash + 1;
  }
}

void stop(XcopyRun& run, int status, const char* message) {
  if (message) std::fputs(message, run.io.err);
  run.status = status;
  run.stopped = true;
}

// Ctrl+C ends a question's read as the end of input does; it is told apart
// here, so that it stops the run with its own status.
bool stop_if_interrupted(XcopyRun& run) {
  if (!dos_interrupt_pending()) return false;
  stop(run, XCOPY_BREAK, "^C\n");
  return true;
}

// Copies one file into the target directory.
void copy_one(XcopyRun& run, const SourceFile& src, const std::string& target_dir) {
  const CopyTarget& target = run.target;
  std::string name =
      target.single_file ? target.pattern : apply_name_template(target.pattern, src.name);
  std::string full, host;
  if (!resolve_path(target_dir + name, full, host)) return stop(run, XCOPY_BAD, "Invalid drive\n");
  if (same_file(src.dos_path, src.host_path, full, host))
    return stop(run, XCOPY_BAD, "File cannot be copied onto itself\n");
  std::uint8_t attrib = 0;
  // A link is replaced itself: only a link to a directory is refused.
  std::uint8_t refused = ATTR_READONLY | ATTR_DIRECTORY | ATTR_SYSTEM;
  bool exists = dos_get_attrib(full, attrib);
  if (exists && dos_is_link(full)) refused = ATTR_DIRECTORY;
  if (exists && (attrib & refused))
    return stop(run, XCOPY_BAD, "Access denied\n");
  if (run.options.prompt) {
    for (;;) {
      std::fprintf(run.io.out, "%s (Y/N)?", src.shown.c_str());
      std::fflush(run.io.out);
      int c = read_answer(run.io);
      if (c == EOF) {
        std::fputc('\n', run.io.out);
        if (!stop_if_interrupted(run)) run.stopped = true;
        return;
      }
      std::fprintf(run.io.out, "%c\n", c);
      if (c == 'n' || c == 'N') return;
      if (c == 'y' || c == 'Y') break;
    }
  } else {
    std::fprintf(run.io.out, "%s\n", src.shown.c_str());
  }
  int err = 0;
  CopyStatus result = dos_copy_file(src.host_path, host, &err);
  if (result == CopyStatus::ok) {
    ++run.copied;
    return;
  }
  run.status = xcopy_failure_report(run.io, result, err, src.shown, name);
  run.stopped = true;
}

// The files of one source directory that match, then (with /S) the same in
// each of its subdirectories.
void copy_tree(XcopyRun& run, const std::string& dir, const std::string& pattern,
               const std::string& shown_dir, const std::string& target_dir, bool make_dir) {
  if (stop_if_interrupted(run)) return;
  std::vector<SourceFile> files;
  FindRecord rec;
  // Mask 0: normal and read-only files; hidden and system ones are not copied.
  for (int r = dos_find_first(dir + pattern, 0, rec); r == 0; r = dos_find_next(rec)) {
    if (run.options.has_date && rec.wr_date < run.options.date) continue;
    SourceFile f;
    f.name = rec.name;
    f.dos_path = dir + f.name;
    f.shown = shown_dir + f.name;
    if (dos_host_path(f.dos_path, f.host_path)) files.push_back(std::move(f));
  }
  run.matched += static_cast<int>(files.size());
  if ((make_dir || !files.empty()) && !run.target.single_file && !make_directories(target_dir))
    return stop(run, XCOPY_BAD, "Unable to create directory\n");
  for (const SourceFile& f : files) {
    copy_one(run, f, target_dir);
    if (run.stopped) return;
  }
  if (!run.options.subdirs || run.target.single_file) return;
  std::vector<std::string> subdirs;
  for (int r = dos_find_first(dir + "*.*", ATTR_DIRECTORY, rec); r == 0; r = dos_find_next(rec)) {
    std::string name = rec.name;
    if (!(rec.attrib & ATTR_DIRECTORY) || name == "." || name == "..") continue;
    // A link back up the tree would never end.
    if (dos_dir_on_own_path(dir + name)) continue;
    subdirs.push_back(name);
  }
  for (const std::string& sub : subdirs) {
    copy_tree(run, dir + sub + "\\", pattern, shown_dir + sub + "\\", target_dir + sub + "\\",
              run.options.empty_dirs);
    if (run.stopped) return;
  }
}

std::string with_backslash(std::string text) {
  if (!text.empty() && text.back() != '\\' && text.back() != ':') text.push_back('\\');
  return text;
}

}  // namespace

int xcopy_failure_report(ToolIO io, CopyStatus status, int err, const std::string& shown_source,
                         const std::string& target_name) {
  switch (status) {
    case CopyStatus::ok:
      return XCOPY_OK;
    case CopyStatus::interrupted:
      std::fputs("^C\n", io.err);
      return XCOPY_BREAK;
    case CopyStatus::disk_full:
      std::fputs("Insufficient disk space\n", io.err);
      return XCOPY_WRITE;
    case CopyStatus::target_error:
      std::fputs(err == ENOENT ? "Invalid path\n" : "Access denied\n", io.err);
      return XCOPY_BAD;
    case CopyStatus::source_error:
    case CopyStatus::read_error:
      std::fprintf(io.err, "Read error - %s\n", shown_source.c_str());
      return XCOPY_WRITE;
    case CopyStatus::write_error:
      std::fprintf(io.err, "Write error - %s\n", target_name.c_str());
      return XCOPY_WRITE;
  }
  return XCOPY_WRITE;
}

int xcopy_tool(const std::vector<std::string>& args, ToolIO io) {
  XcopyRun run{io, {}, {}};
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (a.empty() || a[0] != '/') {
      names.push_back(a);
      continue;
    }
    std::string sw = upper(a);
    if (sw == "/S") {
      run.options.subdirs = true;
    } else if (sw == "/E") {
      run.options.empty_dirs = true;
    } else if (sw == "/P") {
      run.options.prompt = true;
    } else if (sw == "/W") {
      run.options.wait = true;
    } else if (sw.compare(0, 3, "/D:") == 0) {
      if (!parse_date(sw.substr(3), run.options.date)) {
        std::fprintf(io.err, "Invalid date\n");
        return XCOPY_BAD;
      }
      run.options.has_date = true;
    } else if (sw == "/A" || sw == "/M" || sw == "/V" || sw == "/Y" || sw == "/-Y") {
      // The host keeps no archive bit (every file counts as changed), a copy
      // is always read back by the system, and under /c nothing is asked.
    } else {
      std::fprintf(io.err, "Invalid switch - %s\n", a.c_str());
      return XCOPY_BAD;
    }
  }
  if (run.options.empty_dirs && !run.options.subdirs) run.options.empty_dirs = false;
  if (names.empty() || names.size() > 2) {
    std::fprintf(io.err,
                 names.empty() ? "Invalid number of parameters\n" : "Too many parameters\n");
    return XCOPY_BAD;
  }
  const std::string& source = names[0];
  std::string given = names.size() > 1 ? names[1] : std::string();

  // What is copied: a directory's files, or those matching a name.
  std::string source_full;
  if (!dos_full_path(source, source_full)) {
    std::fprintf(io.err, "Invalid drive\n");
    return XCOPY_BAD;
  }
  bool source_is_dir = !dos_has_wildcards(source) && is_directory(source_full);
  std::string source_dir = source_is_dir ? with_backslash(source_full) : path_dir_part(source_full);
  std::string source_pattern = source_is_dir ? "*.*" : path_name_part(source_full);
  std::string shown_dir = source_is_dir ? with_backslash(source) : path_dir_part(source);

  // Where the files go.
  CopyTarget& target = run.target;
  std::string target_full;
  if (given.empty()) {
    dos_get_current_dir(target_full);
  } else if (!dos_full_path(given, target_full)) {
    std::fprintf(io.err, "Invalid drive\n");
    return XCOPY_BAD;
  }
  char last = given.empty() ? '\\' : given.back();
  std::string last_part = path_name_part(target_full);
  if (dos_has_wildcards(last_part)) {
    target.dir = path_dir_part(target_full);
    target.pattern = last_part;
  } else if (last == '\\' || last == '/' || last == ':' || is_directory(target_full)) {
    target.dir = target_full;
    target.pattern = "*.*";
  } else {
    std::string host;
    std::error_code ec;
    bool exists_as_file = dos_host_path(target_full, host) && std::filesystem::exists(host, ec);
    char answer = exists_as_file && !source_is_dir && !dos_has_wildcards(source)
                      ? 'F'
                      : ask_file_or_directory(given, io);
    if (answer == 0) return stop_if_interrupted(run) ? run.status : XCOPY_BAD;
    if (answer == 'F') {
      target.dir = path_dir_part(target_full);
      target.pattern = path_name_part(given);
      target.single_file = true;
    } else {
      target.dir = target_full;
      target.pattern = "*.*";
    }
  }
  target.dir = with_backslash(target.dir);
  if (run.options.subdirs && upper(target.dir).rfind(upper(source_dir), 0) == 0) {
    std::fprintf(io.err, "Cannot perform a cyclic copy\n");
    return XCOPY_BAD;
  }
  if (run.options.wait) {
    std::fputs("Press any key to begin copying file(s)", io.out);
    std::fflush(io.out);
    read_answer(io);
    std::fputc('\n', io.out);
    if (stop_if_interrupted(run)) return run.status;
  }

  copy_tree(run, source_dir, source_pattern, shown_dir, target.dir, false);
  if (run.matched == 0 && !run.stopped) {
    std::fprintf(io.err, "File not found - %s\n", source.c_str());
    run.status = XCOPY_NONE;
  }
  std::fprintf(io.out, "%d File(s) copied\n", run.copied);
  std::fflush(io.out);
  return run.status;
}
