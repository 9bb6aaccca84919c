// The index of a host directory's names: one read of the directory serves every
// lookup until the directory changes. Private to host/dos.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct DirNames {
  std::vector<std::string> names;  // every name but "." and "..", byte order
  // Case-folded name -> indices into `names`, ascending (so in byte order).
  std::unordered_map<std::string, std::vector<std::uint32_t>> by_fold;
};

// The names of the host directory as they are now; null when it cannot be read.
// The snapshot stays valid while held, even after the index is rebuilt.
std::shared_ptr<const DirNames> dir_index_get(const std::string& host_dir);

// The names of `names` equal to `name` regardless of case; null when none.
const std::vector<std::uint32_t>* dir_names_find(const DirNames& names, std::string_view name);

// The host name for `name` in `host_dir`: the exact spelling when it exists,
// else the first name equal regardless of case in byte order; empty when none.
std::string dir_index_resolve(const std::string& host_dir, std::string_view name);

// Forgets every index.
void dir_index_clear();

// How many times a directory has been read to build an index (tests, bench).
std::uint64_t dir_index_reads();
