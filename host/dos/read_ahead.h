// Reading a walk's entries ahead on worker threads, so that the walk finds
// each entry's attributes read when it comes to give it. Private to host/dos.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos/dir_prefetch.h"
#include "host/dos/host_fs.h"

// The names of one walk in its order, one after another in one buffer (each
// ended by a zero byte, as a call relative to a directory wants it): a walk
// of any size allocates for its names twice at most, and its entries are read
// ahead from the same names, not from a copy.
struct WalkNames {
  struct Name {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
    unsigned char type = 0;  // as the directory names it (see DirName)
  };
  std::string text;
  std::vector<Name> names;

  std::size_t size() const { return names.size(); }
  bool empty() const { return names.empty(); }
  std::string_view name(std::size_t i) const { return {text.data() + names[i].at, names[i].size}; }
  const char* c_name(std::size_t i) const { return text.data() + names[i].at; }
  unsigned char type(std::size_t i) const { return names[i].type; }
  void clear() {
    text.clear();
    names.clear();
  }
  void add(std::string_view name, unsigned char type) {
    names.push_back(Name{static_cast<std::uint32_t>(text.size()),
                         static_cast<std::uint32_t>(name.size()), type});
    text.append(name).push_back('\0');
  }
};

// The entries of one walk, in the walk's order, each read at most once: by the
// worker ahead of the walk, or by the walk itself when the worker has not come
// to it yet.
struct ReadAhead {
  // Laid out small: a walk of a large directory holds one for each name.
  struct Entry {
    EntryInfo info;
    // 0 waiting, 1 being read by the worker, 2 read, 3 taken by the walk.
    std::atomic<std::uint8_t> state{0};
    bool ok = false;
    int error = 0;
  };
  std::shared_ptr<HeldDir> dir;  // the walk's directory, held open
  std::string host_dir;
  std::shared_ptr<const WalkNames> names;
  std::unique_ptr<Entry[]> entries;
  std::atomic<bool> stop{false};       // the walk has ended: the rest is not read
  std::atomic<std::size_t> cursor{0};  // the next entry a worker takes up
  int readers = 0;                     // workers on it (under the workers' lock)
};

// Starts reading `names` of the held directory ahead; null when no worker can
// take it (in a child made by fork, or no thread could be started). The
// entries `read`, when given, holds are taken as read already. Without
// `workers` no worker is asked for the others: the walk reads them itself.
std::shared_ptr<ReadAhead> read_ahead_start(std::shared_ptr<HeldDir> dir,
                                            const std::string& host_dir,
                                            std::shared_ptr<const WalkNames> names,
                                            const PreparedEntries* read = nullptr,
                                            bool workers = true);

// The entry at `index` as read_entry reads it (relative to the held
// directory): from the worker when it has read it, else read now. errno is set
// as read_entry sets it.
bool read_ahead_take(ReadAhead& ahead, std::size_t index, EntryInfo& out);

// True once the entry at `index` has been taken: a later look at it must
// read it afresh.
bool read_ahead_taken(const ReadAhead& ahead, std::size_t index);

// Ends the reading ahead (the walk is over or gives no more entries from it).
void read_ahead_stop(ReadAhead& ahead);
