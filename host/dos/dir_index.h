// The index of a host directory's names: one read of the directory serves every
// lookup until the directory changes. Private to host/dos.
#pragma once

#include <dirent.h>
#include <sys/inotify.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One name of a directory and what the directory says it is: DT_DIR for a real
// directory (not a link), DT_REG and the like for entries that are certainly no
// directory, DT_LNK or DT_UNKNOWN when only a look at the entry can tell.
struct DirName {
  // Held in the store of the names it belongs to, followed by a NUL.
  std::string_view name;
  // Learnt by a search that looked at an entry of unknown kind (it stays true
  // until the name changes, which the index sees and which resets it).
  mutable unsigned char type = 0;
  const char* c_str() const { return name.data(); }
};

// The host names of one case-folding, in byte order; never empty. Most
// foldings have one name, held in place.
class DirNameGroup {
 public:
  explicit DirNameGroup(DirName name) : one_(name) {}
  std::size_t size() const { return many_ ? many_->size() : 1; }
  const DirName* data() const { return many_ ? many_->data() : &one_; }
  const DirName* begin() const { return data(); }
  const DirName* end() const { return data() + size(); }
  const DirName& front() const { return *data(); }

 private:
  friend class DirNameTable;
  DirName* names() { return many_ ? many_->data() : &one_; }
  DirName one_;  // the only name, while there is one
  std::unique_ptr<std::vector<DirName>> many_;
};

// The names of a directory by their case-folding, found by any name of that
// folding without the folded name being made. The names lie in a few large
// blocks, the groups side by side, and an open-addressing table holds the
// groups' places: a few dozen bytes a name beyond the name itself. A change
// may move the groups and the names (a view of one is valid until the table
// next changes).
class DirNameTable {
 public:
  DirNameTable() = default;
  DirNameTable(DirNameTable&& other) noexcept { *this = std::move(other); }
  DirNameTable& operator=(DirNameTable&& other) noexcept;
  std::size_t size() const { return groups_.size(); }
  const DirNameGroup* begin() const { return groups_.data(); }
  const DirNameGroup* end() const { return groups_.data() + groups_.size(); }
  const DirNameGroup* find(std::string_view name) const;
  // Adds `name`, joining the group of its folding when there is one; a name
  // already there only takes the new type. How many names were added (0, 1).
  std::size_t add(std::string_view name, unsigned char type);
  // Removes `name` (that very spelling); false when it was not there.
  bool remove(std::string_view name);
  void clear();
  // A listing read whole first: a block of `bytes` for the caller to write
  // names in (each followed by a NUL), room for `groups` foldings, then each
  // name added from where it lies in the block.
  char* text_room(std::size_t bytes);
  void reserve(std::size_t groups);
  std::size_t add_stored(std::string_view name, unsigned char type);

 private:
  std::string_view store(std::string_view name);
  // The slot of the folding of `name`: its group's, or the empty one where it
  // would go.
  std::size_t slot_of(std::string_view name) const;
  void reserve_text(std::size_t bytes);
  void rehash(std::size_t slots);
  void erase_slot(std::size_t slot);
  void compact();

  std::vector<DirNameGroup> groups_;
  std::vector<std::uint32_t> slots_;  // a group's place + 1; 0 is empty
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_at_ = nullptr;
  std::size_t free_left_ = 0;
  std::size_t next_block_ = 0;
  std::size_t stored_bytes_ = 0;  // taken in the blocks, removed names included
  std::size_t held_bytes_ = 0;    // of the names there now
};

struct DirNames {
  // The names by their case-folding.
  DirNameTable by_fold;
  // The foldings in byte order of their first names, as walks give them;
  // made on first need after each change (see dir_names_in_order).
  mutable std::vector<const DirNameGroup*> order;
  mutable bool order_valid = false;
};

// What an index was when it was handed out: the directory's identity and the
// index's generation, which moves with every change to its names (a rename
// over an existing name included). `followed` is set when notifications keep
// the index up to date; only then can the mark be checked without a look at
// the directory.
struct DirMark {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint64_t generation = 0;
  bool followed = false;
};

