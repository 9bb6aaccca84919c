// The index of a host directory's names: one read of the directory serves every
// lookup until the directory changes. Private to host/dos.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct DirNames {
  // Case-folded name -> the host names of that folding, in byte order.
  std::unordered_map<std::string, std::vector<std::string>> by_fold;
};

// The names of the host directory as they are now; null when it is missing,
// not a directory or unreadable. Valid until the next call of dir_index_*.
const DirNames* dir_index_get(const std::string& host_dir);

// The names of `names` equal to `name` regardless of case; null when none.
const std::vector<std::string>* dir_names_find(const DirNames& names, std::string_view name);

// The host name for `name` in `host_dir`: the exact spelling when it exists,
// else the first name equal regardless of case in byte order; empty when none.
std::string dir_index_resolve(const std::string& host_dir, std::string_view name);

// Forgets every index.
void dir_index_clear();

// How many times a directory has been read to build an index (tests, bench).
std::uint64_t dir_index_reads();

// Whether indexes may follow their directories through change notifications
// (on by default, where the file system reports every change); off leaves only
// the check of the directory's times (tests, bench).
void dir_index_use_notifications(bool on);
// True when the directory's index is kept up to date by notifications.
bool dir_index_followed(const std::string& host_dir);
