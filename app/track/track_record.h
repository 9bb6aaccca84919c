// The record as it is held and as it is written. Private to app/track.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/track/track.h"

// What decides which record a run uses: its two canonical roots in byte order,
// the pattern and /s.
struct TrackKey {
  std::string roots[2];
  std::string pattern;
  bool subdirs = false;
};
bool operator==(const TrackKey& a, const TrackKey& b);

// One name of a record: where its bytes end in the record's arena (they begin
// where the entry before it ends: names are added in the entries' order) and
// both sides' stamps in the record's order of the roots. Fixed size (40
// bytes), no allocation of its own.
struct TrackEntry {
  std::uint32_t name_end = 0;
  std::uint32_t change : 2 = 0;  // what this run reported (see track_run.cpp)
  std::uint32_t extra : 30 = 0;  // new stamps of a restamped name: their number + 1
  TrackStamp sides[2];
};

static_assert(sizeof(TrackEntry) == 40, "an entry costs 40 bytes a name");

// Names with their entries: one arena of bytes, fixed-size entries, and an
// open-addressed index by a hash of the name.
struct TrackRecord {
  std::string names;                // every name's bytes, one after another
  std::vector<TrackEntry> entries;  // no name twice; in byte order in a record read from a file
  // By hash of its name: the hash's low half, then the entry number + 1 in
  // the low 32 bits; 0 when free.
  std::vector<std::uint64_t> slots;

  std::string_view name(std::size_t number) const {
    std::uint32_t begin = number == 0 ? 0 : entries[number - 1].name_end;
    return std::string_view(names).substr(begin, entries[number].name_end - begin);
  }
  // `entry` is one of entries.
  std::string_view name(const TrackEntry& entry) const {
    return name(static_cast<std::size_t>(&entry - entries.data()));
  }
  // The first entry whose name is not below `name` in byte order (entries in byte order).
  std::size_t lower_bound(std::string_view name) const;
  // The entry of name, or -1. A record in byte order with no index is
  // searched in that order; it gets its index once searched often.
  long find(std::string_view name);
  // Builds the index over every entry (no name held twice).
  void index();
  // The entry of name, added (all zero) when missing.
  std::uint32_t add(std::string_view name);

 private:
  // The slot of name (of that hash), or the free slot where it would go.
  std::size_t slot_of(std::string_view name, std::uint64_t hash) const;
  void grow_index(std::size_t names);
  // The entry found last: names are mostly looked up in the order they are
  // held, so the one found next is often this one or the one after it.
  std::size_t last_found_ = 0;
  std::size_t searches_ = 0;  // searches in byte order so far
};

// The file name of a key's record: a hash of the key, in hex.
std::string track_file_stem(const TrackKey& key);

constexpr int TRACK_PARSED = 0;
constexpr int TRACK_PARSE_DAMAGED = 1;
constexpr int TRACK_PARSE_OTHER_VERSION = 2;
constexpr int TRACK_PARSE_OTHER_KEY = 3;

// Reads a record's text piece by piece, as it comes from the file, into the
// record. Anything but a whole record of the key is refused, and the record
// is then left empty.
class TrackParser {
 public:
  TrackParser(const TrackKey& key, TrackRecord& record, std::uint64_t text_size);
  void feed(std::string_view piece);
  int finish();  // TRACK_PARSED or why not

  // A large record is read in two parts at once, split at a line's start
  // among its names. This parser reads the later part, from there to the end
  // of the text, into a record of its own; `first` has read the header.
  TrackParser(const TrackParser& first, TrackRecord& part, std::uint64_t text_size);
  // True once the header is read whole and the names have begun.
  bool reading_names() const { return result_ == TRACK_PARSED && stage_ == STAGE_NAMES; }
  // For the parser of the first part, its text ended at the split: the later
  // part's names join its own, and the whole is checked as finish() checks
  // one text. The later part's record is left empty.
  int finish_with(TrackParser& later);

 private:
  enum Stage {
    STAGE_VERSION,
    STAGE_ROOT1,
    STAGE_ROOT2,
    STAGE_PATTERN,
    STAGE_SUBDIRS,
    STAGE_SIZES,
    STAGE_NAMES,
    STAGE_AFTER_END
  };
  void line(std::string_view line);
  void sizes(std::string_view line);
  void name(std::string_view line);

  const TrackKey& key_;
  TrackRecord& record_;
  std::uint64_t text_size_;
  int result_ = TRACK_PARSED;
  int stage_ = STAGE_VERSION;
  std::string carry_;  // a line begun in an earlier piece
  TrackKey stored_;
  std::uint64_t names_ = 0, name_bytes_ = 0;
  std::int64_t end_count_ = -1;  // the end line's count
};
// A large record is read in two parts at once, split at the start of the
// line after the middle of its text. The middle of a text of `size` bytes:
constexpr std::uint64_t track_split_middle(std::uint64_t size) {
  return size / 2;
}
// Where the later part begins, given the text's bytes from its middle on (at
// least a line's worth); 0 when no line starts there before the end.
std::uint64_t track_split_at(std::uint64_t size, std::string_view from_middle);

// The whole text at once.
int track_parse(std::string_view text, const TrackKey& key, TrackRecord& record);

// The record's text, piece by piece: the header (with the number of names and
// of their bytes), one line per name, the end.
void track_format_header(const TrackKey& key, std::size_t names, std::size_t name_bytes,
                         std::string& out);
void track_format_name(std::string_view path, const TrackStamp sides[2], std::string& out);
void track_format_end(std::size_t count, std::string& out);

// Names as they stand in a line: '\\' and control bytes as \xHH or "\\\\".
void track_escape(std::string_view bytes, std::string& out);
// False when the text holds a bad escape or a raw control byte.
bool track_unescape(std::string_view text, std::string& out);