// The names of the host directory as they are now; null when it is missing,
// not a directory or unreadable. Valid until the next call of dir_index_*.
// `mark`, when given, receives the index's mark; `error`, when given, 0 when
// the directory is not there and the host error when it could not be read
// (no permission, no descriptors left, an I/O error, a link on the way below
// a tree root). A directory below a tree root is reached following no link.
// `opened`, when given, receives the descriptor that reached it so (the
// directory of the mark), for the caller to keep or close; else -1.
const DirNames* dir_index_get(const std::string& host_dir, DirMark* mark = nullptr,
                              int* error = nullptr, int* opened = nullptr);

// The foldings of `names` in byte order of their first names. Valid until the
// names change.
const std::vector<const DirNameGroup*>& dir_names_in_order(const DirNames& names);

// The names of `names` equal to `name` regardless of case; null when none.
const DirNameGroup* dir_names_find(const DirNames& names, std::string_view name);
// The host name for `name` among `names`: the exact spelling when it exists,
// else the first name equal regardless of case in byte order; null when none.
const DirName* dir_names_resolve(const DirNames& names, std::string_view name);

// The host name for `name` in `host_dir`: the exact spelling when it exists,
// else the first name equal regardless of case in byte order; empty when none.
std::string dir_index_resolve(const std::string& host_dir, std::string_view name);

// Applies the queued notifications and returns the path epoch: the count of
// changes that can make a path lead elsewhere without a notification of the
// indexes (mounts, and renames on the way to a watched drive root; see
// dir_index_watch_way_to). UINT64_MAX when they cannot be seen.
std::uint64_t dir_index_path_epoch();
// The path epoch as the queues were last applied (no look at them).
std::uint64_t dir_index_known_path_epoch();
// Watches the directories above a drive root (from "/" down), so that a
// change on the way to it moves the path epoch. False when it cannot.
bool dir_index_watch_way_to(const std::string& root);
// True when every mark is still followed and its index unchanged, and the path
// epoch is still `path_epoch` (after the queued notifications are applied: one
// system call when nothing happened).
// `self`, when given, is the directory the marks lead to: its index is then
// brought up to date as well. `now` takes the queued notifications whatever
// the step (a walk's own directory, checked before each entry it gives).
// `seen`, when given, is what the indexes were when these marks were last
// found current: while nothing has moved since, they are current without a
// look at each (and `seen` is brought up to date whenever they are).
struct DirMarksSeen {
  bool valid = false;
  std::uint64_t changes = 0;
  std::uint64_t drops = 0;
  std::uint64_t path_epoch = 0;
  bool operator==(const DirMarksSeen&) const = default;
};
bool dir_index_marks_current(const DirMark* marks, std::size_t count, std::uint64_t path_epoch,
                             const DirMark* self = nullptr, bool now = false,
                             DirMarksSeen* seen = nullptr);
// The names of the directory a mark names while notifications follow it
// (current once dir_index_marks_current or dir_index_path_epoch has applied
// the queue); null otherwise. Whether the mark's directory is still where it
// was is the caller's to know.
const DirNames* dir_index_followed_names(const DirMark& mark);

// Steps. While a walk of a directory (a wildcard search) is open, the queued
// notifications are taken once per directory per step, not at every lookup:
// a step begins when a walk opens or ends, when a key is read, and when this
// program changes a tree itself. Outside any walk, every lookup takes them.
// Either way a lookup sees every change made before its step's first use of
// the directory.
void dir_index_walk_opened();
void dir_index_walk_closed();
void dir_index_new_step();
// The count of steps so far: what was read in an earlier step may be out of
// date now.
std::uint64_t dir_index_step();
// What the indexes are as far as a lookup can tell. Two equal valid stamps
// mean that a lookup made at the second would find just what one made at the
// first found: the same step, no change applied, no directory read or
// forgotten meanwhile (so the indexes handed out then are still valid). Never
// valid outside a walk, where every lookup takes the queued changes.
struct DirIndexStamp {
  bool valid = false;
  std::uint64_t step = 0;
  std::uint64_t changes = 0;
  std::uint64_t path_epoch = 0;
  std::uint64_t reads = 0;
  std::uint64_t drops = 0;
  bool operator==(const DirIndexStamp&) const = default;
};
DirIndexStamp dir_index_stamp();
// Moves on whenever entries may have changed in ways no watch of names shows:
// a key was read (the user may have done anything: a new look begins as
// well), or this program changed a tree (dir_index_own_change). Entries read
// before it moved are not handed out as read.
void dir_index_entries_may_change();
std::uint64_t dir_index_entry_epoch();
// A step begins and entries may have changed: this program changes a tree.
void dir_index_own_change();

