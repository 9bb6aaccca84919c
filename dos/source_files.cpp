// What COPY and XCOPY copy from, and where.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dos/tools.h"
#include "host/dos/dos.h"

// Resolves DOS paths to full and host paths and lists the files a source argument names. The
// argument is tried as one file first, then as a directory searched with "*.*", and otherwise as a
// pattern. An argument that cannot be resolved and one that matches nothing both give an empty
// list.
bool resolve_path(std::string_view dos_path, std::string& full, std::string& host) {
  return dos_full_path(dos_path, full) && dos_host_path(full, host);
}

bool is_directory(std::string_view dos_path) {
  std::uint8_t attrib = 0;
  std::string full;
  if (!dos_full_path(dos_path, full)) return false;
  // The root of a drive has no entry of its own.
  if (full.size() <= 3 && full.size() >= 2 && full[1] == ':')
    return dos_drive_mapped(std::toupper(full[0]) - 'A' + 1);
  return dos_get_attrib(full, attrib) && (attrib & ATTR_DIRECTORY);
}

bool same_file(const std::string& full_a, const std::string& host_a, const std::string& full_b,
               const std::string& host_b) {
  // Equal names settle it without asking the file system; otherwise it is asked, so two links to
  // one file also match. An error there counts as different files.
  if (upper(full_a) == upper(full_b) || host_a == host_b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(host_a, host_b, ec) && !ec;
}

std::vector<SourceFile> find_source_files(std::string_view given, bool& given_was_dir) {
  std::vector<SourceFile> found;
  given_was_dir = false;
  std::string full;
  if (given.empty() || !dos_full_path(given, full)) return found;
  std::string pattern = full;
  std::string shown_dir = path_dir_part(given);
  FindRecord rec;
  bool wild = dos_has_wildcards(given);
  if (!wild && dos_find_first(full, 0, rec) == 0) {
    // One file (no directory passes mask 0): no second search for it.
    SourceFile f;
    f.name = rec.name;
    f.dos_path = path_dir_part(full) + f.name;
    f.shown = shown_dir + f.name;
    if (dos_find_host_path(rec, f.host_path) || dos_host_path(f.dos_path, f.host_path))
      found.push_back(std::move(f));
    return found;
  }
  if (!wild && is_directory(full)) {
    given_was_dir = true;
    if (pattern.back() != '\\') pattern.push_back('\\');
    pattern += "*.*";
    shown_dir = std::string(given);
    // A bare drive stays as it is: "A:" gives "A:X.TXT", while an added backslash would show the
    // root instead of the drive's current directory.
    if (shown_dir.back() != '\\' && shown_dir.back() != ':') shown_dir.push_back('\\');
  }
  std::string dir = path_dir_part(pattern);
  // Mask 0: normal and read-only files only.
  for (int r = dos_find_first(pattern, 0, rec); r == 0; r = dos_find_next(rec)) {
    SourceFile f;
    f.name = rec.name;
    f.dos_path = dir + f.name;
    f.shown = shown_dir + f.name;
    // A file for which neither call gives a host path is left out without a message.
    if (!dos_find_host_path(rec, f.host_path) && !dos_host_path(f.dos_path, f.host_path)) continue;
    found.push_back(std::move(f));
  }
  return found;
}
