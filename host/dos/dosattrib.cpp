// The user.DOSATTRIB extended attribute as Samba, Wine and DOSBox write it.
//
// The old form (and Wine's) is the text "0x22", with or without its NUL.
// Samba writes an NDR-encoded xattr_DOSATTRIB: an attribute string (empty as
// Samba writes it, but for its NUL), a 16-bit version, the union's 16-bit
// switch (the version again), then, 4-byte aligned, the version's record:
//   1: attrib
//   2: flags, attrib, ...
//   3, 4, 5: valid_flags (bit 0: attrib valid), attrib, ...
// All little-endian. A value that begins with "0x" is the text form.
#include <sys/xattr.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/dos/host_fs.h"

namespace {

constexpr char NAME[] = "user.DOSATTRIB";

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hex_value(char c) {
  return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

std::uint32_t u16_at(const char* data, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8;
}

std::uint32_t u32_at(const char* data, std::size_t at) {
  return u16_at(data, at) | u16_at(data, at + 2) << 16;
}

// The text form: the hex digits after "0x", and the place of the last one.
bool parse_text(const char* data, std::size_t size, DosAttribValue& out) {
  if (size < 3 || data[0] != '0' || (data[1] != 'x' && data[1] != 'X') || !is_hex(data[2]))
    return false;
  std::uint32_t value = 0;
  std::size_t at = 2;
  for (; at < size && is_hex(data[at]); ++at) value = (value << 4) | hex_value(data[at]);
  out.valid = true;
  out.text = true;
  out.attrib = value;
  out.offset = at - 1;
  return true;
}

// Samba's binary form.
bool parse_binary(const char* data, std::size_t size, DosAttribValue& out) {
  std::size_t at = 0;
  while (at < size && data[at] != '\0') ++at;
  at += 1;                          // the string's NUL
  at = (at + 1) & ~std::size_t{1};  // the version is 2-byte aligned
  if (at + 4 > size) return false;
  std::uint32_t version = u16_at(data, at);
  if (u16_at(data, at + 2) != version) return false;
  at = (at + 4 + 3) & ~std::size_t{3};  // the record is 4-byte aligned
  std::size_t attrib_at = 0;
  if (version == 1) {
    attrib_at = at;
  } else if (version == 2) {
    attrib_at = at + 4;
  } else if (version >= 3 && version <= 5) {
    if (at + 4 > size || !(u32_at(data, at) & 1)) return false;
    attrib_at = at + 4;
  } else {
    return false;
  }
  if (attrib_at + 4 > size) return false;
  out.valid = true;
  out.text = false;
  out.attrib = u32_at(data, attrib_at);
  out.offset = attrib_at;
  return true;
}

// The whole value of the attribute at `path` (followed, for /proc/self/fd
// paths); false when there is none or it cannot be read.
bool read_value(const char* path, std::vector<char>& value) {
  value.resize(256);
  for (int tries = 0; tries < 3; ++tries) {
    ssize_t n = getxattr(path, NAME, value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;
    ssize_t need = getxattr(path, NAME, nullptr, 0);
    if (need <= 0) return false;
    value.resize(static_cast<std::size_t>(need));
  }
  return false;
}

}  // namespace

DosAttribValue dosattrib_parse(const char* data, std::size_t size) {
  DosAttribValue out;
  if (!parse_text(data, size, out)) parse_binary(data, size, out);
  return out;
}

std::uint8_t dosattrib_bits(const char* data, std::size_t size) {
  constexpr std::uint32_t bits = ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM;
  DosAttribValue value = dosattrib_parse(data, size);
  return value.valid ? static_cast<std::uint8_t>(value.attrib & bits) : 0;
}

bool dosattrib_clear_readonly(std::string& value) {
  DosAttribValue parsed = dosattrib_parse(value.data(), value.size());
  if (!parsed.valid || !(parsed.attrib & ATTR_READONLY)) return false;
  char& c = value[parsed.offset];
  if (parsed.text) {
    // Bit 0 is the low bit of the last digit, written again in its own case.
    unsigned digit = hex_value(c) & ~1u;
    bool upper = c >= 'A' && c <= 'F';
    c = static_cast<char>(digit < 10 ? '0' + digit : (upper ? 'A' : 'a') + digit - 10);
  } else {
    c = static_cast<char>(c & ~ATTR_READONLY);
  }
  return true;
}

void dosattrib_make_writable(const char* path) {
  std::vector<char> raw;
  if (!read_value(path, raw)) return;
  std::string value(raw.begin(), raw.end());
  if (dosattrib_clear_readonly(value))
    setxattr(path, NAME, value.data(), value.size(), XATTR_REPLACE);
}
