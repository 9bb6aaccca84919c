// DOS paths to host paths and back, directory identity.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/dos/dir_index.h"
#include "host/dos/host_fs.h"
#include "host/dos/kept_entries.h"

namespace {

// A DOS directory translated to its host path, kept while nothing that decided
// it can have changed: every index that resolved one of its components is
// followed by notifications and has kept its generation (a rename or removal
// of a component shows there), each component is a real directory (no link
// leads elsewhere), and the path epoch has not moved (no mount table change,
// no change on the way to the drive root). A directory has one parent, so the
// path then still leads to the directory it led to. Where the way to the root
// is not watched, a stat of the directory confirms that it is the same one.
struct DirTranslation {
  std::string host;
  std::vector<DirMark> chain;  // the indexes of the root and every directory above
  DirMark self;                // the directory itself
  std::uint64_t path_epoch = 0;
  bool way_watched = false;     // the way to the drive root is watched
  std::weak_ptr<HeldDir> held;  // the directory held open, while it is among the latest
};

// No more than the indexes kept (see dir_index.cpp): a translation whose
// indexes were forgotten is made anew anyway.
constexpr std::size_t MAX_TRANSLATIONS = 128;

std::uint64_t translation_count = 0;

// The directories held open for the latest translations: few, so that
// descriptors stay plentiful. A search keeps its own directory while it runs.
constexpr std::size_t MAX_HELD = 16;
std::shared_ptr<HeldDir> held_ring[MAX_HELD];
std::size_t held_next = 0;

// Holds `fd`, a descriptor of the translation's directory (known to be that
// directory), where the way to the root is watched: the translation's marks
// alone then tell, later on, that the path still leads to it. Closed when it
// cannot be held.
std::shared_ptr<HeldDir> hold_opened(const DirTranslation& t, int fd) {
  if (!t.way_watched) {
    close(fd);
    return nullptr;
  }
  auto held = std::make_shared<HeldDir>();
  held->fd = fd;
  held->chain = t.chain;
  held->path_epoch = t.path_epoch;
  held_ring[held_next] = held;
  held_next = (held_next + 1) % MAX_HELD;
  return held;
}

// Opens the directory of a translation and holds it when it is the directory
// it names.
std::shared_ptr<HeldDir> hold(const DirTranslation& t) {
  if (!t.way_watched) return nullptr;
  int fd = open(t.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_dev) != t.self.dev ||
      static_cast<std::uint64_t>(st.st_ino) != t.self.ino) {
    close(fd);
    return nullptr;
  }
  return hold_opened(t, fd);
}

std::unordered_map<std::string, DirTranslation>& translations() {
  static std::unordered_map<std::string, DirTranslation> t;
  return t;
}

// The components of an absolute DOS path ("C:\A\B\" -> A, B); false when one
// cannot stand in a DOS path.
bool split_components(std::string_view full, std::vector<std::string_view>& parts) {
  parts.clear();
  std::size_t i = 3;
  while (i < full.size()) {
    std::size_t j = full.find('\\', i);
    if (j == std::string_view::npos) j = full.size();
    std::string_view part = full.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    // No file whose name DOS cannot hold is ever made or opened through a DOS path.
    if (!dos_name_fits(part)) return false;
    parts.push_back(part);
  }
  return true;
}

// The key of a directory: drive, and the components as given, "C:\A\B".
std::string dir_key(char drive, const std::vector<std::string_view>& parts, std::size_t count) {
  std::string key(1, drive);
  key += ":\\";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) key += '\\';
    key += parts[i];
  }
  return key;
}

