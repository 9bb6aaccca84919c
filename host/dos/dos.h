// DOS and C library services over the host system: drives, paths, directory
// search, attributes, times, the DOS path, running commands, console keys.
// Everything above the host layer reaches the file system and processes only
// through this header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Attributes of a directory entry.
constexpr std::uint8_t ATTR_READONLY = 0x01;
constexpr std::uint8_t ATTR_HIDDEN = 0x02;
constexpr std::uint8_t ATTR_SYSTEM = 0x04;
constexpr std::uint8_t ATTR_VOLUME = 0x08;
constexpr std::uint8_t ATTR_DIRECTORY = 0x10;
constexpr std::uint8_t ATTR_ARCHIVE = 0x20;
// Every kind of entry: what the program always searches with.
constexpr std::uint8_t ATTR_ALL_KINDS =
    ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_VOLUME | ATTR_DIRECTORY;

// ---------------------------------------------------------------------------
// DOS date and time words (local time, two-second steps, 1980 to 2107).
struct DosStamp {
  std::uint16_t time;  // hours * 2048 + minutes * 32 + seconds / 2
  std::uint16_t date;  // (year - 1980) * 512 + month * 32 + day
};
DosStamp dos_stamp_from_time(std::time_t t);
// The calendar time a stamp stands for (local time).
std::time_t dos_time_from_stamp(DosStamp stamp);

// ---------------------------------------------------------------------------
// Wildcards, DOS rules: name and extension matched separately; a long name
// splits at its last dot. Case is ignored.
bool dos_wild_match(std::string_view pattern, std::string_view name);
// ASCII upper case: DOS compares names this way.
char dos_upper(char c);
std::string dos_fold(std::string_view name);
bool dos_has_wildcards(std::string_view text);

// ---------------------------------------------------------------------------
// Directory search. Several searches may be open at once, each in its own
// record. Entries come in byte order of their host names, "." and ".." first
// (except in a drive's root).
struct FindState;  // the open search; owned by the record

// A host name of the searched directory that matched the pattern but is never
// given out as an entry, and why.
struct LeftOutName {
  std::string name;    // the host name as it is
  std::string reason;  // e.g. "name cannot stand in a DOS path"
};

struct FindRecord {
  std::uint8_t attrib = 0;
  std::uint16_t wr_time = 0;
  std::uint16_t wr_date = 0;
  std::uint64_t size = 0;  // 64 bits: a file of 4 GiB or more must not look empty
  char name[256] = {};     // the host name, case kept, long names kept
  // Filled by dos_find_first: names of the directory matching the pattern that
  // were left out (cannot stand in a DOS path, or differ only in case from
  // another name, or a directory already on the descent's own path is not
  // reported here: see dos_dir_on_own_path). In byte order of the names.
  std::vector<LeftOutName> left_out;
  // Non-zero when the search failed because the directory could not be read
  // (no permission, no file handles left, an I/O error), not because nothing
  // matched: the host error number, and the system's reason in words
  // ("Permission denied"). Such a directory is never empty or missing.
  int error = 0;
  std::string error_text;
  // The entry's last-write time on the host, in nanoseconds since the epoch
  // (the DOS words above clamp it to 1980-2107 and two-second steps).
  std::int64_t mtime_ns = 0;
  // A link, or a file of more than one name: what it holds may change through
  // another directory.
  bool shared = false;
  std::shared_ptr<FindState> state;
};

// pattern is a DOS path with wildcards in its last part ("C:\WORK\*.*").
// Returns 0 and fills rec with the first match; non-zero when none matches.
// A pattern without wildcards is one lookup; when the name exists only in
// spellings that are left out (two names differing in case), the result is
// non-zero with rec.left_out naming them: the name is there but unusable.
int dos_find_first(std::string_view pattern, std::uint8_t attrib_mask, FindRecord& rec);
// The same for one name without wildcards, as the file system itself holds it
// at this moment: never from a kept picture of the directory, nor from what the
// kernel keeps of a FUSE or network file system's entries. For the check just
// before a copy or an erase. (A pattern with wildcards is searched as
// dos_find_first searches it.) `changes_taken`: the check of the other entry
// of a pair, made just before, took the kernel's account of the changes; it
// is not taken once more for this one.
// `looked_in`, when given, receives the directory the name was looked up in,
// held open, whether or not the name is there (see DosLookedIn).
struct DosLookedIn;
int dos_find_now(std::string_view path, std::uint8_t attrib_mask, FindRecord& rec,
                 bool changes_taken = false, DosLookedIn* looked_in = nullptr);
