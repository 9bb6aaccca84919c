// Reading the record's text: a whole record of the run's key or nothing.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "app/track/track_record.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal number as the record writes it, read in place up to the first
// byte that is not a digit: no '+', no leading zeros, no "-0", within 64 bits.
bool read_number(const char*& at, const char* end, bool may_be_negative, std::int64_t& value) {
  const char* digits = at;
  bool negative = digits < end && *digits == '-';
  if (negative && !may_be_negative) return false;
  if (negative) ++digits;
  std::uint64_t magnitude = 0;
  const char* past = digits;
  // More than 19 digits are refused below: what the sum then holds is no matter.
  // Eight digits at a time while eight bytes are there.
  while (end - past >= 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, past, 8);
    // Each byte's high half 3, and its low half at most 9.
    if (((bytes & 0xf0f0f0f0f0f0f0f0ull) |
         (((bytes + 0x0606060606060606ull) & 0xf0f0f0f0f0f0f0f0ull) >> 4)) !=
        0x3333333333333333ull) {
      break;
    }
    // The first byte the highest digit: pairs, then fours, then the eight.
    std::uint64_t eight = bytes - 0x3030303030303030ull;
    eight = eight * 10 + (eight >> 8);
    eight = (((eight & 0x000000ff000000ffull) * (100 + (1000000ull << 32))) +
             (((eight >> 16) & 0x000000ff000000ffull) * (1 + (10000ull << 32)))) >>
            32;
    magnitude = magnitude * 100000000 + (eight & 0xffffffffull);
    past += 8;
  }
  for (; past < end; ++past) {
    unsigned digit = static_cast<unsigned char>(*past) - unsigned{'0'};
    if (digit > 9) break;
    magnitude = magnitude * 10 + digit;
  }
  std::size_t count = static_cast<std::size_t>(past - digits);
  if (count == 0 || count > 19 || (*digits == '0' && (count > 1 || negative))) return false;
  constexpr std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
  if (magnitude > largest + (negative ? 1 : 0)) return false;
  value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  at = past;
  return true;
}

// A number that is the whole text.
bool parse_number(std::string_view text, bool may_be_negative, std::int64_t& value) {
  const char* at = text.data();
  const char* end = at + text.size();
  return read_number(at, end, may_be_negative, value) && at == end;
}

// The next number of a name's line and the blank after it, read in place.
bool take_number(const char*& at, const char* end, bool may_be_negative, std::int64_t& value) {
  const char* past = at;
  if (!read_number(past, end, may_be_negative, value) || past == end || *past != ' ') return false;
  at = past + 1;
  return true;
}

// The next space-ended field of a line.
bool take_field(std::string_view& line, std::string_view& field) {
  std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  field = line.substr(0, space);
  line.remove_prefix(space + 1);
  return true;
}

// What a byte is to a path: part of a name, a part's end, or neither.
constexpr unsigned char BYTE_NAME = 0, BYTE_SLASH = 1, BYTE_OTHER = 2;
// Any byte a name may hold: all but NUL.
constexpr std::array<unsigned char, 256> path_kinds() {
  std::array<unsigned char, 256> kinds{};
  kinds[0] = BYTE_OTHER;
  kinds['/'] = BYTE_SLASH;
  return kinds;
}
// A byte as it stands in a line: control bytes and '\\' are written escaped.
constexpr std::array<unsigned char, 256> line_kinds() {
  std::array<unsigned char, 256> kinds = path_kinds();
  for (int byte = 0; byte < 0x20; ++byte) kinds[static_cast<std::size_t>(byte)] = BYTE_OTHER;
  kinds[0x7f] = BYTE_OTHER;
  kinds['\\'] = BYTE_OTHER;
  return kinds;
}
constexpr std::array<unsigned char, 256> PATH_KINDS = path_kinds();
constexpr std::array<unsigned char, 256> BYTE_KINDS = line_kinds();

// True when the text is a path below the roots, no empty, "." or ".." part,
// each byte of it a name's byte or a slash as `kinds` tells.
bool path_of_kinds(std::string_view text, const std::array<unsigned char, 256>& kinds) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = at + text.size();
  for (;;) {
    const unsigned char* part = at;
    while (at < end && kinds[*at] == BYTE_NAME) ++at;
    std::size_t length = static_cast<std::size_t>(at - part);
    if (length == 0 || (part[0] == '.' && (length == 1 || (length == 2 && part[1] == '.')))) {
      return false;
    }
    if (at == end) return true;
    if (kinds[*at] != BYTE_SLASH) return false;
    ++at;
  }
}

// A path below the roots: no empty, "." or ".." part, no NUL.
bool valid_path(std::string_view path) {
  return path_of_kinds(path, PATH_KINDS);
}