// Translates component by component; components below a missing one keep
// their spelling unlooked. Keeps the translation when it can be checked later.
const DirNames* translate_dir(const std::string& key, const std::string& root,
                              const std::vector<std::string_view>& parts, std::size_t count,
                              std::string& host, std::shared_ptr<HeldDir>* held, int* error,
                              DirMark* self) {
  // The epoch first: should the watches on the way be lost while they are
  // set, the epoch has moved on and this translation is never used.
  std::uint64_t epoch = dir_index_path_epoch();
  DirTranslation t;
  t.way_watched = dir_index_watch_way_to(root);
  t.host = root;
  bool exists = true;
  bool checkable = true;
  // The way to the parent, as its kept translation has it while that is
  // valid: only the last component is looked up then.
  std::size_t from = 0;
  if (count > 1 && t.way_watched) {
    auto parent = translations().find(dir_key(key[0], parts, count - 1));
    if (parent != translations().end() && parent->second.way_watched &&
        parent->second.path_epoch == epoch &&
        dir_index_marks_current(parent->second.chain.data(), parent->second.chain.size(),
                                parent->second.path_epoch, &parent->second.self)) {
      t.chain = parent->second.chain;
      t.host = parent->second.host;
      from = count - 1;
    }
  }
  for (std::size_t i = from; i < count; ++i) {
    const DirName* found = nullptr;
    if (exists) {
      DirMark mark;
      int err = 0;
      const DirNames* names = dir_index_get(t.host, &mark, &err);
      if (err != 0) {
        // A directory on the way could not be read: what lies below is unknown.
        if (error) *error = err;
        host = host_join(t.host, parts[i]);
        for (std::size_t k = i + 1; k < count; ++k) host = host_join(host, parts[k]);
        return nullptr;
      }
      found = names ? dir_names_resolve(*names, parts[i]) : nullptr;
      checkable = checkable && mark.followed && found && found->type == DT_DIR;
      t.chain.push_back(mark);
    }
    if (found) {
      t.host = host_join(t.host, found->name);
    } else {
      exists = false;
      t.host = host_join(t.host, parts[i]);
    }
  }
  ++translation_count;
  int opened = -1;
  const DirNames* names = exists ? dir_index_get(t.host, &t.self, error, &opened) : nullptr;
  if (self) *self = t.self;
  host = t.host;
  if (names && checkable && count > 0) {
    auto& all = translations();
    if (all.size() >= MAX_TRANSLATIONS) all.clear();
    t.path_epoch = epoch;
    // The descriptor the index reached it by is held rather than opened
    // again, also when no holder is asked for yet: the walk of the directory
    // usually follows.
    std::shared_ptr<HeldDir> now;
    if (opened >= 0) {
      now = hold_opened(t, opened);
      opened = -1;
    } else if (held) {
      now = hold(t);
    }
    if (held) *held = now;
    t.held = now;
    all[key] = std::move(t);
  }
  if (opened >= 0) close(opened);
  return names;
}

// The held directory of a translation that is known to be valid, held anew
// when it has dropped out of the latest.
std::shared_ptr<HeldDir> held_for(DirTranslation& t) {
  std::shared_ptr<HeldDir> held = t.held.lock();
  if (!held) {
    held = hold(t);
    t.held = held;
  }
  return held;
}

// The host directory of the first `count` components and its index (null when
// it does not exist); `self`, when given, receives the index's mark (the
// directory's identity) when there is one.
const DirNames* resolve_components(char drive, const std::vector<std::string_view>& parts,
                                   std::size_t count, std::string& host,
                                   std::shared_ptr<HeldDir>* held = nullptr, int* error = nullptr,
                                   DirMark* self = nullptr) {
  if (error) *error = 0;
  const std::string& root = drive_table().drives[drive - 'A' + 1].host;
  if (count == 0) {
    host = root;
    return dir_index_get(host, self, error);
  }
  std::string key = dir_key(drive, parts, count);
  auto& all = translations();
  auto it = all.find(key);
  if (it != all.end()) {
    DirTranslation& t = it->second;
    if (dir_index_marks_current(t.chain.data(), t.chain.size(), t.path_epoch, &t.self)) {
      // The path leads to the directory it led to: so does its held descriptor.
      if (t.way_watched) {
        if (const DirNames* names = dir_index_followed_names(t.self)) {
          host = t.host;
          if (self) *self = t.self;
          if (held) *held = held_for(t);
          return names;
        }
      }
      DirMark now;
      int err = 0;
      const DirNames* names = dir_index_get(t.host, &now, &err);
      if (names && now.dev == t.self.dev && now.ino == t.self.ino) {
        host = t.host;
        if (self) *self = now;
        if (held) *held = held_for(t);
        return names;
      }
    }
    all.erase(it);
  }
  return translate_dir(key, root, parts, count, host, held, error, self);
}

