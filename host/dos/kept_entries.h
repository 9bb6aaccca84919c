// The entries of real directories as the walks of their parents last read
// them, given again to the lookups that follow (a scan looks at each
// subdirectory several times on its way down). Private to host/dos; the
// program's thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/dos/dir_index.h"
#include "host/dos/host_fs.h"

// Keeps the entry `name` of the directory `parent` (followed by
// notifications), the real directory `id`, as just read. Its attributes are
// given again only while the directory itself is followed too, so that a
// change of its names (which moves its times) is seen.
// `read_at`: the clock (CLOCK_REALTIME, ns) just before the entry was read.
void kept_entry_store(const DirMark& parent, std::string_view name, const EntryInfo& info,
                      const EntryId& id, std::int64_t read_at);

// The entry kept for `name` in `parent`, while neither directory's names
// have changed since and no key was read nor tree changed by this program;
// `id`, when given, receives the directory it is. False when none stands.
bool kept_entry_find(const DirMark& parent, std::string_view name, EntryInfo& info,
                     EntryId* id = nullptr);

// What the entry kept for `name` in `parent` leads to, while the parent's
// names and the paths stand as they were (a directory keeps its identity
// while no name leading to it changes). False when none stands.
bool kept_entry_id(const DirMark& parent, std::string_view name, EntryId& id);

// Forgets every kept entry.
void kept_entries_clear();
