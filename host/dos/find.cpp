// Directory search: find first, find next, close.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>

#include "host/dos/change_journal.h"
#include "host/dos/dir_index.h"
#include "host/dos/dir_prefetch.h"
#include "host/dos/host_fs.h"
#include "host/dos/kept_entries.h"
#include "host/dos/leftovers.h"
#include "host/dos/read_ahead.h"
#include "host/dos/tree_guard.h"

struct FindState {
  std::string full_dir;  // the DOS directory searched
  std::string host_dir;
  std::uint8_t mask = 0;
  bool root = false;
  bool only_dirs = false;         // only directories are given
  bool names_only = false;        // names are given without reading their entries
  bool fresh = false;             // entries are read from the file system, never kept ones
  std::shared_ptr<HeldDir> held;  // the directory held open, if one is kept
  bool held_checked = false;      // just found to be current (no check for the next read)
  bool changes_taken = false;     // the next read follows another walk's check (see dos_find_next)
  // Without a held directory, below a tree root: the directory opened without
  // links on first need, so that its entries are not read through one.
  bool below_root = false;
  std::shared_ptr<HeldDir> guarded;
  bool in_tree = false;           // one of the run's trees: leftover temporaries are removed
  std::string label;              // the volume label entry still to give, if any
  std::vector<std::string> dots;  // "." and ".." still to give
  // The matching names in byte order, shared with the reading ahead of their
  // entries; storage of a search used again when no reading ahead holds it.
  std::shared_ptr<WalkNames> matches = std::make_shared<WalkNames>();
  std::string entry_path;  // the host path of the entry being read
  std::size_t next = 0;
  bool walk = false;  // a wildcard search: counted among the open walks
  // The entries read ahead, while the directory's names stay as they were
  // when the reading began (its index's generation then).
  std::shared_ptr<ReadAhead> ahead;
  // The entry of the one match among a look-ahead's (see dos_look_ahead)
  // rather than the walk's own: SIZE_MAX for a walk's.
  std::size_t ahead_at = SIZE_MAX;
  DirMark self;
  std::uint64_t ahead_generation = 0;
  // The change journal's count when the search began: while the journal has
  // followed the directory since before then, an entry no change came for
  // stands whatever else changes.
  std::uint64_t journal_serial = 0;
  ~FindState() {
    end_walk();
    stop_ahead();
  }
  void stop_ahead() {
    if (ahead && ahead_at == SIZE_MAX) read_ahead_stop(*ahead);
    ahead.reset();
    ahead_at = SIZE_MAX;
  }
  void end_walk() {
    if (walk) dir_index_walk_closed();
    walk = false;
  }
};