// The last directories resolve_dos_dir found, for the lookups of one name
// after another in the directories of a pair while walks are open: given
// again while the indexes stand as they stood then.
struct ResolvedDir {
  std::string full_dir;
  std::string host;
  const DirNames* names = nullptr;
  std::shared_ptr<HeldDir> held;
  DirMark self;
  DirIndexStamp stamp;
};
constexpr std::size_t KEPT_RESOLVED = 4;
ResolvedDir last_resolved[KEPT_RESOLVED];
std::size_t next_resolved = 0;

}  // namespace

bool resolve_dos_dir(std::string_view full_dir, std::string& host_dir, const DirNames*& names,
                     std::shared_ptr<HeldDir>* held, int* error, DirMark* self) {
  names = nullptr;
  if (held) held->reset();
  if (error) *error = 0;
  if (full_dir.size() < 3 || !dos_drive_mapped(full_dir[0] - 'A' + 1)) return false;
  DirIndexStamp now = dir_index_stamp();
  if (now.valid)
    for (const ResolvedDir& last : last_resolved)
      if (last.names && last.stamp == now && last.full_dir == full_dir) {
        host_dir = last.host;
        names = last.names;
        if (held) *held = last.held;
        if (self) *self = last.self;
        return true;
      }
  std::vector<std::string_view> parts;
  if (!split_components(full_dir, parts)) return false;
  std::shared_ptr<HeldDir> held_now;
  DirMark self_now;
  int err = 0;
  names =
      resolve_components(full_dir[0], parts, parts.size(), host_dir, &held_now, &err, &self_now);
  if (held) *held = held_now;
  if (self) *self = self_now;
  if (error) *error = err;
  // Kept where the directory is held, which shows that a later resolution
  // would rely on the indexes alone (no look at the directory of its own).
  now = dir_index_stamp();
  if (names && now.valid && held_now) {
    ResolvedDir& last = last_resolved[next_resolved++ % KEPT_RESOLVED];
    last.full_dir.assign(full_dir);
    last.host = host_dir;
    last.names = names;
    last.held = std::move(held_now);
    last.self = self_now;
    last.stamp = now;
  }
  return true;
}

bool dos_host_path(std::string_view dos_path, std::string& host_out) {
  std::string full;
  if (!dos_full_path(dos_path, full) || !dos_drive_mapped(full[0] - 'A' + 1)) return false;
  std::vector<std::string_view> parts;
  if (!split_components(full, parts)) return false;
  if (parts.empty()) {
    host_out = drive_table().drives[full[0] - 'A' + 1].host;
    return true;
  }
  std::string host;
  const DirNames* names = resolve_components(full[0], parts, parts.size() - 1, host);
  const DirName* found = names ? dir_names_resolve(*names, parts.back()) : nullptr;
  host_out = host_join(host, found ? std::string_view(found->name) : parts.back());
  return true;
}

bool held_dir_current(HeldDir& dir) {
  return dir_index_marks_current(dir.chain.data(), dir.chain.size(), dir.path_epoch, nullptr, true,
                                 &dir.seen);
}

void dos_translations_clear() {
  for (ResolvedDir& last : last_resolved) last = ResolvedDir{};
  translations().clear();
  for (auto& h : held_ring) h.reset();
}

std::uint64_t dos_translations_made() {
  return translation_count;
}