// True when the text is a valid path with nothing escaped: its bytes are the
// name's own. False says nothing: the text is then read the long way.
bool plain_path(std::string_view text) {
  return path_of_kinds(text, BYTE_KINDS);
}

// A key line: its label, then the value escaped.
bool key_field(std::string_view line, std::string_view label, std::string& value) {
  if (line.substr(0, label.size()) != label) return false;
  value.clear();
  return track_unescape(line.substr(label.size()), value);
}

}  // namespace

bool track_unescape(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A run of plain bytes at once.
    std::size_t plain = i;
    while (plain < text.size() &&
           BYTE_KINDS[static_cast<unsigned char>(text[plain])] != BYTE_OTHER) {
      ++plain;
    }
    out.append(text.substr(i, plain - i));
    i = plain;
    if (i == text.size()) break;
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) return false;
    if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      i += 1;
      continue;
    }
    if (i + 3 >= text.size()) return false;
    if (text[i + 1] != 'x') return false;
    int high = hex_value(text[i + 2]);
    int low = hex_value(text[i + 3]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return true;
}

TrackParser::TrackParser(const TrackKey& key, TrackRecord& record, std::uint64_t text_size)
    : key_(key), record_(record), text_size_(text_size) {
  record_ = TrackRecord();
}

void TrackParser::feed(std::string_view chunk) {
  while (result_ == TRACK_PARSED && !chunk.empty()) {
    const void* end = std::memchr(chunk.data(), '\n', chunk.size());
    if (end == nullptr) {
      carry_.append(chunk);
      return;
    }
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - chunk.data());
    if (carry_.empty()) {
      line(chunk.substr(0, length));
    } else {
      carry_.append(chunk.substr(0, length));
      line(carry_);
      carry_.clear();
    }
    chunk.remove_prefix(length + 1);
  }
}

TrackParser::TrackParser(const TrackParser& first, TrackRecord& part, std::uint64_t text_size)
    : key_(first.key_),
      record_(part),
      text_size_(text_size),
      stage_(STAGE_NAMES),
      names_(first.names_),
      name_bytes_(first.name_bytes_) {
  record_ = TrackRecord();
  // Reserved, not yet used: what the part cannot hold is never touched.
  record_.entries.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(names_, text_size / 10)));
  record_.names.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(name_bytes_, text_size)));
}

int TrackParser::finish_with(TrackParser& later) {
  TrackRecord& part = later.record_;
  // This part stops cleanly at the split, and its last name comes before the
  // later part's first.
  if (result_ == TRACK_PARSED && (!carry_.empty() || stage_ != STAGE_NAMES ||
                                  (!record_.entries.empty() && !part.entries.empty() &&
                                   !(record_.name(record_.entries.size() - 1) < part.name(0))))) {
    result_ = TRACK_PARSE_DAMAGED;
  }
  if (result_ == TRACK_PARSED) result_ = later.result_;
  if (result_ == TRACK_PARSED) {
    auto offset = static_cast<std::uint32_t>(record_.names.size());
    record_.names.append(part.names);
    for (TrackEntry entry : part.entries) {
      entry.name_end += offset;
      record_.entries.push_back(entry);
    }
  }
  part = TrackRecord();
  // The whole now ends as the later part ended.
  carry_.swap(later.carry_);
  stage_ = later.stage_;
  end_count_ = later.end_count_;
  return finish();
}

int TrackParser::finish() {
  // Cut short: a last line without its line feed, or no end line.
  if (result_ == TRACK_PARSED && (!carry_.empty() || stage_ != STAGE_AFTER_END)) {
    result_ = TRACK_PARSE_DAMAGED;
  }
  // As many names and name bytes as the header and the end line say.
  if (result_ == TRACK_PARSED &&
      (static_cast<std::uint64_t>(end_count_) != record_.entries.size() ||
       record_.entries.size() != names_ || record_.names.size() != name_bytes_)) {
    result_ = TRACK_PARSE_DAMAGED;
  }
  if (result_ != TRACK_PARSED) record_ = TrackRecord();
  return result_;
}

