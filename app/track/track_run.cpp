// The record a run has open: what the last run left, what this run reports,
// and the new record written from both at the end.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "app/track/track.h"
#include "app/track/track_record.h"
#include "host/state/state.h"

namespace {

// What a run reported of a name.
constexpr std::uint32_t REPORT_NONE = 0;
constexpr std::uint32_t REPORT_SAME = 1;
constexpr std::uint32_t REPORT_PRESENT = 2;
constexpr std::uint32_t REPORT_GONE = 3;

// Marks of a directory path.
constexpr std::uint8_t MARK_DONE = 1;  // read whole on both sides
constexpr std::uint8_t MARK_SEEN = 2;  // reported, or something below it was

// A record larger than this is refused: the arena's offsets are 32 bits.
constexpr std::uint64_t MAX_RECORD_BYTES = std::uint64_t{2} << 30;
// No record to read (beside what the parser finds).
constexpr int TRACK_PARSE_MISSING = 100;
// The record is read and written a piece of this size at a time.
constexpr std::size_t PIECE_BYTES = std::size_t{64} << 10;
// A record at least this large is read in two parts at once.
constexpr std::uint64_t SPLIT_BYTES = std::uint64_t{1} << 20;

using Sides = std::array<TrackStamp, 2>;

struct Session {
  bool open = false;
  bool writable = false;  // the lock is held and the record's place is known
  int status = TRACK_FIRST;
  bool swapped = false;  // the run's side 1 is the record's second root
  std::string no_place;  // why no record can be kept, when not writable
  TrackKey key;
  std::string record_path;
  StateLock lock;
  TrackRecord old;
  std::vector<Sides> new_sides;  // stamps of old names found the same with other stamps
  TrackRecord new_names;         // names the old record does not hold: the report, the stamps
  TrackRecord marks;             // directories: their marks in change
  std::string seen_dir;          // the directory last marked seen, with those above it
};

Session session;
std::string last_record_path;

std::string filled(const char* text, const std::string& value) {
  int length = std::snprintf(nullptr, 0, text, value.c_str());
  std::string out(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(out.data(), out.size(), text, value.c_str());
  out.pop_back();
  return out;
}

bool equal(const TrackStamp& a, const TrackStamp& b) {
  return a.size == b.size && a.mtime_ns == b.mtime_ns;
}

// The stamps in the record's order from the run's, or back.
Sides in_order(TrackStamp first, TrackStamp second) {
  return session.swapped ? Sides{second, first} : Sides{first, second};
}

void mark(std::string_view path, std::uint8_t flag) {
  session.marks.entries[session.marks.add(path)].change |= flag;
}

bool marked(std::string_view path, std::uint8_t flag) {
  long number = session.marks.find(path);
  return number >= 0 &&
         (session.marks.entries[static_cast<std::size_t>(number)].change & flag) != 0;
}

bool holds_below(std::string_view dir_path) {
  const TrackRecord& old = session.old;
  if (dir_path.empty()) return !old.entries.empty();
  static std::string prefix;  // one buffer for every call
  prefix.assign(dir_path);
  prefix += '/';
  std::size_t at = old.lower_bound(prefix);
  return at < old.entries.size() && old.name(old.entries[at]).substr(0, prefix.size()) == prefix;
}

// A name reported on a side: its directories are there, and so is the name
// itself where the old record has names below it (a file of the old record
// has none).
void mark_seen(std::string_view path, bool old_file) {
  if (!old_file && holds_below(path)) mark(path, MARK_SEEN);
  std::size_t last_slash = path.rfind('/');
  if (last_slash == std::string_view::npos || last_slash == 0) return;
  // Names come a directory at a time: the last one marked needs no lookup.
  if (path.substr(0, last_slash) == session.seen_dir) return;
  for (std::size_t slash = last_slash; slash != std::string_view::npos && slash > 0;
       slash = path.rfind('/', slash - 1)) {
    std::string_view dir = path.substr(0, slash);
    if (marked(dir, MARK_SEEN)) break;  // so are the ones above it
    mark(dir, MARK_SEEN);
  }
  session.seen_dir.assign(path.substr(0, last_slash));
}

void report(const TrackPlace& place, std::uint32_t kind, const Sides* sides) {
  std::string_view path = place.path;
  if (!session.open || path.empty()) return;
  long at = place.entry;
  if (kind != REPORT_GONE) mark_seen(path, at >= 0);
  if (at >= 0) {
    TrackEntry& entry = session.old.entries[static_cast<std::size_t>(at)];
    entry.change = kind;
    if (kind == REPORT_SAME &&
        !(equal((*sides)[0], entry.sides[0]) && equal((*sides)[1], entry.sides[1]))) {
      if (entry.extra == 0) {
        session.new_sides.push_back(*sides);
        entry.extra = static_cast<std::uint32_t>(session.new_sides.size());
      } else {
        session.new_sides[entry.extra - 1] = *sides;
      }
    } else if (kind == REPORT_SAME) {
      entry.extra = 0;
    }
    return;
  }
  long known = session.new_names.find(path);
  if (known < 0 && kind != REPORT_SAME) return;  // nothing to keep or drop
  TrackEntry& entry = session.new_names.entries[session.new_names.add(path)];
  entry.change = kind;
  if (sides != nullptr) std::copy(sides->begin(), sides->end(), entry.sides);
}

// True when the directory `dir` is on neither side now: a done directory above
// it holds no reported name on the way down to it.
bool directory_lost(std::string_view dir) {
  while (!dir.empty()) {
    std::size_t slash = dir.rfind('/');
    std::string_view parent = slash == std::string_view::npos ? "" : dir.substr(0, slash);
    if (marked(parent, MARK_DONE) && !marked(dir, MARK_SEEN)) return true;
    dir = parent;
  }
  return false;
}

// True when an old name nobody reported is on neither side now.
bool untouched_name_gone(std::string_view path, std::string_view& last_dir, bool& last_lost) {
  std::size_t slash = path.rfind('/');
  std::string_view dir = slash == std::string_view::npos ? "" : path.substr(0, slash);
  if (marked(dir, MARK_DONE) && !marked(path, MARK_SEEN)) return true;
  if (dir != last_dir) {
    last_dir = dir;
    last_lost = directory_lost(dir);
  }
  return last_lost;
}

// The names found the same that the old record lacks, in byte order.
std::vector<std::uint32_t> added_names() {
  std::vector<std::uint32_t> added;
  const std::vector<TrackEntry>& entries = session.new_names.entries;
  for (std::uint32_t number = 0; number < entries.size(); ++number) {
    if (entries[number].change == REPORT_SAME) added.push_back(number);
  }
  std::sort(added.begin(), added.end(), [](std::uint32_t a, std::uint32_t b) {
    return session.new_names.name(session.new_names.entries[a]) <
           session.new_names.name(session.new_names.entries[b]);
  });
  return added;
}

// Marks the old names that are on neither side now as gone; true when the new
// record differs from the old in its old names.
bool settle_old_names() {
  bool changed = false;
  std::string_view last_dir = "\x01";  // no directory has this name
  bool last_lost = false;
  for (TrackEntry& entry : session.old.entries) {
    if (entry.change == REPORT_NONE &&
        untouched_name_gone(session.old.name(entry), last_dir, last_lost)) {
      entry.change = REPORT_GONE;
    }
    if (entry.change == REPORT_GONE || (entry.change == REPORT_SAME && entry.extra != 0)) {
      changed = true;
    }
  }
  return changed;
}

// Writes the new record: the old names kept, with new stamps where found the
// same, and the added names, all in byte order, a piece at a time.
bool write_new_record(const std::vector<std::uint32_t>& added, std::string& error) {
  std::size_t count = added.size();
  std::size_t name_bytes = 0;
  for (std::uint32_t number : added) name_bytes += session.new_names.name(number).size();
  for (const TrackEntry& entry : session.old.entries) {
    if (entry.change == REPORT_GONE) continue;
    ++count;
    name_bytes += session.old.name(entry).size();
  }
  StateWriter writer;
  if (!state_write_open(session.record_path, writer, error)) return false;
  std::string text;
  text.reserve(PIECE_BYTES + 4096);
  bool fine = true;
  auto flush = [&](bool always) {
    if (fine && (always || text.size() >= PIECE_BYTES)) {
      fine = state_write_some(writer, text, error);
      text.clear();
    }
  };
  track_format_header(session.key, count, name_bytes, text);
  std::size_t next_added = 0;
  auto add_names_before = [&](const std::string_view* name) {
    for (; next_added < added.size(); ++next_added) {
      const TrackEntry& entry = session.new_names.entries[added[next_added]];
      std::string_view added_name = session.new_names.name(entry);
      if (name != nullptr && !(added_name < *name)) break;
      track_format_name(added_name, entry.sides, text);
      flush(false);
    }
  };
  for (const TrackEntry& entry : session.old.entries) {
    if (entry.change == REPORT_GONE) continue;
    std::string_view name = session.old.name(entry);
    bool restamped = entry.change == REPORT_SAME && entry.extra != 0;
    add_names_before(&name);
    track_format_name(name, restamped ? session.new_sides[entry.extra - 1].data() : entry.sides,
                      text);
    flush(false);
  }
  add_names_before(nullptr);
  track_format_end(count, text);
  flush(true);
  if (!fine) {
    state_write_cancel(writer);
    return false;
  }
  return state_write_finish(writer, error);
}

// A range of the record's file, read and parsed piece by piece: the first
// part on the program's thread, the later part of a large record on a worker
// meanwhile. `stop` is where the range ends; at the end of the file (`size`,
// as it was when opened) the file is read on until it ends.
struct RangeRead {
  const StateReader* reader = nullptr;
  std::uint64_t at = 0, stop = 0, size = 0;
  TrackParser* parser = nullptr;
  bool unreadable = false;
  bool changed = false;  // not of the size the file had when opened
};

// Reads the range from where it stands. With until_names, stops once the
// parser has read the header and the names have begun: true then.
bool read_range(RangeRead& range, bool until_names) {
  std::vector<char> piece(PIECE_BYTES);
  std::string error;
  for (;;) {
    std::size_t wanted = piece.size();
    if (range.stop < range.size) {
      wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, range.stop - range.at));
    }
    if (wanted == 0) break;
    long got = state_read_at(*range.reader, range.at, piece.data(), wanted, error);
    if (got < 0) {
      range.unreadable = true;
      return false;
    }
    if (got == 0) break;
    range.at += static_cast<std::uint64_t>(got);
    if (range.at > range.size) break;  // grown while read: not the record that was opened
    range.parser->feed(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    if (until_names && range.parser->reading_names()) return true;
  }
  range.changed = range.at != range.stop;
  return false;
}

void read_later_part(void* data) {
  read_range(*static_cast<RangeRead*>(data), false);
}

// Where a record of `size` bytes is split, once its header is read; 0 for
// no split (a small record, or no line's end found near its middle).
std::uint64_t split_point(const StateReader& reader, std::uint64_t size) {
  if (size < SPLIT_BYTES) return 0;
  char piece[4096];
  std::string error;
  long got = state_read_at(reader, track_split_middle(size), piece, sizeof piece, error);
  if (got <= 0) return 0;
  return track_split_at(size, std::string_view(piece, static_cast<std::size_t>(got)));
}

// Reads the old record into the session: what the parser found, or
// TRACK_PARSE_MISSING, or -1 with the warning in message. A large record's
// later half is read on a worker meanwhile.
int read_old_record(std::string& message) {
  StateReader reader;
  std::uint64_t size = 0;
  std::string error;
  int opened = state_read_open(session.record_path, reader, size, error);
  if (opened == STATE_READ_MISSING) return TRACK_PARSE_MISSING;
  if (opened != STATE_READ_OK) {
    message = filled(TRACK_TEXT_UNREADABLE, session.record_path);
    return -1;
  }
  if (size > MAX_RECORD_BYTES) {
    state_read_close(reader);
    message = filled(TRACK_TEXT_TOO_LARGE, session.record_path);
    return -1;
  }
  TrackParser parser(session.key, session.old, size);
  TrackRecord later_record;
  std::optional<TrackParser> later_parser;
  RangeRead first{&reader, 0, size, size, &parser};
  RangeRead later;
  StateWorker worker;
  bool split = false;
  if (read_range(first, true)) {
    std::uint64_t at = first.at < size ? split_point(reader, size) : 0;
    if (at > first.at) {
      later_parser.emplace(parser, later_record, size - at);
      later = RangeRead{&reader, at, size, size, &*later_parser};
      split = state_worker_start(worker, read_later_part, &later);
      if (split) first.stop = at;
    }
    read_range(first, false);
  }
  state_worker_join(worker);
  state_read_close(reader);
  int parsed = split ? parser.finish_with(*later_parser) : parser.finish();
  if (first.unreadable || later.unreadable) {
    session.old = TrackRecord();
    message = filled(TRACK_TEXT_UNREADABLE, session.record_path);
    return -1;
  }
  if (parsed == TRACK_PARSED && (first.changed || later.changed)) {
    // Changed while read: not what was opened.
    session.old = TrackRecord();
    return TRACK_PARSE_DAMAGED;
  }
  return parsed;
}

void close_session() {
  state_unlock(session.lock);
  session = Session();
}

}  // namespace