namespace {

// The directory of the last dos_look_ahead, its entries being read ahead.
struct LookAhead {
  std::shared_ptr<ReadAhead> ahead;
  DirMark self;
  std::uint64_t generation = 0;
  std::uint64_t step = 0;                                      // the step it began in
  std::unordered_map<std::string_view, std::size_t> position;  // host name -> entry
};

LookAhead& look_ahead() {
  static LookAhead kept;
  return kept;
}

// The look-ahead's entry for the host name `name` of the directory `self`
// leads to, as long as what was read there may still stand; SIZE_MAX when
// there is none.
std::size_t looked_ahead(const DirMark& self, const HeldDir* held, std::string_view name) {
  LookAhead& la = look_ahead();
  if (!la.ahead || !held || self.dev != la.self.dev || self.ino != la.self.ino) return SIZE_MAX;
  if (dir_index_step() != la.step || dir_index_generation(self) != la.generation) {
    dos_look_ahead_end();
    return SIZE_MAX;
  }
  auto it = la.position.find(name);
  if (it == la.position.end() || read_ahead_taken(*la.ahead, it->second)) return SIZE_MAX;
  return it->second;
}

constexpr const char* CANNOT_STAND = "name cannot stand in a DOS path";
constexpr const char* ONLY_CASE = "name differs only in case from another name";
constexpr const char* DIRECTORY_LINK = "link to a directory";
constexpr const char* TOO_LONG = "path too long for DOS";

// Fewer entries are read by the walk itself.
constexpr std::size_t READ_AHEAD_FROM = 8;
// The directories of a walk read ahead for a scan, with their namesakes: the
// next two, so that the workers keep ahead of the scan.
constexpr std::size_t NEXT_DIRS_AHEAD = 2;
// The first directories of a directory with fewer names are read by the scan
// itself: it comes to them before a worker would have read them.
constexpr std::size_t FIRST_DIRS_AHEAD_FROM = 64;

void set_error(FindRecord& rec, int err) {
  rec.error = err;
  rec.error_text = std::strerror(err);
}

bool passes_mask(std::uint8_t attrib, std::uint8_t mask) {
  constexpr std::uint8_t filtering = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;
  return (attrib & filtering & ~mask) == 0;
}

// The directory's own word on an entry: certainly not a directory (nor a link
// that might lead to one).
bool surely_no_directory(unsigned char type) {
  return type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN;
}

void fill(FindRecord& rec, std::string_view name, const EntryInfo& info) {
  rec.attrib = info.attrib;
  rec.wr_time = info.stamp.time;
  rec.wr_date = info.stamp.date;
  rec.size = info.size;
  rec.mtime_ns = info.mtime_ns;
  rec.shared = info.shared;
  std::size_t n = std::min(name.size(), sizeof rec.name - 1);
  std::memcpy(rec.name, name.data(), n);
  rec.name[n] = '\0';
}

bool wanted(const FindState& s, const EntryInfo& info) {
  return passes_mask(info.attrib, s.mask) && (!s.only_dirs || (info.attrib & ATTR_DIRECTORY));
}

// The directory the entries are read relative to: the held one, else below a
// tree root one opened following no link; null where entries are read by
// their paths. False (errno set) when the directory cannot be reached so.
bool entry_dir(FindState& s, const HeldDir*& dir) {
  dir = nullptr;
  if (s.held) {
    dir = s.held.get();
    return true;
  }
  if (!s.below_root) return true;
  if (!s.guarded) {
    int fd = open_dir_guarded(s.host_dir, O_PATH);
    if (fd < 0) return false;
    s.guarded = std::make_shared<HeldDir>();
    s.guarded->fd = fd;
  }
  dir = s.guarded.get();
  return true;
}

// "." and ".." as last read, for the next walks of the same directory: each
// walk gives them, and a scan walks a directory several times. Given again
// while the directory's names stay as they were (a change to them moves its
// times too) and no key was read nor tree changed by this program since.
struct DotEntry {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint64_t generation = 0;
  std::uint64_t entry_epoch = 0;
  bool parent = false;
  EntryInfo info;
};
constexpr std::size_t KEPT_DOTS = 8;
DotEntry kept_dots[KEPT_DOTS];
std::size_t next_dot = 0;

// "." as the walk of the directory's parent read its entry there, ".." as
// the walk of the parent's parent did, while they stand (see kept_entry_find).
// Not for a directory whose name gives it its hidden bit.
bool kept_dot(const FindState& s, bool parent, EntryInfo& info) {
  if (s.fresh || !s.held) return false;
  const std::vector<DirMark>& chain = s.held->chain;
  std::size_t up = parent ? 2 : 1;
  if (chain.size() < up) return false;
  std::string_view path = s.host_dir;
  if (parent) path = path.substr(0, path.rfind('/'));
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return false;
  std::string_view name = path.substr(slash + 1);
  const DirMark& self = parent ? chain.back() : s.self;
  EntryId id;
  if (name.empty() || name[0] == '.' || !kept_entry_find(chain[chain.size() - up], name, info, &id))
    return false;
  return id.dev == self.dev && id.ino == self.ino;
}

bool read_dot(const FindState& s, const std::string& host, const std::string& dot,
              EntryInfo& info) {
  bool parent = dot == "..";
  if (kept_dot(s, parent, info)) return true;
  // The directory's own index, or its parent's (the last of the held chain).
  const DirMark* mark = nullptr;
  if (s.held && !parent) mark = &s.self;
  if (s.held && parent && !s.held->chain.empty()) mark = &s.held->chain.back();
  std::uint64_t generation = mark ? dir_index_generation(*mark) : 0;
  std::uint64_t epoch = dir_index_entry_epoch();
  if (generation != 0)
    for (const DotEntry& d : kept_dots)
      if (d.generation == generation && d.dev == mark->dev && d.ino == mark->ino &&
          d.parent == parent && d.entry_epoch == epoch) {
        info = d.info;
        return true;
      }
  if (!read_entry(host, dot, info)) return false;
  if (generation != 0)
    kept_dots[next_dot++ % KEPT_DOTS] =
        DotEntry{mark->dev, mark->ino, generation, epoch, parent, info};
  return true;
}

// Set when the last entry given took the kernel's account of the changes
// (its held directory was checked), and nothing was searched since: a walk
// in step with it may give its next entry as of that moment.
bool last_entry_took_changes = false;

// True while the held directory is the one its path leads to. Following
// another walk's check (see dos_find_next), the changes it took are relied on:
// the marks are compared with them, and the kernel is not asked again.
bool held_current(HeldDir& held, bool follow) {
  if (!follow) return held_dir_current(held);
  return dir_index_marks_current(held.chain.data(), held.chain.size(), held.path_epoch, nullptr,
                                 false, &held.seen);
}

// Gives the next entry of the search into rec; false at the end.
bool advance(FindRecord& rec) {
  FindState& s = *rec.state;
  EntryInfo info;
  if (!s.label.empty()) {
    std::string label = std::move(s.label);
    s.label.clear();
    if (!s.only_dirs && read_entry(s.host_dir, "", info)) {
      info.attrib = ATTR_VOLUME;
      info.size = 0;
      fill(rec, label, info);
      return true;
    }
  }
  while (!s.dots.empty()) {
    std::string dot = s.dots.front();
    s.dots.erase(s.dots.begin());
    std::string host = s.host_dir;
    if (dot == "..") {
      std::size_t slash = host.rfind('/');
      host.erase(slash == 0 ? 1 : slash);
    }
    if (read_dot(s, host, dot, info) && wanted(s, info)) {
      fill(rec, dot, info);
      return true;
    }
  }
  const WalkNames& matches = *s.matches;
  std::string& path = s.entry_path;
  while (s.next < matches.size()) {
    std::size_t index = s.next++;
    std::string_view name = matches.name(index);
    unsigned char type = matches.type(index);
    if (s.names_only) {
      fill(rec, name, EntryInfo{});
      return true;
    }
    if (s.only_dirs && surely_no_directory(type)) continue;
    // Entries are read when they are given, or read ahead while the
    // directory's names stay as they were: one removed meanwhile is skipped.
    host_join_into(path, s.host_dir, name);
    // The held directory is checked before each read as a lookup would be;
    // once its path may lead elsewhere, entries are read by their paths.
    bool follow = s.changes_taken && last_entry_took_changes;
    last_entry_took_changes = false;
    if (s.held && !s.held_checked) {
      if (held_current(*s.held, follow))
        last_entry_took_changes = true;
      else
        s.held.reset();
    }
    s.held_checked = false;
    const HeldDir* dir = nullptr;
    if (!entry_dir(s, dir)) {
      if (errno != ENOENT) set_error(rec, errno);
      return false;
    }
    // Of an entry of unknown kind, a directory search needs only its kind
    // first: a plain file is passed over without its attributes.
    struct stat st {};
    int at = dir ? dir->fd : AT_FDCWD;
    const char* where = dir ? name.data() : path.c_str();
    if (s.only_dirs && type == DT_UNKNOWN &&
        (fstatat(at, where, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
         (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))))
      continue;
    // A real directory's entry as this directory's last walk read it, while
    // nothing may have changed it; never for a look at the file system now.
    bool keep = !s.fresh && s.held && dir == s.held.get() && type == DT_DIR;
    EntryId id;
    std::int64_t read_at = 0;
    bool ok;
    bool names_same = false;
    if (keep && kept_entry_find(s.self, name, info)) {
      ok = true;
      keep = false;
      if (s.ahead_at != SIZE_MAX) s.stop_ahead();
    } else if (s.ahead && s.ahead_at != SIZE_MAX) {
      // Found among a look-ahead's entries when the lookup began.
      ok = read_ahead_take(*s.ahead, s.ahead_at, info);
      s.stop_ahead();
    } else if (s.ahead && dir == s.ahead->dir.get() &&
               ((names_same = dir_index_generation(s.self) == s.ahead_generation) ||
                change_journal_unchanged(s.self.dev, s.self.ino, s.journal_serial, name))) {
      ok = read_ahead_take(*s.ahead, s.next - 1, info);
      // Other names changed, not this one; but a link or a file of more than
      // one name may have changed through another directory.
      if (ok && !names_same && info.shared) ok = read_entry(path, name, info, dir, nullptr);
    } else {
      // A name of the directory changed meanwhile: what was read ahead may
      // not be what is there now.
      s.stop_ahead();
      if (keep) read_at = dir_index_now_ns();
      ok = read_entry(path, name, info, dir, keep ? &id : nullptr);
    }
    if (keep && ok && id.ino != 0 && (info.attrib & ATTR_DIRECTORY) && !info.dir_link)
      kept_entry_store(s.self, name, info, id, read_at);
    if (!ok) {
      // Removed meanwhile: passed over. Anything else: the directory cannot
      // be read as a whole, and the caller must learn it.
      if (errno == ENOENT) continue;
      set_error(rec, errno);
      return false;
    }
    // Became a link to a directory since the search began: never given.
    if (info.dir_link) continue;
    if (wanted(s, info)) {
      fill(rec, name, info);
      return true;
    }
  }
  return false;
}

// What the walks of a directory chose from its names: the names a pattern
// matches that a walk gives, and those it leaves out. The same while the
// directory's names stay as they are (its index's generation, which moves
// with every change to them, temporaries removed included), so that the
// walks of a directory pair (its look, the pairing walks, the descent) go
// through its names once. Only for directories notifications follow.
struct WalkChoice {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint64_t generation = 0;
  std::string pattern;
  std::size_t longest = 0;
  bool in_tree = false;
  std::shared_ptr<WalkNames> matches;
  std::vector<LeftOutName> left_out;
};
// Both sides of a pair, and a pair more.
constexpr std::size_t KEPT_CHOICES = 4;
WalkChoice kept_choices[KEPT_CHOICES];
std::size_t next_choice = 0;

const WalkChoice* chosen_before(const DirMark& self, std::uint64_t generation,
                                std::string_view pattern, std::size_t longest, bool in_tree) {
  for (const WalkChoice& c : kept_choices)
    if (c.matches && c.generation == generation && c.dev == self.dev && c.ino == self.ino &&
        c.longest == longest && c.in_tree == in_tree && c.pattern == pattern)
      return &c;
  return nullptr;
}

void keep_choice(const DirMark& self, std::uint64_t generation, std::string_view pattern,
                 std::size_t longest, bool in_tree, const std::shared_ptr<WalkNames>& matches,
                 const std::vector<LeftOutName>& left_out) {
  WalkChoice& c = kept_choices[next_choice++ % KEPT_CHOICES];
  c.dev = self.dev;
  c.ino = self.ino;
  c.generation = generation;
  c.pattern.assign(pattern);
  c.longest = longest;
  c.in_tree = in_tree;
  c.matches = matches;
  c.left_out = left_out;
}

// Starts a search: the directory resolved, its matching names taken. False
// when the pattern or its directory is unusable.
// `now`: one name, as the file system has it at this moment (see dos_find_now).
enum class SearchKind { entries, directories, names, left_out, now };

bool open_search(std::string_view pattern, std::uint8_t attrib_mask, SearchKind kind,
                 FindRecord& rec) {
  last_entry_took_changes = false;
  rec.left_out.clear();
  rec.error = 0;
  rec.error_text.clear();
  // A record used again keeps its search's storage.
  std::shared_ptr<FindState> state;
  if (rec.state && rec.state.use_count() == 1) state = std::move(rec.state);
  rec.state.reset();
  std::size_t cut = pattern.find_last_of("\\/");
  std::size_t last_at = cut == std::string_view::npos ? 0 : cut + 1;
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') last_at = 2;
  std::string_view last = pattern.substr(last_at);
  if (last.empty()) return false;
  std::string_view dir = pattern.substr(0, last_at);
  std::string completed;  // "X:" as "X:."
  if (dir.empty()) dir = ".";
  if (dir.size() == 2 && dir[1] == ':') {
    completed = std::string(dir) + '.';
    dir = completed;
  }

  // A walk begins a step before its directory is looked up, so that the
  // lookup takes every change made up to now.
  bool wild = dos_has_wildcards(last);
  if (state) {
    state->end_walk();
    state->stop_ahead();
  }
  if (wild) dir_index_walk_opened();
  std::uint64_t journal_serial = change_journal_serial();
  struct WalkOpened {
    bool counted;
    ~WalkOpened() {
      if (counted) dir_index_walk_closed();
    }
  } opened{wild};

  // The paths go straight into the storage of a search used again, so that
  // one lookup after another allocates nothing for them.
  std::string new_full, new_host;
  std::string& full = state ? state->full_dir : new_full;
  std::string& host = state ? state->host_dir : new_host;
  const DirNames* names = nullptr;
  std::shared_ptr<HeldDir> held;
  int err = 0;
  DirMark self;
  // Null names also when the directory is missing or not a directory.
  if (!dos_full_path(dir, full) || !resolve_dos_dir(full, host, names, &held, &err, &self) ||
      !names) {
    if (err != 0) set_error(rec, err);
    return false;
  }

  if (!state) {
    state = std::make_shared<FindState>();
    state->full_dir = std::move(new_full);
    state->host_dir = std::move(new_host);
  }
  state->walk = opened.counted;
  state->journal_serial = journal_serial;
  opened.counted = false;
  state->held = std::move(held);
  state->self = self;
  state->held_checked = true;
  state->guarded.reset();
  state->below_root = below_tree_root(state->host_dir);
  state->mask = attrib_mask;
  state->only_dirs = kind == SearchKind::directories;
  state->names_only = kind == SearchKind::names;
  state->fresh = kind == SearchKind::now;
  state->root = state->full_dir.size() == 3;
  state->label.clear();
  state->dots.clear();
  // Kept by a reading ahead that may still be at work: the search takes new storage.
  if (state->matches.use_count() > 1)
    state->matches = std::make_shared<WalkNames>();
  else
    state->matches->clear();
  state->next = 0;
  const DriveEntry& drive = drive_table().drives[state->full_dir[0] - 'A' + 1];
  if (state->root && (attrib_mask & ATTR_VOLUME) && !drive.label.empty() &&
      dos_wild_match(last, drive.label))
    state->label = drive.label;
  // Without wildcards, only a name of dots can match "." or "..".
  state->in_tree = wild && within_tree(state->host_dir);
  if (!state->root && (wild || last.find_first_not_of('.') == std::string_view::npos)) {
    for (const char* dot : {".", ".."})
      if (dos_wild_match(last, dot) || last == dot) state->dots.push_back(dot);
  }

  // The longest name whose full DOS path still fits.
  std::size_t dir_length = state->full_dir.size() + (state->full_dir.back() == '\\' ? 0 : 1);
  std::size_t longest = dir_length < DOS_MAX_PATH ? DOS_MAX_PATH - dir_length : 0;
  // A link (or an entry the directory does not name the kind of) is looked at:
  // a link to a directory is never given out. Names of plain files and real
  // directories cost nothing here.
  const std::string& host_dir = state->host_dir;
  std::string where;
  auto directory_link = [&](const DirName& entry) {
    if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
    const HeldDir* held_dir = nullptr;
    if (!entry_dir(*state, held_dir)) return false;  // the read of the entry reports it
    int at = held_dir ? held_dir->fd : AT_FDCWD;
    where = held_dir ? entry.name : host_join(host_dir, entry.name);
    struct stat st {};
    if (fstatat(at, where.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // The kind is kept in the index, so that the entry is not looked at again.
    entry.type = static_cast<unsigned char>(IFTODT(st.st_mode));
    if (!S_ISLNK(st.st_mode)) return false;
    return fstatat(at, where.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
  };
  // A temporary file that a copy killed outright left here is removed as the
  // run reads its trees, so that none outlives the next run.
  auto leftover_removed = [&](const DirName& entry) {
    // Their names begin with a dot: most names are passed at the first byte.
    if (!state->in_tree || entry.name[0] != '.' || !may_be_leftover(entry.c_str())) return false;
    const HeldDir* dir = nullptr;
    if (!entry_dir(*state, dir)) return false;
    return dir ? remove_if_leftover(dir->fd, entry.c_str())
               : remove_if_leftover(AT_FDCWD, host_join(host_dir, entry.name).c_str());
  };
  // The names of a walk are kept for the next walks of the directory with the
  // same pattern while its names stay as they are (below); a walk that
  // gives none of them takes them too, for those that do.
  std::uint64_t generation = wild && self.followed ? dir_index_generation(self) : 0;
  bool take_matches = kind != SearchKind::left_out || generation != 0;
  WalkNames& matches = *state->matches;
  // Takes the names of one case-folding that match.
  auto consider = [&](const DirNameGroup& group) {
    for (const DirName& entry : group) {
      if (leftover_removed(entry)) continue;
      if (!dos_name_fits(entry.name)) {
        rec.left_out.push_back({std::string(entry.name), CANNOT_STAND});
      } else if (entry.name.size() > longest) {
        rec.left_out.push_back({std::string(entry.name), TOO_LONG});
      } else if (group.size() > 1) {
        rec.left_out.push_back({std::string(entry.name), ONLY_CASE});
      } else if (directory_link(entry)) {
        rec.left_out.push_back({std::string(entry.name), DIRECTORY_LINK});
      } else if (take_matches) {
        matches.add(entry.name, entry.type);
      }
    }
  };
  const WalkChoice* chosen =
      generation != 0 ? chosen_before(self, generation, last, longest, state->in_tree) : nullptr;
  if (chosen) {
    // Shared with the walks before: never changed, new storage for the next search.
    state->matches = chosen->matches;
    rec.left_out = chosen->left_out;
  } else if (wild) {
    // Case-folded names match alike, so a group matches as a whole. "*.*"
    // matches every name.
    // Taken in byte order: the matches need no sorting of their own.
    bool every = last == "*.*";
    if (take_matches) matches.names.reserve(names->by_fold.size());
    const auto& order = dir_names_in_order(*names);
    for (std::size_t i = 0; i < order.size(); ++i) {
      // The groups lie apart in memory, often last touched by another
      // thread: they are asked for a few names ahead.
      if (i + 8 < order.size()) __builtin_prefetch(order[i + 8]);
      if (i + 4 < order.size()) __builtin_prefetch(order[i + 4]->data());
      const DirNameGroup* group = order[i];
      if (every || dos_wild_match(last, group->front().name)) consider(*group);
    }
    std::sort(rec.left_out.begin(), rec.left_out.end(),
              [](const LeftOutName& a, const LeftOutName& b) { return a.name < b.name; });
    if (generation != 0)
      keep_choice(self, generation, last, longest, state->in_tree, state->matches, rec.left_out);
  } else if (last != "." && last != "..") {
    // "NOEXT." is the name NOEXT, as in DOS.
    if (last.find_first_not_of('.') != std::string_view::npos)
      while (last.back() == '.') last.remove_suffix(1);
    // One name: a hash probe, whatever the directory's size.
    if (const DirNameGroup* found = dir_names_find(*names, last)) consider(*found);
  }
  const WalkNames& given = *state->matches;
  // A walk of a held directory that gives entries with their attributes has
  // them read ahead, when there are enough to pay for the hand-over. A shorter
  // walk takes those read with the directory's names ahead of the scan.
  if (kind == SearchKind::entries && state->held && wild && !given.empty() &&
      (state->ahead_generation = dir_index_generation(self)) != 0) {
    bool long_walk = given.size() >= READ_AHEAD_FROM;
    auto read = dir_prefetch_entries(self.dev, self.ino, state->ahead_generation);
    if (read || long_walk)
      state->ahead =
          read_ahead_start(state->held, state->host_dir, state->matches, read.get(), long_walk);
  }
  // One name of a directory whose entries are being looked ahead.
  if (kind == SearchKind::entries && !wild && given.size() == 1 && state->held) {
    std::size_t at = looked_ahead(self, state->held.get(), given.name(0));
    if (at != SIZE_MAX) {
      state->ahead = look_ahead().ahead;
      state->ahead_at = at;
    }
  }
  rec.state = std::move(state);
  return true;
}

int first_of(std::string_view pattern, std::uint8_t attrib_mask, SearchKind kind, FindRecord& rec) {
  if (!open_search(pattern, attrib_mask, kind, rec)) return 1;
  if (advance(rec)) return 0;
  rec.state.reset();
  return 1;
}

}  // namespace

int dos_find_first(std::string_view pattern, std::uint8_t attrib_mask, FindRecord& rec) {
  return first_of(pattern, attrib_mask, SearchKind::entries, rec);
}

namespace {

// Whether the file system itself holds `name` in the search's directory now,
// asked past what the kernel keeps of FUSE and network file systems (their
// attributes are fetched again, and a later read of the entry gets them):
// 1 yes, 0 no, -1 when it cannot tell.
int there_now(FindState& s, const std::string& name) {
  const HeldDir* dir = nullptr;
  if (!entry_dir(s, dir)) return -1;
  std::string path = dir ? name : host_join(s.host_dir, name);
  struct statx sx {};
  if (statx(dir ? dir->fd : AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC,
            STATX_BASIC_STATS, &sx) == 0)
    return 1;
  return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
}

// The name a lookup of `pattern` asks for: its last part, without the dots
// that end it (DOS reads "NOEXT." as NOEXT).
std::string asked_name(std::string_view pattern) {
  std::string_view last = pattern.substr(pattern.find_last_of("\\/:") + 1);
  if (last.find_first_not_of('.') != std::string_view::npos)
    while (!last.empty() && last.back() == '.') last.remove_suffix(1);
  return std::string(last);
}

}  // namespace

int dos_find_now(std::string_view path, std::uint8_t attrib_mask, FindRecord& rec,
                 bool changes_taken, DosLookedIn* looked_in) {
  if (looked_in) *looked_in = DosLookedIn{};
  if (dos_has_wildcards(path)) return dos_find_first(path, attrib_mask, rec);
  // Where notifications follow a directory, the kernel's account of every
  // change to it up to now is taken: its index then holds what the file
  // system holds, and the entry is read afresh below. (A look at the name
  // itself would wait on the directory's lock while copies land in it.)
  if (!changes_taken) dir_index_path_epoch();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!open_search(path, attrib_mask, SearchKind::now, rec)) return 1;
    FindState& s = *rec.state;
    if (s.self.followed) break;
    // Elsewhere the file system is asked about the name as the index has it,
    // or as asked for where the index has none.
    bool listed = !s.matches->empty();
    std::string name;
    if (s.matches->size() == 1)
      name = s.matches->name(0);
    else if (!listed && rec.left_out.empty())
      name = asked_name(path);
    int there = name.empty() || name == "." || name == ".." ? -1 : there_now(s, name);
    if (there < 0 || (there == 1) == listed) break;
    // The kept names are out of date: read them again.
    if (attempt == 0) {
      dir_index_distrust(s.host_dir);
      continue;
    }
    // Still not among the names read: the entry is there, but cannot be
    // paired with what a search gives.
    if (there == 1) {
      set_error(rec, EEXIST);
      rec.state.reset();
      return 1;
    }
  }
  if (looked_in) {
    FindState& s = *rec.state;
    looked_in->dir = s.held ? s.held : s.guarded;
    looked_in->host_dir = s.host_dir;
  }
  if (advance(rec)) return 0;
  rec.state.reset();
  return 1;
}

int dos_find_first_dir(std::string_view pattern, std::uint8_t attrib_mask, FindRecord& rec) {
  return first_of(pattern, attrib_mask, SearchKind::directories, rec);
}

int dos_find_name(std::string_view pattern, FindRecord& rec) {
  return first_of(pattern, ATTR_ALL_KINDS, SearchKind::names, rec);
}

int dos_find_left_out(std::string_view pattern, FindRecord& rec) {
  bool read = open_search(pattern, ATTR_ALL_KINDS, SearchKind::left_out, rec);
  rec.state.reset();
  return read ? 0 : 1;
}

bool dos_find_host_path(const FindRecord& rec, std::string& host_out) {
  if (!rec.state || (rec.attrib & ATTR_VOLUME)) return false;
  std::string_view name = rec.name;
  if (name == "." || name == "..") return false;
  host_out = host_join(rec.state->host_dir, name);
  return true;
}

int dos_find_next(FindRecord& rec, bool changes_taken) {
  if (!rec.state) return 1;
  rec.state->changes_taken = changes_taken;
  bool given = advance(rec);
  if (rec.state) rec.state->changes_taken = false;
  if (given) return 0;
  rec.state.reset();
  return 1;
}

void dos_find_close(FindRecord& rec) {
  rec.state.reset();
}

void dos_look_ahead(std::string_view dos_dir) {
  dos_look_ahead_end();
  std::string full, host;
  const DirNames* names = nullptr;
  std::shared_ptr<HeldDir> held;
  int err = 0;
  DirMark self;
  if (!dos_full_path(dos_dir, full) || !resolve_dos_dir(full, host, names, &held, &err, &self) ||
      !names || !held)
    return;
  std::uint64_t generation = dir_index_generation(self);
  if (generation == 0) return;
  // The names a lookup can give: one of a case-folding, fit for DOS.
  // In byte order, as the walk on the other side asks for them.
  auto wanted = std::make_shared<WalkNames>();
  wanted->names.reserve(names->by_fold.size());
  for (const DirNameGroup* group : dir_names_in_order(*names))
    if (group->size() == 1 && dos_name_fits(group->front().name))
      wanted->add(group->front().name, group->front().type);
  if (wanted->size() < READ_AHEAD_FROM) return;
  auto read = dir_prefetch_entries(self.dev, self.ino, generation);
  std::shared_ptr<ReadAhead> ahead = read_ahead_start(held, host, std::move(wanted), read.get());
  if (!ahead) return;
  LookAhead& la = look_ahead();
  la.ahead = std::move(ahead);
  la.self = self;
  la.generation = generation;
  la.step = dir_index_step();
  const WalkNames& ahead_names = *la.ahead->names;
  la.position.reserve(ahead_names.size());
  for (std::size_t i = 0; i < ahead_names.size(); ++i) la.position.emplace(ahead_names.name(i), i);
}

bool dos_find_unchanged(const FindRecord& walk, std::string_view name) {
  const FindState* s = walk.state.get();
  // The entry the walk gave last may be a link or a file of more than one
  // name, changed through another directory.
  if (s == nullptr || !s->walk || (walk.shared && name == walk.name)) return false;
  return change_journal_unchanged(s->self.dev, s->self.ino, s->journal_serial, name);
}

void dos_look_ahead_end() {
  LookAhead& la = look_ahead();
  la.position.clear();
  if (la.ahead) read_ahead_stop(*la.ahead);
  la.ahead.reset();
}

namespace {

// Reads `next` (names of real directories in the directory held as `parent`, at
// `host_dir`) ahead, each with its namesake in `other_dir`.
void read_ahead_dirs(const std::shared_ptr<HeldDir>& parent, const std::string& host_dir,
                     const std::vector<std::string>& next, std::string_view other_dir) {
  if (next.empty()) return;
  std::string full, host;
  const DirNames* names = nullptr;
  std::shared_ptr<HeldDir> held;
  DirMark self;
  bool other = dos_full_path(other_dir, full) &&
               resolve_dos_dir(full, host, names, &held, nullptr, &self) && names && held &&
               self.followed;
  for (const std::string& dir : next) {
    dir_prefetch(parent, host_dir, dir);
    // Its namesake, where the name leads to one real directory only.
    const DirNameGroup* group = other ? dir_names_find(*names, dir) : nullptr;
    if (group && group->size() == 1 && group->front().type == DT_DIR)
      dir_prefetch(held, host, std::string(group->front().name));
  }
}

}  // namespace

void dos_read_ahead_next_dir(const FindRecord& walk, std::string_view other_dir) {
  if (!walk.state || !walk.state->held || !walk.state->self.followed) return;
  const FindState& s = *walk.state;
  // The walk's next real directories; one of unknown kind is left to the walk.
  std::vector<std::string> next;
  for (std::size_t j = s.next; j < s.matches->size() && next.size() < NEXT_DIRS_AHEAD; ++j)
    if (s.matches->type(j) == DT_DIR) next.emplace_back(s.matches->name(j));
  read_ahead_dirs(s.held, s.host_dir, next, other_dir);
}

void dos_read_ahead_first_dirs(std::string_view dir, std::string_view other_dir) {
  std::string full, host;
  const DirNames* names = nullptr;
  std::shared_ptr<HeldDir> held;
  DirMark self;
  if (!dos_full_path(dir, full) || !resolve_dos_dir(full, host, names, &held, nullptr, &self) ||
      !names || !held || !self.followed || names->by_fold.size() < FIRST_DIRS_AHEAD_FROM)
    return;
  // The first real directories in the order a walk gives them (copied: the
  // other side's lookup may move these names).
  std::vector<std::string> next;
  for (const DirNameGroup* group : dir_names_in_order(*names)) {
    if (next.size() == NEXT_DIRS_AHEAD) break;
    if (group->size() == 1 && group->front().type == DT_DIR) next.emplace_back(group->front().name);
  }
  read_ahead_dirs(held, host, next, other_dir);
}