// Like dos_find_first, but gives only the directories among the matches (a
// link judged by what it points to). Entries that the directory itself shows
// to be no directory (and no link) are passed over without being read.
int dos_find_first_dir(std::string_view pattern, std::uint8_t attrib_mask, FindRecord& rec);
// Searches as dos_find_first with ATTR_ALL_KINDS does (the same names, in the
// same order, the same rec.left_out), from the directory's names alone: no
// entry is read, so each entry's attribute, stamp and size are left 0 ("." and
// ".." and a volume label are read as usual). dos_find_next goes on likewise.
// For a name without wildcards, this is one hash probe.
int dos_find_name(std::string_view pattern, FindRecord& rec);
// The names a search of `pattern` leaves out (rec.left_out, as dos_find_name
// gives them), and no name found: 0 when the directory could be read, else
// 1 (rec.error set when it is there but cannot be read).
int dos_find_left_out(std::string_view pattern, FindRecord& rec);
// The host path of the entry the search last gave (not for "." and ".." nor a
// volume label); false when there is none.
bool dos_find_host_path(const FindRecord& rec, std::string& host_out);
// Returns 0 and refills rec with the next match; non-zero at the end.
// `changes_taken`: the entry another walk gave just before took the kernel's
// account of the changes (a walk kept in step with it, for pairing): this
// entry is given as the file system stood then, without asking again.
int dos_find_next(FindRecord& rec, bool changes_taken = false);
// Ends a search early (a finished search needs no call).
void dos_find_close(FindRecord& rec);
// True when the change journal has followed the directory of the walk `rec`
// since before the walk opened and no change has come for the host name `name`
// there since: the walk's names and entries stand for it, whatever else
// changed meanwhile. False for a search that is no walk, for the entry it gave
// last when that is a link or a file of more than one name, or when that
// cannot be told (see dos_changed_names).
bool dos_find_unchanged(const FindRecord& rec, std::string_view name);
// A hint that the names of directory `dos_dir` are about to be looked up one
// by one with dos_find_first (the other side of a walk that pairs names): its
// entries are read ahead on a worker thread, and the first lookup of each name
// takes what was read, while the directory's names stay as they were, the
// path still leads to it and no new step has begun (this program changed
// nothing, read no key and opened no other walk meanwhile).
// Later lookups of a name, and every other lookup, read the entry afresh.
void dos_look_ahead(std::string_view dos_dir);
// Ends the hint (the walk is over).
void dos_look_ahead_end();
// A hint that the next directories of a walk (after the entry it gave last)
// are to be entered soon, each with its namesake in `other_dir`: they are read
// ahead on worker threads meanwhile. Whatever changes before they are entered is
// seen there as it would be without the hint.
void dos_read_ahead_next_dir(const FindRecord& walk, std::string_view other_dir);
// The same for the first directories a walk of `dir` (a DOS path) will give.
void dos_read_ahead_first_dirs(std::string_view dir, std::string_view other_dir);

// The count of search steps so far. A step begins when a walk opens or ends,
// when a key is read and when this program changes a tree: while the count
// stands, the names a walk opened in the step gave are the names a lookup
// would find now.
std::uint64_t dos_search_step();

// ---------------------------------------------------------------------------
// The change journal: which names of a directory changed between two looks,
// told without reading the directory again, where the kernel reports every
// change of its file system (see change_journal.cpp for what it trusts).
struct DosChangeMark {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  int watch = -1;
  std::uint64_t era = 0;
};
// Begins (anew) and ends following directories; ending forgets every mark.
void dos_change_journal_start();
void dos_change_journal_stop();
// Follows the directory the DOS path `dos_dir` leads to from now on: to be
// called before its entries are read. False when its changes cannot all be
// seen (the journal is off, the file system does not report every change to
// this kernel, no watch could be set).
bool dos_change_follow(std::string_view dos_dir, DosChangeMark& mark);
// Stops following the directory of `mark`: its changes are of no more use.
void dos_change_unfollow(const DosChangeMark& mark);
// The names that changed in the directory of `mark` since it was followed, in
// no order: made, removed, renamed, written, their times or attributes set.
// False when that cannot be told (events lost, too many changed, the
// directory itself removed, moved or changed): it must be read again.
bool dos_changed_names(const DosChangeMark& mark, std::vector<std::string>& names);

// ---------------------------------------------------------------------------
// Paths.
constexpr std::size_t DOS_MAX_PATH = 259;

// Absolute DOS path: drive letter, backslashes, "." and ".." resolved, trailing
// backslash kept. Returns false when a relative path names a drive that is not
// mapped (its current directory is needed) or the result is longer than
// DOS_MAX_PATH. Does not check that the file exists.
bool dos_full_path(std::string_view path, std::string& out);

