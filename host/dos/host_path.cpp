// DOS paths to host paths and back, directory identity.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/dos/dir_index.h"
#include "host/dos/host_fs.h"

bool dos_host_path(std::string_view dos_path, std::string& host_out) {
  std::string full;
  if (!dos_full_path(dos_path, full) || !dos_drive_mapped(full[0] - 'A' + 1)) return false;
  const DriveEntry& drive = drive_table().drives[full[0] - 'A' + 1];
  std::string host = drive.host;
  bool exists = true;  // components below a missing one keep their spelling unlooked
  std::size_t i = 3;
  while (i < full.size()) {
    std::size_t j = full.find('\\', i);
    if (j == std::string::npos) j = full.size();
    std::string_view part(full.data() + i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    // No file whose name DOS cannot hold is ever made or opened through a DOS path.
    if (!dos_name_fits(part)) return false;
    std::string name;
    if (exists) name = dir_index_resolve(host, part);
    if (name.empty()) {
      exists = false;
      name = std::string(part);
    }
    host = host_join(host, name);
  }
  host_out = host;
  return true;
}

bool dos_from_host_path(std::string_view host_path, std::string& dos_out) {
  std::string path(host_path);
  if (path.empty()) return false;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    path = host_join(cwd, path);
  }
  char resolved[PATH_MAX];
  const DriveTable& t = drive_table();
  // The path as given first; the path with its links resolved only when no
  // drive holds the former.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) {
      if (!realpath(path.c_str(), resolved) || path == resolved) break;
      path = resolved;
    }
    const std::string& c = path;
    // Lexical clean-up: doubled slashes, ".", "..".
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= c.size()) {
      std::size_t j = c.find('/', i);
      if (j == std::string::npos) j = c.size();
      std::string part = c.substr(i, j - i);
      i = j + 1;
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
    }
    std::string clean;
    for (const std::string& p : parts) clean += "/" + p;
    if (clean.empty()) clean = std::string(1, '/');
    int best = 0;
    for (int d = 1; d <= 26; ++d) {
      const DriveEntry& e = t.drives[d];
      if (!e.mapped) continue;
      bool held = e.host == "/" || clean == e.host ||
                  (clean.compare(0, e.host.size(), e.host) == 0 && clean[e.host.size()] == '/');
      if (held && (!best || e.host.size() > t.drives[best].host.size())) best = d;
    }
    if (!best) continue;
    std::string rest = clean.substr(t.drives[best].host == "/" ? 0 : t.drives[best].host.size());
    std::string out(1, static_cast<char>('A' + best - 1));
    out += ":";
    bool fits = true;
    std::size_t k = 1;
    while (k < rest.size()) {
      std::size_t j = rest.find('/', k);
      if (j == std::string::npos) j = rest.size();
      std::string_view part(rest.data() + k, j - k);
      if (!dos_name_fits(part)) fits = false;
      out += '\\';
      out += part;
      k = j + 1;
    }
    if (out.size() == 2) out += '\\';
    if (!fits || out.size() > DOS_MAX_PATH) continue;
    dos_out = out;
    return true;
  }
  return false;
}

namespace {

bool dir_identity(std::string_view dos_path, struct stat& st) {
  std::string host;
  return dos_host_path(dos_path, host) && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool dos_same_directory(std::string_view a, std::string_view b) {
  struct stat sa {
  }, sb{};
  return dir_identity(a, sa) && dir_identity(b, sb) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool dos_dir_on_own_path(std::string_view dir) {
  std::string full;
  struct stat self {};
  if (!dos_full_path(dir, full) || !dir_identity(full, self)) return false;
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  // Compare with every directory above it, up to the drive's root.
  while (full.size() > 3) {
    std::size_t slash = full.rfind('\\');
    full.erase(slash < 3 ? 3 : slash);
    struct stat above {};
    if (dir_identity(full, above) && above.st_dev == self.st_dev && above.st_ino == self.st_ino)
      return true;
  }
  return false;
}