// Looks. Where a file system does not report every change to this kernel
// (FUSE, network file systems), a directory's times may stand still or lag
// behind a change made past it: an index of such a directory holds for one
// look only, with this program's own changes applied to it (see
// dir_index_note_change), and is read again at its first use in the next. A
// look begins when a walk opens (each directory pair of a scan walks its
// directories anew), when a key is read (each answer to a question), and
// after another process changed the trees for this program.
void dir_index_new_look();

// This program has just made, replaced or removed `name` in the directory
// open as `dir_fd`: an index held for the look takes the entry as the file
// system now has it. (Indexes that notifications follow see it by
// themselves.)
void dir_index_note_change(int dir_fd, const std::string& name);

// The index of `host_dir` is read again at its next use: a look at the file
// system itself found it out of date.
void dir_index_distrust(const std::string& host_dir);

// Marks a change to a tree: a step begins before it and after it. Made by
// another process, the change is unknown here: a new look begins after it.
enum class ChangeBy { this_process, another_process };
struct DirIndexChange {
  explicit DirIndexChange(ChangeBy by = ChangeBy::this_process) : by(by) { dir_index_own_change(); }
  ~DirIndexChange() {
    dir_index_own_change();
    if (by == ChangeBy::another_process) dir_index_new_look();
  }
  DirIndexChange(const DirIndexChange&) = delete;
  DirIndexChange& operator=(const DirIndexChange&) = delete;
  ChangeBy by;
};

// True while notifications follow the index a mark names and its names are
// still as read; `mtime_ns` receives the directory's last-write time as seen
// just before that read.
bool dir_index_as_read(const DirMark& mark, std::int64_t& mtime_ns);

// The generation of the index a mark names while notifications follow it (as
// far as the queue has been applied); 0 otherwise.
std::uint64_t dir_index_generation(const DirMark& mark);

// The names of a directory just opened for reading (`fd`, left open), as an
// index holds them (without "." and ".."). False with errno when the read
// failed part way.
bool dir_names_read(int fd, DirNames& names, std::size_t& count);
// The changes an index's watch follows.
std::uint32_t dir_index_watch_events();
// The real clock, as the kernel stamps changes with it (ns since the epoch).
std::int64_t dir_index_now_ns();
// True when a change stamped `change_ns` lies clearly before `looked_ns`, so
// that any later change shows as a new time: the kernel's stamps lag the real
// clock by up to a tick, and by two seconds where only whole seconds (or
// two-second steps) are kept (`coarse`).
bool dir_index_clearly_before(std::int64_t change_ns, bool coarse, std::int64_t looked_ns);
// Sets a watch of `events` on the directory open as `fd` (that very
// directory, whatever its path leads to now) on the inotify queue `queue`;
// the watch descriptor, or -1.
int dir_index_watch_fd(int queue, int fd, std::uint32_t events);
// Reads every event queued on an inotify descriptor (opened non-blocking),
// passing each to `each` in order.
void dir_index_each_event(int fd, const std::function<void(const inotify_event&)>& each);

// The identity of the host directory, reached as dir_index_get reaches it,
// without its names being read. False when it is not a directory there.
bool dir_index_identity(const std::string& host_dir, std::uint64_t& dev, std::uint64_t& ino);

// True when the file system of the directory open as `fd` reports every
// change to this kernel (see dir_index_treat_all_as_unreported).
bool dir_index_fd_reports_changes(int fd);

// Forgets every index and every watched way to a drive root.
void dir_index_clear();

// How many times a directory has been read to build an index (tests, bench).
std::uint64_t dir_index_reads();
// How many names the kept indexes hold in all (tests).
std::size_t dir_index_kept_names();
// The names the kept indexes may hold beyond those of held directories before
// the least recently used are forgotten (tests).
std::size_t dir_index_name_budget();

// Whether indexes may follow their directories through change notifications
// (on by default, where the file system reports every change); off leaves only
// the check of the directory's times (tests, bench).
void dir_index_use_notifications(bool on);
// True when the directory's index is kept up to date by notifications.
bool dir_index_followed(const std::string& host_dir);
// Takes every file system for one that does not report its changes to this
// kernel, as FUSE and network file systems do not (tests); forgets every index.
void dir_index_treat_all_as_unreported(bool on);