struct SplitPath {
  std::string drive;  // "C:"
  std::string dir;    // "\WORK\" (leading and trailing backslash)
  std::string name;   // "FILE"
  std::string ext;    // ".TXT" (with its dot), or empty
};
SplitPath dos_split_path(std::string_view full);

// The host path of a DOS path: component by component, case-insensitive, an
// exact-case match first, then the first match in byte order; components that
// do not exist keep their spelling. Returns false for an unmapped drive.
bool dos_host_path(std::string_view dos_path, std::string& host_out);

// The two directories a run was given (full DOS paths; they need not exist
// yet). Below them no operation (read, copy, erase, make writable, create)
// follows a link in any component, even when the tree changes during the run;
// the path that leads to them may hold links. Also in effect for the commands
// the run starts.
void dos_set_tree_roots(std::string_view dir1, std::string_view dir2);
// Whether reading the trees and copying may remove the temporary files that
// this machine's copies, killed outright, left behind (on by default). Off for
// a run that only compares: it changes nothing on disk.
void dos_set_leftover_removal(bool on);

// True when the two DOS paths name one directory (for the descent's loop check).
bool dos_same_directory(std::string_view a, std::string_view b);
// The identity of the directory a DOS path names: equal for two paths exactly
// when dos_same_directory holds for them. False when it cannot be told.
struct DosDirId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  bool operator==(const DosDirId&) const = default;
};
bool dos_directory_id(std::string_view dir, DosDirId& id);
// Keeps the names of the directory `id` names read while the caller works
// in it (the directories of a descent are walked again after each
// subdirectory): they are never pushed out by others, and do not count
// against what is kept of the rest. Each hold is released once.
void dos_dir_hold_names(const DosDirId& id);
void dos_dir_release_names(const DosDirId& id);
// True when the directory is one of the directories above it on its own path
// (a link loop: C:\A\LOOP pointing back to C:\A or C:\).
bool dos_dir_on_own_path(std::string_view dir);
// 0 when the entries of the directory can be read, not only its names (and
// when it is not there); else the host error (EACCES for a directory that may
// be listed but not searched), with the system's words for it in `reason`.
int dos_dir_search_error(std::string_view dos_dir, std::string& reason);

// What the host holds under one exact host name of a directory, taken as it
// is (a link is not followed): for telling whether a name the listing leaves
// out stands alike on both sides.
struct HostEntry {
  enum class Kind { none, file, directory, link, other };
  Kind kind = Kind::none;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;  // last-write time, nanoseconds since the epoch
  std::string link_target;    // a link's text, as written
};
// False (kind none) when the directory or the name cannot be read or is not there.
bool dos_read_host_entry(std::string_view dos_dir, std::string_view host_name, HostEntry& out);

// ---------------------------------------------------------------------------
// Files and directories.
void dos_make_writable(std::string_view path);  // result ignored, as DOS; never through a link
int dos_make_dir(std::string_view path);        // 0 on success
// Removes an empty directory (never one that holds anything, nor a link); 0 on success.
int dos_remove_dir(std::string_view path);
// Removes a file (or a link itself, never what it leads to); 0 on success,
// -1 on failure. With `expected` (what a search found of it), only while it
// still has the size and last-write time found: 1, and the file left as it
// is, when another process changed or replaced it meanwhile.
int dos_erase_file(std::string_view path, const FindRecord* expected = nullptr);
// True when the entry itself is a symbolic link (a copy onto it replaces the
// link, so what it leads to does not matter).
bool dos_is_link(std::string_view path);
bool dos_file_exists(std::string_view path);  // a regular file or directory
bool dos_get_attrib(std::string_view path, std::uint8_t& attrib);
// Opens a file named by a DOS path with C stdio ("rb", "r", "wb", ...). For
// reading only a regular file (or a link to one) is opened: a FIFO, a device
// or a socket gives null.
std::FILE* dos_open_file(std::string_view path, const char* mode);

// ---------------------------------------------------------------------------
// Drives and current directories (drive 1 is A:, 2 is B:, ...).
int dos_get_drive();
void dos_set_drive(int drive);
// The current directory of the current drive as a full path, "C:\WORK".
bool dos_get_current_dir(std::string& out);
// The current directory of one drive, "\WORK" (no drive letter); false when the
// drive is not mapped.
bool dos_get_drive_dir(int drive, std::string& out);
// Sets the current directory (of the drive the path names, or the current one).
int dos_set_current_dir(std::string_view path);
bool dos_drive_mapped(int drive);
// Reads the drive map (KELDAR_DRIVES, labels from KELDAR_LABELS) and the host
// working directory again and forgets every cached directory index; for a
// changed environment. The first use of any service reads them by itself.
void dos_reload_environment();

