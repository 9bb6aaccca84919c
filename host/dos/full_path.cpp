// Full and split DOS paths.
#include <string>
#include <vector>

#include "host/dos/host_fs.h"

namespace {

// True when the path is already as dos_full_path gives it: "X:\" and the
// names below, without "." or "..", empty names, forward slashes or the
// trailing dots DOS drops. Most paths the program passes are.
bool already_full(std::string_view path) {
  if (path.size() < 3 || path.size() > DOS_MAX_PATH || path[0] < 'A' || path[0] > 'Z' ||
      path[1] != ':' || path[2] != '\\')
    return false;
  std::size_t start = 3;
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part.find('/') != std::string_view::npos ||
        part.find_first_not_of('.') == std::string_view::npos ||
        (part.back() == '.' && !dos_has_wildcards(part)))
      return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool dos_full_path(std::string_view path, std::string& out) {
  if (path.empty()) return false;
  if (already_full(path)) {
    out.assign(path);
    return true;
  }
  std::string p(path);
  for (char& c : p)
    if (c == '/') c = '\\';
  int drive = dos_get_drive();
  std::size_t at = 0;
  if (p.size() >= 2 && p[1] == ':') {
    char letter = dos_upper(p[0]);
    if (letter < 'A' || letter > 'Z') return false;
    drive = letter - 'A' + 1;
    at = 2;
  }
  std::vector<std::string_view> parts;
  std::string current;
  bool absolute = at < p.size() && p[at] == '\\';
  // Only a relative path needs the drive's current directory; an absolute path
  // on a drive that does not exist resolves, and fails where it is used.
  if (!absolute && !dos_drive_mapped(drive)) return false;
  auto add = [&](std::string_view text) {
    std::size_t i = 0;
    while (i <= text.size()) {
      std::size_t j = text.find('\\', i);
      if (j == std::string_view::npos) j = text.size();
      std::string_view part = text.substr(i, j - i);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();  // never above the root
      } else if (!part.empty() && part != ".") {
        // "NOEXT." is the name NOEXT, as in DOS (a pattern such as "*." keeps
        // its dot: it means names without an extension).
        if (part.find_first_not_of('.') != std::string_view::npos && !dos_has_wildcards(part))
          while (part.back() == '.') part.remove_suffix(1);
        parts.push_back(part);
      }
      i = j + 1;
    }
  };
  if (!absolute) {
    if (drive_table().drives[drive].dir_unknown) return false;
    current = drive_table().drives[drive].dir;
    add(current);
  }
  std::string_view rest = std::string_view(p).substr(at);
  add(rest);

  std::string result(1, static_cast<char>('A' + drive - 1));
  result += ":\\";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) result += '\\';
    result += parts[i];
  }
  if (!parts.empty() && !rest.empty() && rest.back() == '\\') result += '\\';
  if (result.size() > DOS_MAX_PATH) return false;
  out = result;
  return true;
}

SplitPath dos_split_path(std::string_view full) {
  SplitPath s;
  std::size_t at = 0;
  if (full.size() >= 2 && full[1] == ':') {
    s.drive = std::string(full.substr(0, 2));
    at = 2;
  }
  std::size_t slash = full.find_last_of("\\/");
  std::string_view last = full.substr(at);
  if (slash != std::string_view::npos && slash >= at) {
    s.dir = std::string(full.substr(at, slash + 1 - at));
    last = full.substr(slash + 1);
  }
  // The extension starts at the last dot; leading dots belong to the name.
  std::size_t first = last.find_first_not_of('.');
  std::size_t dot = last.rfind('.');
  if (first != std::string_view::npos && dot != std::string_view::npos && dot > first) {
    s.name = std::string(last.substr(0, dot));
    s.ext = std::string(last.substr(dot));
  } else {
    s.name = std::string(last);
  }
  return s;
}