bool dos_host_path_exists(std::string_view host_path) {
  if (host_path.empty()) return false;
  struct stat st {};
  return stat(std::string(host_path).c_str(), &st) == 0 &&
         (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

bool dos_from_host_path(std::string_view host_path, std::string& dos_out) {
  std::string path(host_path);
  if (path.empty()) return false;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    path = host_join(cwd, path);
  }
  char resolved[PATH_MAX];
  const DriveTable& t = drive_table();
  // The path as given first; the path with its links resolved only when no
  // drive holds the former.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) {
      if (!realpath(path.c_str(), resolved) || path == resolved) break;
      path = resolved;
    }
    const std::string& c = path;
    // Lexical clean-up: doubled slashes, ".", "..".
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= c.size()) {
      std::size_t j = c.find('/', i);
      if (j == std::string::npos) j = c.size();
      std::string part = c.substr(i, j - i);
      i = j + 1;
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
    }
    std::string clean;
    for (const std::string& p : parts) clean += "/" + p;
    if (clean.empty()) clean = std::string(1, '/');
    int best = 0;
    for (int d = 1; d <= 26; ++d) {
      const DriveEntry& e = t.drives[d];
      if (!e.mapped) continue;
      bool held = e.host == "/" || clean == e.host ||
                  (clean.compare(0, e.host.size(), e.host) == 0 && clean[e.host.size()] == '/');
      if (held && (!best || e.host.size() > t.drives[best].host.size())) best = d;
    }
    if (!best) continue;
    std::string rest = clean.substr(t.drives[best].host == "/" ? 0 : t.drives[best].host.size());
    std::string out(1, static_cast<char>('A' + best - 1));
    out += ":";
    bool fits = true;
    std::size_t k = 1;
    while (k < rest.size()) {
      std::size_t j = rest.find('/', k);
      if (j == std::string::npos) j = rest.size();
      std::string_view part(rest.data() + k, j - k);
      if (!dos_name_fits(part)) fits = false;
      out += '\\';
      out += part;
      k = j + 1;
    }
    if (out.size() == 2) out += '\\';
    if (!fits || out.size() > DOS_MAX_PATH) continue;
    dos_out = out;
    return true;
  }
  return false;
}

namespace {

using DirIdentity = DosDirId;

// The identity of the directory a DOS path names: its host name from its
// parent's index, kept current as every lookup's is, and a look at it (its
// own names are not read for it). A root, or a directory that cannot be
// found so, is told by its own index; one whose names cannot be read is
// looked at by its path.
bool dir_identity(std::string_view dos_path, DirIdentity& id) {
  std::string full;
  if (!dos_full_path(dos_path, full) || !dos_drive_mapped(full[0] - 'A' + 1)) return false;
  std::vector<std::string_view> parts;
  if (!split_components(full, parts)) return false;
  std::string host;
  DirMark self;
  int error = 0;
  if (!parts.empty()) {
    DirMark above_mark;
    const DirNames* above =
        resolve_components(full[0], parts, parts.size() - 1, host, nullptr, nullptr, &above_mark);
    const DirName* found = above ? dir_names_resolve(*above, parts.back()) : nullptr;
    // As the walk of the directory above found it, while no name there changed.
    EntryId kept;
    if (found && found->type == DT_DIR && kept_entry_id(above_mark, found->name, kept)) {
      id = DirIdentity{kept.dev, kept.ino};
      return true;
    }
    if (found && dir_index_identity(host_join(host, found->name), id.dev, id.ino)) return true;
  }
  if (resolve_components(full[0], parts, parts.size(), host, nullptr, &error, &self)) {
    id = DirIdentity{self.dev, self.ino};
    return true;
  }
  struct stat st {};
  if (error == 0 || !dos_host_path(dos_path, host) || stat(host.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode))
    return false;
  id = DirIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

}  // namespace

bool dos_directory_id(std::string_view dir, DosDirId& id) {
  return dir_identity(dir, id);
}

bool dos_same_directory(std::string_view a, std::string_view b) {
  DirIdentity ia, ib;
  return dir_identity(a, ia) && dir_identity(b, ib) && ia == ib;
}

bool dos_dir_on_own_path(std::string_view dir) {
  std::string full;
  DirIdentity self;
  if (!dos_full_path(dir, full) || !dir_identity(full, self)) return false;
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  // Compare with every directory above it, up to the drive's root.
  while (full.size() > 3) {
    std::size_t slash = full.rfind('\\');
    full.erase(slash < 3 ? 3 : slash);
    DirIdentity above;
    if (dir_identity(full, above) && above == self) return true;
  }
  return false;
}
