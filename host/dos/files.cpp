// Files and directories named by DOS paths.
#include <sys/stat.h>

#include <string>

#include "host/dos/host_fs.h"

namespace {

// The host path of a DOS path without its trailing backslash (a root keeps it).
bool host_of(std::string_view path, std::string& host) {
  std::string full;
  if (!dos_full_path(path, full)) return false;
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  return dos_host_path(full, host);
}

}  // namespace

void dos_make_writable(std::string_view path) {
  std::string host;
  struct stat st {};
  if (host_of(path, host) && stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
    chmod(host.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

int dos_make_dir(std::string_view path) {
  std::string host;
  if (!host_of(path, host)) return -1;
  return mkdir(host.c_str(), 0777) == 0 ? 0 : -1;
}

bool dos_file_exists(std::string_view path) {
  std::string host;
  struct stat st {};
  return host_of(path, host) && stat(host.c_str(), &st) == 0 &&
         (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

bool dos_get_attrib(std::string_view path, std::uint8_t& attrib) {
  std::string full, host;
  if (!dos_full_path(path, full)) return false;
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  std::size_t slash = full.rfind('\\');
  std::string_view name =
      full.size() == 3 ? std::string_view() : std::string_view(full).substr(slash + 1);
  if (name.empty()) {
    if (!dos_host_path(full, host)) return false;
  } else {
    // The directory's index tells a missing name without a look at the entry.
    const DirNames* names = nullptr;
    if (!dos_name_fits(name) ||
        !resolve_dos_dir(std::string_view(full).substr(0, slash + 1), host, names))
      return false;
    const DirName* found = names ? dir_names_resolve(*names, name) : nullptr;
    if (names && !found) return false;
    host = host_join(host, found ? std::string_view(found->name) : name);
  }
  EntryInfo info;
  if (!read_entry(host, name, info)) return false;
  attrib = info.attrib;
  return true;
}

std::FILE* dos_open_file(std::string_view path, const char* mode) {
  std::string host;
  if (!host_of(path, host)) return nullptr;
  return std::fopen(host.c_str(), mode);
}
