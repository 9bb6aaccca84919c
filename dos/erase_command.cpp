// ERASE name, DEL name.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dos/tools.h"
#include "host/dos/dos.h"

namespace {

// True when the pattern's name and extension both match everything (*.*,
// ????????.???): the case DOS asks about.
bool matches_everything(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  auto all = [](std::string_view part, std::size_t width) {
    // The part as DOS holds it: "*" fills the rest of the field with "?".
    std::string field;
    for (char c : part) {
      if (field.size() >= width) break;
      if (c == '*') {
        field.append(width - field.size(), '?');
        break;
      }
      field.push_back(c);
    }
    field.resize(width, ' ');
    return field == std::string(width, '?');
  };
  return all(name.substr(0, dot), 8) && all(name.substr(dot + 1), 3);
}

// Asks until the answer is Y or N: 1 for Y, 0 for N, -1 at the end of input
// (nothing more is done).
int ask_yes_no(ToolIO io, const std::string& question) {
  for (;;) {
    std::fputs(question.c_str(), io.out);
    std::fflush(io.out);
    char answer[256];
    if (!std::fgets(answer, sizeof answer, io.in)) {
      std::fputc('\n', io.out);
      return -1;
    }
    char* p = answer;
    while (*p == ' ' || *p == '\t') ++p;
    bool one_letter = p[0] != '\0' && (p[1] == '\n' || p[1] == '\r' || p[1] == '\0');
    if (!std::strchr(answer, '\n')) {
      // Swallow the rest of an over-long line.
      int c;
      while ((c = std::fgetc(io.in)) != EOF && c != '\n') {
      }
    }
    if (one_letter && (p[0] == 'Y' || p[0] == 'y')) return 1;
    if (one_letter && (p[0] == 'N' || p[0] == 'n')) return 0;
  }
}

}  // namespace

int erase_command(const std::vector<std::string>& args, ToolIO io) {
  CommandArguments arguments;
  if (!command_arguments(args, {"/P"}, 1, io, arguments)) return 1;
  bool each = arguments.has("/P");  // a question for every file
  const std::string& given = arguments.names[0];
  std::string pattern;
  if (!dos_full_path(given, pattern)) {
    std::fprintf(io.err, "File not found - %s\n", given.c_str());
    return 1;
  }
  bool ask = false;
  if (!dos_has_wildcards(pattern) && is_directory(pattern)) {
    if (pattern.back() != '\\') pattern.push_back('\\');
    pattern += "*.*";
    ask = true;
  } else {
    ask = matches_everything(path_name_part(pattern));
  }
  if (ask && !each &&
      ask_yes_no(io, "All files in directory will be deleted!\nAre you sure (Y/N)?") != 1)
    return 0;

  std::string dir = path_dir_part(pattern);
  // Each file matched, with what the search found of it: a file another
  // process changed since is not erased.
  struct Matched {
    std::string path;
    FindRecord found;
  };
  std::vector<Matched> matched;
  FindRecord rec;
  // Mask 0: normal and read-only files; hidden and system files do not match.
  for (int r = dos_find_first(pattern, 0, rec); r == 0; r = dos_find_next(rec)) {
    Matched file{dir + rec.name, {}};
    file.found.attrib = rec.attrib;
    file.found.size = rec.size;
    file.found.mtime_ns = rec.mtime_ns;
    matched.push_back(std::move(file));
  }
  if (matched.empty()) {
    std::fprintf(io.err, "File not found - %s\n", given.c_str());
    return 1;
  }
  int failed = 0;
  std::size_t read_only = 0;
  for (const auto& [path, found] : matched) {
    if (found.attrib & ATTR_READONLY) {
      ++read_only;
      continue;
    }
    if (each) {
      int answer = ask_yes_no(io, path + ",    Delete (Y/N)?");
      if (answer < 0) break;
      if (answer == 0) continue;
    }
    int erased = dos_erase_file(path, &found);
    if (erased != 0) {
      // Gone since it was matched, or (changed meanwhile) left alone.
      bool gone = erased < 0 && errno == ENOENT;
      std::fprintf(io.err, "%s - %s\n", gone ? "File not found" : "Access denied", path.c_str());
      ++failed;
    }
  }
  if (read_only == matched.size()) {
    // Every file matched was read-only.
    std::fprintf(io.err, "Access denied - %s\n", given.c_str());
    return 1;
  }
  return failed == 0 ? 0 : 1;
}