int track_open(std::string_view host_root1, std::string_view host_root2, std::string_view pattern,
               bool subdirs, std::string& message) {
  close_session();
  message.clear();
  session.open = true;
  session.status = TRACK_BAD;
  std::string dir, roots[2], error;
  if (!state_directory(dir, error) || !state_canonical_path(host_root1, roots[0], error) ||
      !state_canonical_path(host_root2, roots[1], error)) {
    session.no_place = error;
    message = filled(TRACK_TEXT_NO_PLACE, error);
    return TRACK_BAD;
  }
  session.swapped = roots[1] < roots[0];
  session.key.roots[0] = session.swapped ? roots[1] : roots[0];
  session.key.roots[1] = session.swapped ? roots[0] : roots[1];
  session.key.pattern = pattern;
  session.key.subdirs = subdirs;
  std::string stem = dir + "/" + track_file_stem(session.key);
  session.record_path = stem + ".record";
  last_record_path = session.record_path;

  int locked = state_lock(stem + ".lock", session.lock, error);
  if (locked == STATE_LOCK_BUSY) {
    message = filled(TRACK_TEXT_BUSY, session.record_path);
    close_session();
    return TRACK_BUSY;
  }
  if (locked != STATE_LOCK_TAKEN) {
    session.no_place = error;
    message = filled(TRACK_TEXT_NO_PLACE, error);
    return TRACK_BAD;
  }
  session.writable = true;

  int parsed = read_old_record(message);
  if (parsed < 0) return TRACK_BAD;
  if (parsed == TRACK_PARSE_MISSING) {
    session.status = TRACK_FIRST;
    return TRACK_FIRST;
  }
  if (parsed != TRACK_PARSED) {
    const char* why = parsed == TRACK_PARSE_OTHER_VERSION ? TRACK_TEXT_OTHER_VERSION
                      : parsed == TRACK_PARSE_OTHER_KEY   ? TRACK_TEXT_OTHER_PAIR
                                                          : TRACK_TEXT_DAMAGED;
    message = filled(why, session.record_path);
    return TRACK_BAD;
  }
  session.status = TRACK_READY;
  return TRACK_READY;
}

