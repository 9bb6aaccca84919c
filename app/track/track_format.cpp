// Writing the record's text.
#include <charconv>

#include "app/track/track_record.h"

namespace {

// Turns a run's record into the text TrackParser reads: header, one line per name, end line, each
// appended to out. The caller must keep that order and pass names in ascending byte order, or the
// parser calls the record damaged. track_file_stem derives a fixed-length name from the same key.
constexpr const char* HEX = "0123456789abcdef";

void append_number(std::int64_t value, std::string& out) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

// A line feed in a name becomes \x0a, so it cannot end the line early. Spaces stay, as the path is
// a line's last field.
void track_escape(std::string_view bytes, std::string& out) {
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += HEX[byte >> 4];
      out += HEX[byte & 15];
    } else {
      out += c;
    }
  }
}

// name_bytes counts names before escaping, since the parser compares it with the unescaped total.
void track_format_header(const TrackKey& key, std::size_t names, std::size_t name_bytes,
                         std::string& out) {
  out += "KELDAR record 1\nroot ";
  track_escape(key.roots[0], out);
  out += "\nroot ";
  track_escape(key.roots[1], out);
  out += "\npattern ";
  track_escape(key.pattern, out);
  out += key.subdirs ? "\nsubdirs 1\nnames " : "\nsubdirs 0\nnames ";
  append_number(static_cast<std::int64_t>(names), out);
  out += ' ';
  append_number(static_cast<std::int64_t>(name_bytes), out);
  out += '\n';
}

void track_format_name(std::string_view path, const TrackStamp sides[2], std::string& out) {
  for (int side = 0; side < 2; ++side) {
    append_number(sides[side].size, out);
    out += ' ';
    append_number(sides[side].mtime_ns, out);
    out += ' ';
  }
  track_escape(path, out);
  out += '\n';
}

void track_format_end(std::size_t count, std::string& out) {
  out += "end ";
  append_number(static_cast<std::int64_t>(count), out);
  out += '\n';
}

// Swapped roots give another stem, so they must come ordered; the parser too refuses a second root
// below the first.
std::string track_file_stem(const TrackKey& key) {
  // FNV-1a, 64 bits; a collision is caught by the key stored in the file.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&hash](std::string_view bytes) {
    for (char c : bytes) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3ull;
    }
    // The length goes in too: bytes moved from one part to the next give another hash.
    for (std::size_t length = bytes.size(), i = 0; i < 8; ++i, length >>= 8) {
      hash ^= length & 0xff;
      hash *= 0x100000001b3ull;
    }
  };
  mix(key.roots[0]);
  mix(key.roots[1]);
  mix(key.pattern);
  mix(key.subdirs ? "1" : "0");
  std::string stem(16, '0');
  // Filled from the last digit back, so a small hash keeps its leading zeros.
  for (int i = 15; i >= 0; --i) {
    stem[static_cast<std::size_t>(i)] = HEX[hash & 15];
    hash >>= 4;
  }
  return stem;
}
