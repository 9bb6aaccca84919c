// Reading the directories a scan is about to enter, on worker threads, while
// it is busy elsewhere: their names and their entries. Private to host/dos.
//
// A directory is read under a watch of its own, set before the read, so that
// what was read is handed over only when no name of it has changed since.
// The entries are handed over only when nothing else may have changed them
// either: no key was read and this program changed no tree meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos/host_fs.h"

// One entry as read_entry read it.
struct PreparedEntry {
  EntryInfo info;
  bool ok = false;
  int error = 0;
};
// The entries of one directory, their names one after another in one buffer
// and the entries in a vector sorted by name: a directory of any size takes a
// few allocations, which go back whole when it is done with.
struct PreparedEntries {
  struct Item {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
    PreparedEntry entry;
  };
  std::string text;
  std::vector<Item> items;

  std::string_view name(const Item& item) const { return {text.data() + item.at, item.size}; }
  // Adds an entry; sort() once all are added, before the first find().
  void add(std::string_view name, const PreparedEntry& entry);
  void sort();
  // The entry of `name`; null when there is none.
  const PreparedEntry* find(std::string_view name) const;
};

struct PreparedDir {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  int watch = -1;  // on the read-ahead's own notification queue
  DirNames names;
  std::size_t count = 0;
  std::shared_ptr<PreparedEntries> entries;
  std::uint64_t entry_epoch = 0;  // dir_index_entry_epoch when it was asked for
  std::uint64_t era = 0;          // see dir_prefetch_forget
};

// Asks for the directory `name` in the held directory `parent` (whose host
// path is `parent_host`) to be read ahead. Only a real directory is entered.
void dir_prefetch(std::shared_ptr<HeldDir> parent, const std::string& parent_host,
                  const std::string& name);

// The names of directory (dev, ino) at `host_dir` as read ahead, when it was and none of its
// names has changed since: to be called once the caller's own watch of the
// directory is set, so that every later change is the caller's to see.
std::unique_ptr<PreparedDir> dir_prefetch_take(const std::string& host_dir, std::uint64_t dev,
                                               std::uint64_t ino);

// Keeps the entries of a directory taken with dir_prefetch_take for the first
// walk of its index at `generation`.
void dir_prefetch_keep_entries(std::unique_ptr<PreparedDir> dir, std::uint64_t generation);

// The entries kept for the directory's index at `generation`, once; null when
// none are kept or they may be out of date.
std::shared_ptr<const PreparedEntries> dir_prefetch_entries(std::uint64_t dev, std::uint64_t ino,
                                                            std::uint64_t generation);

// Forgets everything read ahead (the indexes are forgotten).
void dir_prefetch_forget();

// How many directories read ahead were taken over (tests).
std::uint64_t dir_prefetch_taken();
