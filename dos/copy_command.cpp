// COPY source [target]: a binary copy that never destroys the old target.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dos/tools.h"
#include "host/dos/dos.h"

namespace {

// Runs COPY in stages: split switches from names, find the source files, work out the target, then
// check and copy the files one by one. The first failure ends the run with status 1, and files
// already copied stay. Errors in the arguments themselves print no count, but once the source
// search has run, each exit reports the files copied so far: if the third file fails, the line
// says 2.
void count_line(ToolIO io, int copied) {
  std::fprintf(io.out, "%9d File(s) copied\n", copied);
}

}  // namespace

// Only source_error and target_error look at err, to tell a missing file or path from a refused
// one. The count line is left to the caller.
void copy_failure_report(ToolIO io, CopyStatus status, int err, const std::string& source,
                         const std::string& target) {
  switch (status) {
    case CopyStatus::ok:
      break;
    case CopyStatus::source_error:
      if (err == EACCES || err == EPERM)
        std::fprintf(io.err, "Access denied - %s\n", source.c_str());
      else
        std::fprintf(io.err, "File not found - %s\n", source.c_str());
      break;
    case CopyStatus::target_error:
      if (err == ENOENT || err == ENOTDIR)
        std::fprintf(io.err, "Path not found - %s\n", target.c_str());
      else
        std::fprintf(io.err, "Access denied - %s\n", target.c_str());
      break;
    case CopyStatus::disk_full:
      std::fprintf(io.err, "Insufficient disk space\n");
      break;
    case CopyStatus::read_error:
      std::fprintf(io.err, "Read error - %s\n", source.c_str());
      break;
    case CopyStatus::write_error:
      std::fprintf(io.err, "Write error - %s\n", target.c_str());
      break;
    case CopyStatus::interrupted:
      std::fprintf(io.err, "^C\n");
      break;
  }
}

namespace {

// Works out where the files go. False (message written) for a bad target.
bool copy_target(const std::string& given, CopyTarget& t, ToolIO io) {
  std::string full;
  if (given.empty()) {
    if (!dos_get_current_dir(full)) return false;
  } else if (!dos_full_path(given, full)) {
    std::fprintf(io.err, "Invalid drive\n");
    return false;
  }
  // An empty target means the current directory, so it is treated as if it ended in a backslash.
  char last = given.empty() ? '\\' : given.back();
  if (last == '\\' || last == '/' || last == ':' || is_directory(full)) {
    t.dir = full;
    if (t.dir.back() != '\\') t.dir.push_back('\\');
    t.shown_dir = given;
    // shown_dir keeps the user's wording for messages. If SUB is a directory, it becomes "SUB\",
    // and a file A.TXT is reported as SUB\A.TXT; "A:" needs no backslash added.
    if (!given.empty() && last != '\\' && last != '/' && last != ':') t.shown_dir.push_back('\\');
    t.pattern = "*.*";
    return true;
  }
  t.dir = path_dir_part(full);
  t.shown_dir = path_dir_part(given);
  t.pattern = path_name_part(full);
  t.single_file = !dos_has_wildcards(t.pattern);
  // A plain name is taken from the argument as typed, not from the full path, and is later used
  // without going through the name template.
  if (t.single_file) t.pattern = path_name_part(given);
  return true;
}

}  // namespace

int copy_command(const std::vector<std::string>& args, ToolIO io) {
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (!a.empty() && a[0] == '/') {
      std::string sw = upper(a);
      // These switches are accepted but change nothing here. They may stand anywhere among the
      // names.
      if (sw == "/Y" || sw == "/-Y" || sw == "/A" || sw == "/B" || sw == "/V") continue;
      std::fprintf(io.err, "Invalid switch - %s\n", a.c_str());
      return 1;
    }
    names.push_back(a);
  }
  if (names.empty()) {
    std::fprintf(io.err, "Required parameter missing\n");
    return 1;
  }
  if (names.size() > 2) {
    std::fprintf(io.err, "Too many parameters - %s\n", names[2].c_str());
    return 1;
  }
  const std::string& source = names[0];
  std::string target_given = names.size() > 1 ? names[1] : std::string();
  bool source_is_dir = false;
  std::vector<SourceFile> sources = find_source_files(source, source_is_dir);
  if (sources.empty()) {
    std::fprintf(io.err, "File not found - %s\n", source.c_str());
    count_line(io, 0);
    return 1;
  }
  CopyTarget target;
  if (!copy_target(target_given, target, io)) {
    count_line(io, 0);
    return 1;
  }
  // The number of files found decides, not the wildcard: a pattern matching one file may still go
  // to a single target name.
  if (target.single_file && sources.size() > 1) {
    // DOS would join them into one file; several files never overwrite one.
    std::fprintf(io.err, "Cannot copy several files into one file - %s\n", target_given.c_str());
    count_line(io, 0);
    return 1;
  }
  int copied = 0;
  for (const SourceFile& src : sources) {
    std::string name =
        target.single_file ? target.pattern : apply_name_template(target.pattern, src.name);
    std::string shown_target = target.shown_dir + name;
    std::string full, host;
    if (!resolve_path(target.dir + name, full, host)) {
      std::fprintf(io.err, "Invalid drive\n");
      count_line(io, copied);
      return 1;
    }
    // A target that does not exist cannot be the source.
    std::uint8_t attrib = 0;
    bool target_exists = dos_get_attrib(full, attrib);
    if (target_exists && same_file(src.dos_path, src.host_path, full, host)) {
      std::fprintf(io.err, "File cannot be copied onto itself\n");
      count_line(io, copied);
      return 1;
    }
    // A link is replaced itself: only a link to a directory is refused.
    std::uint8_t refused = ATTR_READONLY | ATTR_DIRECTORY | ATTR_SYSTEM;
    // For a link, the read-only and system bits no longer block the copy.
    if (target_exists && dos_is_link(full)) refused = ATTR_DIRECTORY;
    if (target_exists && (attrib & refused)) {
      std::fprintf(io.err, "Access denied - %s\n", shown_target.c_str());
      count_line(io, copied);
      return 1;
    }
    int err = 0;
    // The checks above must come first, since they keep the copy from reaching the source itself
    // or a protected target.
    CopyStatus status = dos_copy_file(src.host_path, host, &err);
    if (status != CopyStatus::ok) {
      copy_failure_report(io, status, err, src.shown, shown_target);
      count_line(io, copied);
      return 1;
    }
    ++copied;
  }
  count_line(io, copied);
  return 0;
}
