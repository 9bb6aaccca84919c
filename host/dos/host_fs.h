// Shared pieces of host/dos: the drive table, DOS names and entry attributes.
// Private to host/dos.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos/dir_index.h"
#include "host/dos/dos.h"

struct DriveEntry {
  bool mapped = false;
  std::string host;  // host directory of the drive's root: absolute, no trailing '/' but "/"
  std::string dir;   // current directory: "" for the root, else "WORK\SUB" (no outer '\')
  // The current directory cannot be read: the working directory lies on no
  // mapped drive, or DOS cannot name it. Relative paths on the drive then fail
  // rather than land somewhere the user did not mean.
  bool dir_unknown = false;
  std::string label;  // volume label, empty for none
};

struct DriveTable {
  DriveEntry drives[27];  // 1 = A: ... 26 = Z:
  int current = 3;
};

// The table, read from the environment on first use.
DriveTable& drive_table();

// The host directory of the running program, and the DOS tools directory,
// which also holds the data files: the first of the program's own directory,
// its subdirectory "dos" and, for an installed program, <prefix>/lib/keldar
// (the program being <prefix>/bin/keldar) that holds COMMAND.COM; the
// subdirectory "dos" when none does.
std::string program_host_dir();
std::string tools_host_dir();

// True when a host name can stand in a DOS path (no \ : * ? " < > | nor
// control characters, and no dot or blank at its end but "." and "..").
bool dos_name_fits(std::string_view name);

// A directory held open, so that its entries are read relative to it. Only
// handed out while the directory is known to be the one its path leads to.
struct HeldDir {
  int fd = -1;
  // What shows that the path still leads to it (see dir_index_marks_current).
  std::vector<DirMark> chain;
  std::uint64_t path_epoch = 0;
  DirMarksSeen seen;  // see held_dir_current (the program's thread only)
  ~HeldDir();
};
// True while the held directory is still the one its path leads to (after the
// queued notifications are applied).
bool held_dir_current(HeldDir& dir);

// The host directory of an absolute DOS directory path ("C:\\A\\B", a trailing
// backslash allowed) and its index: null `names` when it does not exist (the
// host path then spelled as dos_host_path spells it). False for an unmapped
// drive or a component that cannot stand in a DOS path.
// `held`, when given, receives the directory held open where one is kept;
// `error`, when given, the host error when the directory or one on the way to
// it could not be read (0 when it is merely not there).
// `self`, when given, receives the mark of the directory's index.
bool resolve_dos_dir(std::string_view full_dir, std::string& host_dir, const DirNames*& names,
                     std::shared_ptr<HeldDir>* held = nullptr, int* error = nullptr,
                     DirMark* self = nullptr);
// A directory found by resolve_dos_dir, opened (O_PATH, guarded) for looking
// at its entries: its held descriptor where one is kept, else one of its own,
// closed with it. fd is -1 (errno set) when it could not be opened.
struct LookDir {
  int fd = -1;
  bool owned = false;
  LookDir(const std::string& host_dir, const std::shared_ptr<HeldDir>& held);
  ~LookDir();
  LookDir(const LookDir&) = delete;
  LookDir& operator=(const LookDir&) = delete;
};
// Forgets every kept path translation.
void dos_translations_clear();
// How many directories have been translated afresh, not from a kept
// translation (tests).
std::uint64_t dos_translations_made();

// `dir` + "/" + `name`, without doubling the slash of the root.
std::string host_join(const std::string& dir, std::string_view name);
// The same into `out`, whose storage is reused (no allocation once it has held as long a path).
void host_join_into(std::string& out, const std::string& dir, std::string_view name);

// The directory-entry view of a host file: attribute byte, stamp, size.
struct EntryInfo {
  std::uint8_t attrib = 0;
  DosStamp stamp = {};
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;  // the host's last-write time
  bool dir_link = false;      // a link to a directory
  // A link, or a file of more than one name: it may change through a path
  // that leads elsewhere than its directory.
  bool shared = false;
};
// What an entry is on the host: its device and inode.
struct EntryId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
};

// A directory by identity, as the caches of directories key it.
struct DirKey {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  bool operator==(const DirKey&) const = default;
};
struct DirKeyHash {
  std::size_t operator()(const DirKey& k) const { return k.ino * 1000003u ^ k.dev; }
};

// The directory of a cache (a map by DirKey of records with a `last_use`
// tick) used least recently, other than `keep`; dirs.end() when none.
template <typename DirMap>
typename DirMap::iterator least_recent_dir(DirMap& dirs, const DirKey& keep) {
  auto oldest = dirs.end();
  for (auto it = dirs.begin(); it != dirs.end(); ++it)
    if (!(it->first == keep) &&
        (oldest == dirs.end() || it->second.last_use < oldest->second.last_use))
      oldest = it;
  return oldest;
}
// Reads the entry at `host_path` afresh; `name` decides the hidden bit. False
// with errno when the entry cannot be read (ENOENT: it does not exist). With `dir` (the directory
// holding the entry, `name` then a zero-terminated entry name), the entry is read relative to it.
// `id`, when given, receives what the entry leads to.
bool read_entry(const std::string& host_path, std::string_view name, EntryInfo& out,
                const HeldDir* dir = nullptr, EntryId* id = nullptr);
// How many entries read_entry has read (tests).
std::uint64_t dos_entries_read();

// A user.DOSATTRIB value: the text form "0x22" (as Wine and DOSBox write it,
// and Samba once did) or Samba's binary form, versions 1 to 5.
struct DosAttribValue {
  bool valid = false;        // it holds attributes
  bool text = false;         // the text form
  std::uint32_t attrib = 0;  // the DOS attribute bits
  std::size_t offset = 0;    // text: the last hex digit; binary: the attribute word
};
DosAttribValue dosattrib_parse(const char* data, std::size_t size);
// The read-only, hidden and system bits of a value; 0 when it cannot be read.
std::uint8_t dosattrib_bits(const char* data, std::size_t size);
// Clears the read-only bit in the value, keeping its form and every other bit.
// False when the value gives no read-only bit.
bool dosattrib_clear_readonly(std::string& value);
// Clears the read-only bit of the user.DOSATTRIB of the file at `path`, if it
// has one (Samba keeps read-only only there). The file must be writable.
void dosattrib_make_writable(const char* path);