// ---------------------------------------------------------------------------
// The DOS path and the environment.
// The directories of the DOS path in order, in DOS form.
std::vector<std::string> dos_path_dirs();
// Full DOS path of `file` found first in the current directory, then along the
// DOS path; empty when not found.
std::string dos_search_path(std::string_view file);
// The DOS path of the host directory that holds the running program.
std::string dos_program_dir();
// The DOS form of a host path ("/srv/data/x" -> "D:\X" with D=/srv/data);
// false when no mapped drive holds it.
bool dos_from_host_path(std::string_view host_path, std::string& dos_out);
// True when a host path (absolute, or relative to the host working directory)
// names a file or directory that exists; a link counts as what it leads to.
bool dos_host_path_exists(std::string_view host_path);

// ---------------------------------------------------------------------------
// Commands.
// Runs `COMSPEC /c line` (the bundled COMMAND.COM without COMSPEC) and returns
// its exit status; non-zero also when it cannot be started.
int dos_run_command(std::string_view line);
// The host path of the command interpreter dos_run_command starts.
std::string dos_comspec_host_path();
// The host path of the bundled COMMAND.COM in the DOS tools directory (what
// dos_run_command starts without COMSPEC).
std::string dos_bundled_interpreter_host_path();
// Writes a path into a command line safely: in double quotes when it holds a
// blank or any of " | < > & ^ %. A path holding a double quote cannot be
// quoted safely: the result is then empty, and the caller must not run the line.
std::string dos_quote_path(std::string_view path);

// ---------------------------------------------------------------------------
// Console keys for the command mode.
// Next key without echo: one keystroke in raw mode on a terminal, else one byte
// of standard input; 'n' at the end of standard input. An extended key gives 0
// and then its scan code on the next call.
int dos_read_key();
// The user answered in a way dos_read_key did not see (the windowed mode's
// question bar): anything may have changed meanwhile, as after a key.
void dos_user_answered();
bool dos_stdin_is_terminal();
bool dos_stdout_is_terminal();

// ---------------------------------------------------------------------------
// Services for the DOS tools: the bundled interpreter's processes and pipes,
// COPY's and XCOPY's safe file copy, MORE's terminal.

#include <functional>

enum class CopyStatus {
  ok,
  source_error,  // the source cannot be opened or is not a regular file
  target_error,  // the target's directory cannot take a new file (missing, no access)
  disk_full,     // the disk or a file size limit filled while writing
  read_error,
  write_error,
  interrupted,  // Ctrl+C while dos_catch_interrupt is on
};

// Copies the host file `source` to the host path `target`: the data goes into a
// new temporary file in the target's directory (unnamed where the file system
// allows it), which gets the source's last-write time (nanoseconds) and
// permission bits less the umask with the owner write bit set, and is renamed over the target
// only when complete. On any failure, a signal included, the old target stays
// whole and no temporary file is left. A named temporary file carries the
// copying process's id; one whose process is gone (killed outright) is removed
// by a later copy into its directory. KELDAR_NO_TMPFILE=1 makes every copy use
// a named temporary file (tests). A mode the target's file system cannot hold
// is not an error. Below the run's tree roots neither path is followed
// through a link in a directory component; a link as the target is replaced
// itself, a link as the source is read as its file, and anything but a regular
// file is never opened. `errno_out` receives the host error.
// `source_in` and `target_in`, when given, are the directories a check just
// before looked in (see DosLookedIn): each is used where it is the directory
// of its path, else the directory is opened.
CopyStatus dos_copy_file(const std::string& source, const std::string& target,
                         int* errno_out = nullptr, const DosLookedIn* source_in = nullptr,
                         const DosLookedIn* target_in = nullptr);

// The copy pool: dos_copy_file made on one of `workers` threads while the
// caller goes on. Null when the copy cannot be handed over (no run holds the
// signal handlers, named temporary files forced, ...): then the caller copies
// with dos_copy_file itself.
// The directory a check just before a copy looked in, held open as the check
// found it (the one its path leads to, reached following no link below the
// tree roots): the copy reads or writes there without opening it again. Null
// `dir` where none is held; `host_dir` is its host path.
struct HeldDir;
struct DosLookedIn {
  std::shared_ptr<HeldDir> dir;
  std::string host_dir;
};
// `source_in` and `target_in`, when given, are the directories the check of
// source and target looked in; each is used where it is the directory of its
// path, else the directory is opened as dos_copy_file opens it.
struct DosPooledCopy;
std::shared_ptr<DosPooledCopy> dos_copy_start(const std::string& source, const std::string& target,
                                              unsigned workers,
                                              const DosLookedIn* source_in = nullptr,
                                              const DosLookedIn* target_in = nullptr);
