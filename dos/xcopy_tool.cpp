// XCOPY source [target]: copies files, empty ones too, creating the target's
// directories.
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

bool known_switch(const std::string& sw) {
  static const char* const known[] = {"/A", "/M", "/P", "/S", "/E", "/V", "/W", "/Y", "/-Y"};
  for (const char* k : known)
    if (sw == k) return true;
  return sw.compare(0, 2, "/D") == 0;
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
    int c;
    do {
      c = std::fgetc(io.in);
    } while (c == ' ' || c == '\t');
    if (c == EOF) {
      std::fputc('\n', io.out);
      return 0;
    }
    int rest = c;
    while (rest != '\n' && rest != EOF) rest = std::fgetc(io.in);
    std::fprintf(io.out, "%c\n", c);
    if (c == 'f' || c == 'F') return 'F';
    if (c == 'd' || c == 'D') return 'D';
  }
}

bool make_directories(const std::string& dos_dir) {
  std::string full, host;
  if (!resolve_path(dos_dir, full, host)) return false;
  std::error_code ec;
  std::filesystem::create_directories(host, ec);
  return !ec && std::filesystem::is_directory(host, ec);
}

}  // namespace

int xcopy_tool(const std::vector<std::string>& args, ToolIO io) {
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (!a.empty() && a[0] == '/') {
      if (known_switch(upper(a))) continue;
      std::fprintf(io.err, "Invalid switch - %s\n", a.c_str());
      return XCOPY_BAD;
    }
    names.push_back(a);
  }
  if (names.empty() || names.size() > 2) {
    std::fprintf(io.err,
                 names.empty() ? "Invalid number of parameters\n" : "Too many parameters\n");
    return XCOPY_BAD;
  }
  const std::string& source = names[0];
  std::string given = names.size() > 1 ? names[1] : std::string();

  std::string source_full;
  if (!dos_full_path(source, source_full)) {
    std::fprintf(io.err, "Invalid drive specification\n");
    return XCOPY_BAD;
  }
  bool source_is_dir = false;
  std::vector<SourceFile> sources = find_source_files(source, source_is_dir);

  // Where the files go.
  CopyTarget target;
  std::string target_full;
  if (given.empty()) {
    dos_get_current_dir(target_full);
  } else if (!dos_full_path(given, target_full)) {
    std::fprintf(io.err, "Invalid drive specification\n");
    return XCOPY_BAD;
  }
  char last = given.empty() ? '\\' : given.back();
  std::string last_part = path_name_part(target_full);
  bool into_dir = false;
  if (dos_has_wildcards(last_part)) {
    target.dir = path_dir_part(target_full);
    target.shown_dir = path_dir_part(given);
    target.pattern = last_part;
    into_dir = true;
  } else if (last == '\\' || last == '/' || last == ':' || is_directory(target_full)) {
    target.dir = target_full;
    target.shown_dir = given;
    target.pattern = "*.*";
    into_dir = true;
  } else {
    std::string host;
    std::error_code ec;
    bool exists_as_file = dos_host_path(target_full, host) && std::filesystem::exists(host, ec);
    char answer = exists_as_file && !source_is_dir && !dos_has_wildcards(source)
                      ? 'F'
                      : ask_file_or_directory(given, io);
    if (answer == 0) return XCOPY_BAD;
    if (answer == 'F') {
      target.dir = path_dir_part(target_full);
      target.shown_dir = path_dir_part(given);
      target.pattern = path_name_part(given);
      target.single_file = true;
    } else {
      target.dir = target_full;
      target.shown_dir = given;
      target.pattern = "*.*";
      into_dir = true;
    }
  }
  if (!target.dir.empty() && target.dir.back() != '\\') target.dir.push_back('\\');
  if (!target.shown_dir.empty() && target.shown_dir.back() != '\\' &&
      target.shown_dir.back() != ':')
    target.shown_dir.push_back('\\');

  if (sources.empty()) {
    std::fprintf(io.err, "File not found - %s\n", source.c_str());
    std::fprintf(io.out, "0 File(s) copied\n");
    return XCOPY_NONE;
  }
  if (into_dir && !make_directories(target.dir)) {
    std::fprintf(io.err, "Unable to create directory\n");
    return XCOPY_BAD;
  }
  int copied = 0;
  int status = XCOPY_OK;
  for (const SourceFile& src : sources) {
    std::string name =
        target.single_file ? target.pattern : apply_name_template(target.pattern, src.name);
    std::string full, host;
    if (!resolve_path(target.dir + name, full, host)) {
      std::fprintf(io.err, "Invalid drive specification\n");
      status = XCOPY_BAD;
      break;
    }
    if (same_file(src.dos_path, src.host_path, full, host)) {
      std::fprintf(io.err, "File cannot be copied onto itself\n");
      status = XCOPY_BAD;
      break;
    }
    std::uint8_t attrib = 0;
    if (dos_get_attrib(full, attrib) && (attrib & (ATTR_READONLY | ATTR_DIRECTORY | ATTR_SYSTEM))) {
      std::fprintf(io.err, "Access denied\n");
      status = XCOPY_BAD;
      break;
    }
    std::fprintf(io.out, "%s\n", src.shown.c_str());
    int err = 0;
    CopyStatus result = dos_copy_file(src.host_path, host, &err);
    if (result == CopyStatus::ok) {
      ++copied;
      continue;
    }
    if (result == CopyStatus::interrupted) {
      std::fputs("^C\n", io.err);
      status = XCOPY_BREAK;
    } else if (result == CopyStatus::disk_full) {
      std::fprintf(io.err, "Insufficient disk space\n");
      status = XCOPY_WRITE;
    } else if (result == CopyStatus::target_error) {
      std::fprintf(io.err, err == ENOENT ? "Invalid path\n" : "Access denied\n");
      status = XCOPY_BAD;
    } else if (result == CopyStatus::source_error || result == CopyStatus::read_error) {
      std::fprintf(io.err, "Read error - %s\n", src.shown.c_str());
      status = XCOPY_WRITE;
    } else {
      std::fprintf(io.err, "Write error - %s\n", name.c_str());
      status = XCOPY_WRITE;
    }
    break;
  }
  std::fprintf(io.out, "%d File(s) copied\n", copied);
  std::fflush(io.out);
  return status;
}
