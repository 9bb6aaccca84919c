// The DOS path and the search for a file along it.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "host/dos/dir_index.h"
#include "host/dos/host_fs.h"

// Where an installed program keeps its DOS tools and data files, relative to
// the install prefix (the parent of the program's own "bin" directory).
#ifndef KELDAR_INSTALL_TOOLS_DIR
#define KELDAR_INSTALL_TOOLS_DIR "lib/keldar"
#endif

namespace {

// The tools directory of an installed program in `program_dir`; empty for the
// root, which has no prefix above it.
std::string installed_tools_host_dir(const std::string& program_dir) {
  if (program_dir.empty() || program_dir == "/") return {};
  std::size_t slash = program_dir.rfind('/');
  std::string prefix = slash == 0 ? std::string("/") : program_dir.substr(0, slash);
  return host_join(prefix, KELDAR_INSTALL_TOOLS_DIR);
}

}  // namespace

std::string tools_host_dir() {
  // Found from the program's own place only, never from where it was built:
  // beside it, in its subdirectory "dos" (a build folder), or in the install
  // prefix's folder of the program (<prefix>/bin/keldar and <prefix>/lib/keldar).
  std::string program = program_host_dir();
  std::string beside = host_join(program, "dos");
  for (const std::string& dir : {program, beside, installed_tools_host_dir(program)})
    if (!dir.empty() && !dir_index_resolve(dir, "COMMAND.COM").empty()) return dir;
  return beside;
}

std::string dos_bundled_interpreter_host_path() {
  std::string tools = tools_host_dir();
  std::string name = dir_index_resolve(tools, "COMMAND.COM");
  return host_join(tools, name.empty() ? "COMMAND.COM" : name);
}

std::string dos_program_dir() {
  std::string dos;
  return dos_from_host_path(program_host_dir(), dos) ? dos : std::string();
}

std::vector<std::string> dos_path_dirs() {
  std::vector<std::string> dirs;
  auto add = [&](const std::string& dir) {
    if (dir.empty()) return;
    for (const std::string& d : dirs)
      if (d == dir) return;
    dirs.push_back(dir);
  };
  auto each_entry = [](const char* text, char sep, auto fn) {
    std::string_view all(text);
    while (!all.empty()) {
      std::size_t at = all.find(sep);
      std::string_view entry = all.substr(0, at);
      all = at == std::string_view::npos ? std::string_view() : all.substr(at + 1);
      if (!entry.empty()) fn(entry);
    }
  };
  if (const char* dos_path = std::getenv("KELDAR_PATH")) {
    each_entry(dos_path, ';', [&](std::string_view entry) {
      std::string full;
      if (dos_full_path(entry, full) && dos_drive_mapped(full[0] - 'A' + 1)) add(full);
    });
    return dirs;
  }
  std::string dos;
  if (dos_from_host_path(program_host_dir(), dos)) add(dos);
  if (dos_from_host_path(tools_host_dir(), dos)) add(dos);
  if (const char* host_path = std::getenv("PATH")) {
    each_entry(host_path, ':', [&](std::string_view entry) {
      std::string d;
      if (entry[0] == '/' && dos_from_host_path(entry, d)) add(d);
    });
  }
  return dirs;
}

namespace {

// The full DOS path of `file` in the DOS directory `dir` when it is there and
// not a directory.
bool found_in(const std::string& dir, std::string_view file, std::string& out) {
  std::string full, host;
  if (!dos_full_path(dir, full) || !dos_host_path(full, host)) return false;
  std::string name = dir_index_resolve(host, file);
  struct stat st {};
  if (name.empty() || stat(host_join(host, name).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return false;
  if (full.back() != '\\') full += '\\';
  full += name;
  if (full.size() > DOS_MAX_PATH) return false;
  out = full;
  return true;
}

}  // namespace

std::string dos_search_path(std::string_view file) {
  if (file.empty() || dos_has_wildcards(file) || !dos_name_fits(file)) return {};
  std::string out;
  if (found_in(".", file, out)) return out;
  for (const std::string& dir : dos_path_dirs())
    if (found_in(dir, file, out)) return out;
  return {};
}
