// The drive map (KELDAR_DRIVES, volume labels from KELDAR_LABELS), the current
// drive and each drive's current directory.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/dos/dir_index.h"
#include "host/dos/host_fs.h"
#include "host/dos/tree_guard.h"

namespace {

// An absolute host path without ".", "..", doubled or trailing slashes.
std::string normal_host_path(std::string_view path) {
  std::string in(path);
  if (in.empty() || in[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return {};
    in = std::string(cwd) + "/" + in;
  }
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t j = in.find('/', i);
    if (j == std::string::npos) j = in.size();
    std::string_view part(in.data() + i, j - i);
    if (part == "..") {
      std::size_t slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (!part.empty() && part != ".") {
      out += '/';
      out += part;
    }
    i = j + 1;
  }
  return out.empty() ? "/" : out;
}

std::string real_or_normal(std::string_view path) {
  std::string normal = normal_host_path(path);
  char resolved[PATH_MAX];
  if (!normal.empty() && realpath(normal.c_str(), resolved)) return resolved;
  return normal;
}

bool holds(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// `path` below `root` in DOS form without outer backslashes ("WORK\SUB").
std::string dos_rest(const std::string& root, const std::string& path) {
  std::string rest = path.substr(root == "/" ? 1 : root.size());
  if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  for (char& c : rest)
    if (c == '/') c = '\\';
  return rest;
}

int drive_of_letter(char c) {
  c = dos_upper(c);
  return (c >= 'A' && c <= 'Z') ? c - 'A' + 1 : 0;
}

// Entries "X=value" separated by ';'.
template <typename Fn>
void for_each_entry(const char* text, Fn fn) {
  std::string_view all(text);
  while (!all.empty()) {
    std::size_t semi = all.find(';');
    std::string_view entry = all.substr(0, semi);
    all = semi == std::string_view::npos ? std::string_view() : all.substr(semi + 1);
    if (entry.size() >= 2 && entry[1] == '=' && drive_of_letter(entry[0]))
      fn(drive_of_letter(entry[0]), entry.substr(2));
  }
}

void load_drives(DriveTable& t) {
  t = DriveTable{};
  const char* map = std::getenv("KELDAR_DRIVES");
  // Set but empty means what unset means: the default map.
  if (!map || !*map) {
    t.drives[3].mapped = true;
    t.drives[3].host = std::string(1, '/');
  } else {
    for_each_entry(map, [&](int drive, std::string_view dir) {
      if (dir.empty() || t.drives[drive].mapped) return;  // the first entry of a letter counts
      std::string host = real_or_normal(dir);
      if (host.empty()) return;
      t.drives[drive].mapped = true;
      t.drives[drive].host = host;
    });
    // The program's own directory and its tools directory (which holds the
    // data files too) must be reachable through the DOS path: each one that no
    // drive holds gets the last free letter. The map is handed on through the
    // environment, so that child processes see the same drives.
    std::string extended = map;
    std::string program = program_host_dir();
    std::string tools = tools_host_dir();
    for (const std::string& dir : {program, tools}) {
      if (dir.empty() || (dir != program && dir_index_resolve(dir, "COMMAND.COM").empty()))
        continue;
      bool reachable = false;
      for (int d = 1; d <= 26; ++d)
        if (t.drives[d].mapped && holds(t.drives[d].host, dir)) reachable = true;
      if (reachable) continue;
      for (int d = 26; d >= 1; --d) {
        if (t.drives[d].mapped) continue;
        t.drives[d].mapped = true;
        t.drives[d].host = dir;
        if (!extended.empty() && extended.back() != ';') extended += ';';
        extended += static_cast<char>('A' + d - 1);
        extended += '=';
        extended += dir;
        setenv("KELDAR_DRIVES", extended.c_str(), 1);
        break;
      }
    }
  }
  if (const char* labels = std::getenv("KELDAR_LABELS")) {
    for_each_entry(labels, [&](int drive, std::string_view label) {
      if (dos_name_fits(label)) t.drives[drive].label = std::string(label.substr(0, 11));
    });
  }

  // The current drive holds the working directory most closely.
  char cwd_buf[PATH_MAX];
  std::string cwd = getcwd(cwd_buf, sizeof cwd_buf) ? cwd_buf : "";
  int best = 0;
  for (int d = 1; d <= 26; ++d) {
    const DriveEntry& e = t.drives[d];
    if (e.mapped && !cwd.empty() && holds(e.host, cwd) &&
        (!best || e.host.size() > t.drives[best].host.size()))
      best = d;
  }
  if (best) {
    std::string rest = dos_rest(t.drives[best].host, cwd);
    bool fits = true;
    std::size_t i = 0;
    while (i < rest.size()) {
      std::size_t j = rest.find('\\', i);
      if (j == std::string::npos) j = rest.size();
      if (!dos_name_fits(std::string_view(rest).substr(i, j - i))) fits = false;
      i = j + 1;
    }
    t.drives[best].dir = fits ? rest : std::string();
    t.drives[best].dir_unknown = !fits;
    t.current = best;
  } else {
    t.current = 3;
    for (int d = 1; d <= 26; ++d)
      if (t.drives[d].mapped && (d == 3 || !t.drives[3].mapped)) {
        t.current = d;
        break;
      }
    t.drives[t.current].dir_unknown = true;
  }
}

}  // namespace

std::string program_host_dir() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  exe[n] = '\0';
  std::string path = real_or_normal(exe);
  std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

DriveTable& drive_table() {
  static DriveTable table;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    load_drives(table);
  }
  return table;
}

void dos_reload_environment() {
  dir_index_clear();
  dos_translations_clear();
  tree_roots_forget_hosts();
  drive_table();  // the first use must not load again below
  load_drives(drive_table());
}

bool dos_drive_mapped(int drive) {
  return drive >= 1 && drive <= 26 && drive_table().drives[drive].mapped;
}

int dos_get_drive() {
  return drive_table().current;
}

void dos_set_drive(int drive) {
  if (!dos_drive_mapped(drive)) return;
  DriveTable& t = drive_table();
  t.current = drive;
  std::string host;
  if (dos_host_path(std::string(1, static_cast<char>('A' + drive - 1)) + ":.", host))
    if (chdir(host.c_str()) != 0) {
      // The DOS current directory stays; child processes start elsewhere.
    }
}

bool dos_get_drive_dir(int drive, std::string& out) {
  if (!dos_drive_mapped(drive) || drive_table().drives[drive].dir_unknown) return false;
  out = "\\" + drive_table().drives[drive].dir;
  return true;
}

bool dos_get_current_dir(std::string& out) {
  std::string dir;
  int drive = dos_get_drive();
  if (!dos_get_drive_dir(drive, dir)) return false;
  out = std::string(1, static_cast<char>('A' + drive - 1)) + ":" + dir;
  return true;
}

int dos_set_current_dir(std::string_view path) {
  std::string full, host;
  if (path.empty() || !dos_full_path(path, full) || !dos_host_path(full, host)) return -1;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  int drive = full[0] - 'A' + 1;
  DriveTable& t = drive_table();
  DriveEntry& e = t.drives[drive];
  // Kept in the host's spelling, so that the names shown are the real ones.
  e.dir = dos_rest(e.host, host);
  e.dir_unknown = false;
  if (drive == t.current && chdir(host.c_str()) != 0) return -1;
  return 0;
}
