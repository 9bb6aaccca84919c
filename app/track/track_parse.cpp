// Reading the record's text: a whole record of the run's key or nothing.
#include <algorithm>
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

// A decimal number as the record writes it: no '+', no leading zeros, no "-0",
// within 64 bits.
bool parse_number(std::string_view text, bool may_be_negative, std::int64_t& value) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) {
    if (!may_be_negative) return false;
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 19 || (text[0] == '0' && (text.size() > 1 || negative))) {
    return false;
  }
  std::uint64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');  // 19 digits cannot wrap
  }
  constexpr std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
  if (magnitude > largest + (negative ? 1 : 0)) return false;
  value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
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

// A path below the roots: no empty, "." or ".." part, no NUL.
bool valid_path(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  for (;;) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

// Splits the text into lines, each ended by a line feed.
struct Lines {
  std::string_view rest;
  bool next(std::string_view& line) {
    const void* end = std::memchr(rest.data(), '\n', rest.size());
    if (end == nullptr) return false;
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - rest.data());
    line = rest.substr(0, length);
    rest.remove_prefix(length + 1);
    return true;
  }
};

bool key_line(Lines& lines, std::string_view label, std::string& value) {
  std::string_view line;
  if (!lines.next(line) || line.substr(0, label.size()) != label) return false;
  value.clear();
  return track_unescape(line.substr(label.size()), value);
}

}  // namespace

bool track_unescape(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) return false;
    if (byte != '\\') {
      out += text[i];
      continue;
    }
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

namespace {

int parse_record(std::string_view text, const TrackKey& key, TrackRecord& record) {
  Lines lines{text};
  std::string_view line;
  if (!lines.next(line)) return TRACK_PARSE_DAMAGED;
  constexpr std::string_view version_label = "KELDAR record ";
  if (line.substr(0, version_label.size()) != version_label) return TRACK_PARSE_DAMAGED;
  if (line != "KELDAR record 1") return TRACK_PARSE_OTHER_VERSION;

  TrackKey stored;
  std::string subdirs;
  if (!key_line(lines, "root ", stored.roots[0]) || !key_line(lines, "root ", stored.roots[1]) ||
      !key_line(lines, "pattern ", stored.pattern) || !key_line(lines, "subdirs ", subdirs) ||
      (subdirs != "0" && subdirs != "1") || stored.roots[0].empty() || stored.roots[0][0] != '/' ||
      stored.roots[1].empty() || stored.roots[1][0] != '/' || stored.roots[1] < stored.roots[0]) {
    return TRACK_PARSE_DAMAGED;
  }
  stored.subdirs = subdirs == "1";
  if (!(stored == key)) return TRACK_PARSE_OTHER_KEY;

  // One entry a line, reserved exactly; the names' bytes are fewer than the lines'.
  record.entries.reserve(
      static_cast<std::size_t>(std::count(lines.rest.begin(), lines.rest.end(), '\n')));
  record.names.reserve(lines.rest.size());
  std::string name;
  for (;;) {
    if (!lines.next(line)) return TRACK_PARSE_DAMAGED;  // cut short: no end line
    if (line.substr(0, 4) == "end ") break;
    TrackEntry entry;
    std::string_view field;
    for (int side = 0; side < 2; ++side) {
      if (!take_field(line, field) || !parse_number(field, false, entry.sides[side].size) ||
          !take_field(line, field) || !parse_number(field, true, entry.sides[side].mtime_ns)) {
        return TRACK_PARSE_DAMAGED;
      }
    }
    name.clear();
    if (!track_unescape(line, name) || !valid_path(name)) return TRACK_PARSE_DAMAGED;
    // Names come in byte order, each once: a name out of order or twice is damage.
    if (!record.entries.empty() && !(record.name(record.entries.back()) < name)) {
      return TRACK_PARSE_DAMAGED;
    }
    if (record.names.size() + name.size() > std::numeric_limits<std::uint32_t>::max()) {
      return TRACK_PARSE_DAMAGED;
    }
    entry.name_at = static_cast<std::uint32_t>(record.names.size());
    entry.name_length = static_cast<std::uint32_t>(name.size());
    record.names += name;
    record.entries.push_back(entry);
  }
  std::int64_t count = 0;
  if (!parse_number(line.substr(4), false, count) ||
      static_cast<std::uint64_t>(count) != record.entries.size() || !lines.rest.empty()) {
    return TRACK_PARSE_DAMAGED;
  }
  return TRACK_PARSED;
}

}  // namespace

int track_parse(std::string_view text, const TrackKey& key, TrackRecord& record) {
  record.names.clear();
  record.entries.clear();
  int result = parse_record(text, key, record);
  if (result != TRACK_PARSED) {
    record = TrackRecord();
    return result;
  }
  // The arena was reserved for the whole text; it keeps only the names' bytes.
  record.names.shrink_to_fit();
  return TRACK_PARSED;
}

bool operator==(const TrackKey& a, const TrackKey& b) {
  return a.roots[0] == b.roots[0] && a.roots[1] == b.roots[1] && a.pattern == b.pattern &&
         a.subdirs == b.subdirs;
}

std::size_t TrackRecord::lower_bound(std::string_view name) const {
  auto at = std::lower_bound(entries.begin(), entries.end(), name,
                             [this](const TrackEntry& entry, std::string_view wanted) {
                               return this->name(entry) < wanted;
                             });
  return static_cast<std::size_t>(at - entries.begin());
}

long TrackRecord::find(std::string_view name) const {
  std::size_t at = lower_bound(name);
  if (at < entries.size() && this->name(entries[at]) == name) return static_cast<long>(at);
  return -1;
}
