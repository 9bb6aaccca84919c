// Directory name index. A lookup costs one stat of the directory and one hash
// probe, whatever the directory's size. The index is trusted only while the
// directory's identity and change times are what they were when it was read,
// and only if it was read clearly after the last change: a change made within
// the timestamp granularity of the read could leave the times unchanged.
#include "host/dos/dir_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "host/dos/host_fs.h"

namespace {

// Kernel timestamps come from a coarse clock that lags the real clock by up to
// a scheduler tick; 20 ms covers every common tick. File systems that store
// whole seconds (or two-second steps) need a wider margin.
constexpr std::int64_t FINE_MARGIN_NS = 20'000'000;
constexpr std::int64_t COARSE_MARGIN_NS = 2'000'000'000;

constexpr std::size_t MAX_DIRS = 256;
constexpr std::size_t MAX_NAMES = 2'000'000;

std::int64_t ns_of(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct DirIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t mtime = 0;
  std::int64_t ctime = 0;
  bool operator==(const DirIdentity&) const = default;
};

DirIdentity identity_of(const struct stat& st) {
  return {st.st_dev, st.st_ino, ns_of(st.st_mtim), ns_of(st.st_ctim)};
}

struct CachedDir {
  DirIdentity id;
  bool trusted = false;  // read clearly after the directory's last change
  std::uint64_t last_use = 0;
  std::shared_ptr<const DirNames> names;
};

struct IndexCache {
  std::unordered_map<std::string, CachedDir> dirs;
  std::size_t total_names = 0;
  std::uint64_t tick = 0;
  std::uint64_t reads = 0;
};

IndexCache& cache() {
  static IndexCache c;
  return c;
}

std::int64_t now_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return ns_of(t);
}

std::shared_ptr<DirNames> read_names(const std::string& host_dir) {
  DIR* d = opendir(host_dir.c_str());
  if (!d) return nullptr;
  auto result = std::make_shared<DirNames>();
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    result->names.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(result->names.begin(), result->names.end());
  result->by_fold.reserve(result->names.size());
  for (std::uint32_t i = 0; i < result->names.size(); ++i)
    result->by_fold[dos_fold(result->names[i])].push_back(i);
  return result;
}

void evict_to_fit(IndexCache& c) {
  while (!c.dirs.empty() && (c.dirs.size() > MAX_DIRS || c.total_names > MAX_NAMES)) {
    auto oldest = c.dirs.begin();
    for (auto it = c.dirs.begin(); it != c.dirs.end(); ++it)
      if (it->second.last_use < oldest->second.last_use) oldest = it;
    c.total_names -= oldest->second.names->names.size();
    c.dirs.erase(oldest);
  }
}

}  // namespace

std::shared_ptr<const DirNames> dir_index_get(const std::string& host_dir) {
  IndexCache& c = cache();
  struct stat st {};
  if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    auto it = c.dirs.find(host_dir);
    if (it != c.dirs.end()) {
      c.total_names -= it->second.names->names.size();
      c.dirs.erase(it);
    }
    return nullptr;
  }
  DirIdentity id = identity_of(st);
  auto it = c.dirs.find(host_dir);
  if (it != c.dirs.end() && it->second.trusted && it->second.id == id) {
    it->second.last_use = ++c.tick;
    return it->second.names;
  }

  // The times are taken before the names are read: a change during the read
  // then shows as a changed time at the next lookup.
  std::int64_t started = now_ns();
  std::shared_ptr<DirNames> names = read_names(host_dir);
  ++c.reads;
  if (!names) return nullptr;
  bool coarse = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
  std::int64_t margin = coarse ? COARSE_MARGIN_NS : FINE_MARGIN_NS;
  std::int64_t last_change = std::max(id.mtime, id.ctime);

  if (it != c.dirs.end()) {
    c.total_names -= it->second.names->names.size();
  } else {
    it = c.dirs.emplace(host_dir, CachedDir{}).first;
  }
  it->second.id = id;
  it->second.trusted = last_change + margin < started;
  it->second.last_use = ++c.tick;
  it->second.names = names;
  c.total_names += names->names.size();
  evict_to_fit(c);
  return names;
}

const std::vector<std::uint32_t>* dir_names_find(const DirNames& names, std::string_view name) {
  auto it = names.by_fold.find(dos_fold(name));
  return it == names.by_fold.end() ? nullptr : &it->second;
}

std::string dir_index_resolve(const std::string& host_dir, std::string_view name) {
  std::shared_ptr<const DirNames> names = dir_index_get(host_dir);
  if (!names) return {};
  const std::vector<std::uint32_t>* found = dir_names_find(*names, name);
  if (!found) return {};
  for (std::uint32_t i : *found)
    if (names->names[i] == name) return names->names[i];
  return names->names[found->front()];
}

void dir_index_clear() {
  IndexCache& c = cache();
  c.dirs.clear();
  c.total_names = 0;
}

std::uint64_t dir_index_reads() {
  return cache().reads;
}