void TrackParser::line(std::string_view line) {
  switch (stage_) {
    case STAGE_VERSION: {
      constexpr std::string_view label = "KELDAR record ";
      if (line.substr(0, label.size()) != label) {
        result_ = TRACK_PARSE_DAMAGED;
      } else if (line != "KELDAR record 1") {
        result_ = TRACK_PARSE_OTHER_VERSION;
      }
      break;
    }
    case STAGE_ROOT1:
    case STAGE_ROOT2: {
      std::string& root = stored_.roots[stage_ == STAGE_ROOT1 ? 0 : 1];
      if (!key_field(line, "root ", root) || root.empty() || root[0] != '/' ||
          (stage_ == STAGE_ROOT2 && root < stored_.roots[0])) {
        result_ = TRACK_PARSE_DAMAGED;
      }
      break;
    }
    case STAGE_PATTERN:
      if (!key_field(line, "pattern ", stored_.pattern)) result_ = TRACK_PARSE_DAMAGED;
      break;
    case STAGE_SUBDIRS:
      if (line != "subdirs 0" && line != "subdirs 1") {
        result_ = TRACK_PARSE_DAMAGED;
        break;
      }
      stored_.subdirs = line == "subdirs 1";
      if (!(stored_ == key_)) result_ = TRACK_PARSE_OTHER_KEY;
      break;
    case STAGE_SIZES:
      sizes(line);
      break;
    case STAGE_NAMES:
      if (line.substr(0, 4) == "end ") {
        // The counts are checked once the whole is read.
        if (!parse_number(line.substr(4), false, end_count_)) result_ = TRACK_PARSE_DAMAGED;
        stage_ = STAGE_AFTER_END;
        return;
      }
      name(line);
      return;
    default:  // anything after the end line
      result_ = TRACK_PARSE_DAMAGED;
      return;
  }
  ++stage_;
}

// "names COUNT BYTES": what the arena and the entries need, reserved at once.
void TrackParser::sizes(std::string_view line) {
  constexpr std::string_view label = "names ";
  std::string_view field;
  std::int64_t count = 0, bytes = 0;
  bool labelled = line.substr(0, label.size()) == label;
  line.remove_prefix(std::min(line.size(), label.size()));
  if (!labelled || !take_field(line, field) || !parse_number(field, false, count) ||
      !parse_number(line, false, bytes)) {
    result_ = TRACK_PARSE_DAMAGED;
    return;
  }
  // A line holds a name of at least one byte and four numbers of at least one
  // digit each: what the text cannot hold is damage, never a reservation.
  std::uint64_t most_names = text_size_ / 10;
  if (static_cast<std::uint64_t>(count) > most_names ||
      static_cast<std::uint64_t>(bytes) > std::min<std::uint64_t>(text_size_, UINT32_MAX)) {
    result_ = TRACK_PARSE_DAMAGED;
    return;
  }
  names_ = static_cast<std::uint64_t>(count);
  name_bytes_ = static_cast<std::uint64_t>(bytes);
  record_.entries.reserve(static_cast<std::size_t>(names_));
  record_.names.reserve(static_cast<std::size_t>(name_bytes_));
}

void TrackParser::name(std::string_view line) {
  TrackEntry entry;
  const char* at = line.data();
  const char* end = at + line.size();
  for (int side = 0; side < 2; ++side) {
    if (!take_number(at, end, false, entry.sides[side].size) ||
        !take_number(at, end, true, entry.sides[side].mtime_ns)) {
      result_ = TRACK_PARSE_DAMAGED;
      return;
    }
  }
  std::size_t begin = record_.names.size();
  std::string_view text(at, static_cast<std::size_t>(end - at));
  bool fine = record_.entries.size() < names_;
  if (fine && plain_path(text)) {
    fine = begin + text.size() <= name_bytes_;  // more than the header says: never grown
    if (fine) record_.names.append(text);
  } else {
    fine = fine && track_unescape(text, record_.names) &&
           valid_path(std::string_view(record_.names).substr(begin));
  }
  std::string_view name = std::string_view(record_.names).substr(begin);
  // Names come in byte order, each once: a name out of order or twice is damage.
  if (!fine || record_.names.size() > name_bytes_ ||
      (!record_.entries.empty() && !(record_.name(record_.entries.back()) < name))) {
    result_ = TRACK_PARSE_DAMAGED;
    return;
  }
  entry.name_end = static_cast<std::uint32_t>(record_.names.size());
  record_.entries.push_back(entry);
}

std::uint64_t track_split_at(std::uint64_t size, std::string_view from_middle) {
  std::size_t end = from_middle.find('\n');
  if (end == std::string_view::npos) return 0;
  std::uint64_t split = track_split_middle(size) + end + 1;
  return split < size ? split : 0;
}

int track_parse(std::string_view text, const TrackKey& key, TrackRecord& record) {
  TrackParser parser(key, record, text.size());
  parser.feed(text);
  return parser.finish();
}

bool operator==(const TrackKey& a, const TrackKey& b) {
  return a.roots[0] == b.roots[0] && a.roots[1] == b.roots[1] && a.pattern == b.pattern &&
         a.subdirs == b.subdirs;
}