TrackPlace track_place(std::string_view path) {
  TrackPlace place;
  place.path = path;
  if (session.open && !path.empty()) place.entry = session.old.find(path);
  return place;
}

bool track_lookup(std::string_view path, TrackStamp& side1, TrackStamp& side2) {
  return track_lookup(track_place(path), side1, side2);
}

bool track_lookup(const TrackPlace& place, TrackStamp& side1, TrackStamp& side2) {
  if (!session.open || place.entry < 0) return false;
  const TrackEntry& entry = session.old.entries[static_cast<std::size_t>(place.entry)];
  side1 = entry.sides[session.swapped ? 1 : 0];
  side2 = entry.sides[session.swapped ? 0 : 1];
  return true;
}

bool track_holds_below(std::string_view dir_path) {
  return session.open && holds_below(dir_path);
}

void track_found_same(std::string_view path, TrackStamp side1, TrackStamp side2) {
  track_found_same(track_place(path), side1, side2);
}

void track_found_same(const TrackPlace& place, TrackStamp side1, TrackStamp side2) {
  Sides sides = in_order(side1, side2);
  report(place, REPORT_SAME, &sides);
}

void track_found_present(std::string_view path) {
  report(track_place(path), REPORT_PRESENT, nullptr);
}

void track_found_present(const TrackPlace& place) {
  report(place, REPORT_PRESENT, nullptr);
}

void track_found_gone(std::string_view path) {
  report(track_place(path), REPORT_GONE, nullptr);
}

void track_dir_done(std::string_view dir_path) {
  if (session.open) mark(dir_path, MARK_DONE);
}

bool track_commit(std::string& message) {
  message.clear();
  if (!session.open) return true;
  if (!session.writable) {
    message = filled(TRACK_TEXT_NO_PLACE, session.no_place);
    close_session();
    return false;
  }
  std::vector<std::uint32_t> added = added_names();
  bool changed = settle_old_names() || !added.empty() || session.status != TRACK_READY;
  state_remove_temporary(session.record_path);
  bool written = true;
  std::string error;
  if (changed && !write_new_record(added, error)) {
    message = filled(TRACK_TEXT_NOT_WRITTEN, session.record_path);
    written = false;
  }
  close_session();
  return written;
}

void track_abandon() {
  close_session();
}

std::string track_record_path() {
  return last_record_path;
}