// True once a wait for the pooled copy would not wait for a worker (no wait).
bool dos_copy_ended(const DosPooledCopy& copy);
// Waits until the pooled copy is made or has failed (not for its place: that
// is dos_copy_wait's), so that the copies before it can be waited for in one
// go. With `in_place`, until it took its place, or until it is clear that no
// worker will put it there (a copy before it failed, or it did itself): the
// copies before it are then all ended, each wait for them a short one.
void dos_copy_await(const DosPooledCopy& copy, bool in_place = false);
// Waits for the pooled copy (copies are waited for in the order they were
// started); its result as dos_copy_file gives it (a copy the worker could not
// make, where only a named temporary file can be made, is made now by
// dos_copy_file). A copy is made in an unnamed temporary file that takes the
// target's name once every copy started before it is in place: copies land in
// the order they were started, and none lands after one whose failure a wait
// gave until the caller goes on with a wait for another (a copy let go before
// then never lands). A failure is met again by dos_copy_file before it
// counts; one for space (the disk or a size limit filled) with every other
// pooled copy let go first, so that the copy is tried alone, as a serial run
// makes it (a copy let go is made again when it is waited for).
CopyStatus dos_copy_wait(DosPooledCopy& copy, int* errno_out = nullptr);

// The processors this process may run on (its affinity mask, which taskset
// and cgroup cpusets narrow), at least 1: what worker pools are sized by.
unsigned dos_usable_processors();

// From now on Ctrl+C (SIGINT) only sets a flag that dos_copy_file and
// dos_interrupt_pending see, so that a tool can stop and report it.
void dos_catch_interrupt();
bool dos_interrupt_pending();
// Keeps dos_copy_file's signal handlers in place from hold to release (a
// whole run), so that each copy need not set and restore them; between copies
// a signal reaches the handler it would have reached without them. Nests.
void dos_copy_signals_hold();
void dos_copy_signals_release();

// One command of a pipe: an external program (`program`, a host path, run with
// `argv`, argv[0] first) or, when `program` is empty, `internal`, run in a
// child process whose standard input and output are the pipe's ends.
struct DosProcessStage {
  std::string program;
  std::vector<std::string> argv;
  std::function<int()> internal;
};
// Runs the stages joined by real pipes, the first reading `input` and the last
// writing `output` (standard input and output when null), waits for all and
// returns the last stage's exit status (128 + signal number when it was killed,
// 127 when it could not be started).
int dos_run_pipeline(const std::vector<DosProcessStage>& stages, std::FILE* input,
                     std::FILE* output);
// While dos_run_pipeline and dos_run_command wait, SIGTERM, SIGHUP and SIGINT
// sent to this process are passed on to the command's processes, which get a
// moment to end (then they are killed); the terminal's mode is put back if
// one of them ended by a signal; then SIGTERM or SIGHUP is raised again
// here, and SIGINT where it ended one of them. True once after a command
// whose process ended by the interrupt (Ctrl+C), or failed after it: the
// break is the user's, not the command's failure.
bool dos_take_command_break();
// How many processes dos_run_pipeline has started in this process.
unsigned long dos_process_count();
// The host's null device opened with C stdio.
std::FILE* dos_open_null(const char* mode);
// A stream for output that goes nowhere, with no file behind it (no
// descriptor, no system calls): only for writers inside this process.
std::FILE* dos_open_discard();
// The host path of the running program.
std::string dos_self_host_path();
// True when the C stream is a terminal.
bool dos_stream_is_terminal(std::FILE* stream);

// The terminal for MORE's keys (the controlling terminal, not standard input).
bool dos_tty_open();
// One key, without echo: its first byte (an escape sequence is read whole and
// its first byte given), -1 at the end or on an error.
int dos_tty_read_key();
void dos_tty_close();
// Rows and columns of the terminal standard output writes to; 25 x 80 when
// unknown.
void dos_tty_size(int& rows, int& cols);
// Ends the process as Ctrl+C would (the default action of SIGINT).
[[noreturn]] void dos_end_by_interrupt();
// Raises SIGINT for the program's own disposition: the default ends the
// program as Ctrl+C would; a handler of its own sees it and it goes on.
void dos_raise_interrupt();
