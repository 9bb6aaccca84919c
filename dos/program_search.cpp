// Finding an external command the DOS way: the current directory, then each
// directory of the DOS path; in each, NAME.COM before NAME.EXE.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dos/tools.h"
#include "host/dos/dos.h"

namespace {

bool is_program_file(const std::string& dos_path, std::string& host) {
  if (!dos_host_path(dos_path, host)) return false;
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(host, ec);
  if (ec || !std::filesystem::is_regular_file(st)) return false;
  using std::filesystem::perms;
  return (st.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
         perms::none;
}

// Where a program of this name can be: the name itself when it has an
// extension (.COM or .EXE), else NAME.COM and NAME.EXE.
std::vector<std::string> candidates(std::string_view name) {
  std::string base = path_name_part(name);
  std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) {
    std::string ext = upper(base.substr(dot));
    if (ext == ".COM" || ext == ".EXE") return {std::string(name)};
    return {};
  }
  return {std::string(name) + ".COM", std::string(name) + ".EXE"};
}

}  // namespace

std::string find_program(std::string_view name) {
  if (name.empty() || dos_has_wildcards(name)) return {};
  std::string host;
  std::vector<std::string> names = candidates(name);
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    // A path: only there.
    for (const std::string& c : names)
      if (is_program_file(c, host)) return host;
    return {};
  }
  std::vector<std::string> dirs;
  std::string current;
  if (dos_get_current_dir(current)) dirs.push_back(current);
  for (const std::string& d : dos_path_dirs()) dirs.push_back(d);
  for (std::string dir : dirs) {
    if (dir.empty()) continue;
    if (dir.back() != '\\') dir.push_back('\\');
    for (const std::string& c : names)
      if (is_program_file(dir + c, host)) return host;
  }
  return {};
}
