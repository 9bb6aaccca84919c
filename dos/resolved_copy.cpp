// COPY and XCOPY of one file from paths already looked up: the common case of
// the synchroniser's copies, without the command line's parsing and lookups.
// Anything out of the common case is left to the text of the line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "dos/dostools.h"
#include "dos/tools.h"
#include "host/dos/dos.h"

namespace {

std::string dir_of_host(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// True when `xcopy` on a command line starts the XCOPY.EXE beside the
// interpreter the lines run under (the bundled one: this very code). Found
// again only when what decides the search changes (never under a run).
bool xcopy_is_bundled() {
  static std::string key;
  static bool bundled = false;
  std::string now = shell_search_key();
  if (!key.empty() && key == now) return bundled;
  key = now;
  std::string found = find_program("xcopy");
  std::string tools = dir_of_host(dos_comspec_host_path());
  std::error_code ec;
  bundled = !found.empty() && !tools.empty() &&
            std::filesystem::equivalent(found, tools + "/XCOPY.EXE", ec) && !ec;
  return bundled;
}

// The target's host path: as found, or, for a new file, looked up now.
bool target_host_path(const ResolvedCopy& copy, std::string& host) {
  if (copy.target_there) {
    host = copy.target_host;
    return !host.empty();
  }
  return dos_host_path(copy.target_entry, host);
}

// Writes the message after what the program wrote to its own output, as the
// separate streams of a command would have shown it.
ToolIO error_io() {
  std::fflush(stdout);
  return ToolIO{stdin, stdout, stderr};
}

}  // namespace

std::string shell_search_key() {
  std::string key;
  dos_get_current_dir(key);
  for (const char* name : {"KELDAR_PATH", "PATH", "COMSPEC", "KELDAR_DRIVES"}) {
    const char* value = std::getenv(name);
    key += '\n';
    if (value != nullptr) key += value;
  }
  return key;
}

int shell_copy_prepare(const ResolvedCopy& copy, std::string& target_host) {
  if (copy.source_host.empty() || copy.source_name.empty()) return -1;
  // A target that COPY and XCOPY would refuse, or that might be the source
  // itself, takes the long way with its own checks and messages.
  constexpr std::uint8_t REFUSED = ATTR_READONLY | ATTR_DIRECTORY | ATTR_SYSTEM | ATTR_HIDDEN;
  if (copy.target_there && (copy.target_attrib & REFUSED)) return -1;
  if (copy.target_there && same_file(upper(copy.source), copy.source_host,
                                     upper(copy.target_entry), copy.target_host))
    return -1;
  if (copy.xcopy) {
    // XCOPY names the target from the source by the directory's template,
    // and runs only when it is the bundled one.
    std::string dir = path_dir_part(copy.target);
    if (dir + apply_name_template("*.*", copy.source_name) != copy.target_entry) return -1;
    if (!xcopy_is_bundled()) return -1;
  }
  return target_host_path(copy, target_host) ? 0 : -1;
}

int shell_copy_report(const ResolvedCopy& copy, CopyStatus status, int err) {
  if (status == CopyStatus::ok) return 0;
  if (copy.xcopy) {
    // Nothing was written: XCOPY's own run finds out what is wrong (a source
    // gone, a directory to make again) and says it in its words. A copy that
    // was stopped is not tried again.
    if (status != CopyStatus::interrupted) return -1;
    return xcopy_failure_report(error_io(), status, err,
                                path_dir_part(copy.source) + copy.source_name,
                                path_name_part(copy.target_entry));
  }
  copy_failure_report(error_io(), status, err, path_dir_part(copy.source) + copy.source_name,
                      copy.target);
  return 1;
}

int shell_copy_resolved(const ResolvedCopy& copy) {
  std::string host;
  if (shell_copy_prepare(copy, host) != 0) return -1;
  int err = 0;
  CopyStatus status = dos_copy_file(copy.source_host, host, &err);
  return shell_copy_report(copy, status, err);
}
