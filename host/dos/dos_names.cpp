// DOS name rules shared by the search and the path translation.
#include <string>

#include "host/dos/host_fs.h"

char dos_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string dos_fold(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = dos_upper(c);
  return out;
}

namespace {

// The bytes no DOS name holds: control characters, DEL and \ : * ? " < > |.
struct BannedBytes {
  bool banned[256] = {};
  constexpr BannedBytes() {
    for (int c = 0; c < 0x20; ++c) banned[c] = true;
    for (unsigned char c : std::string_view("\x7f\\:*?\"<>|")) banned[c] = true;
  }
};
constexpr BannedBytes banned_bytes;

}  // namespace

bool dos_name_fits(std::string_view name) {
  for (char ch : name)
    if (banned_bytes.banned[static_cast<unsigned char>(ch)]) return false;
  if (name.empty()) return false;
  // DOS reads "FOO." and "FOO " as FOO: such a name would stand for another.
  if (name == "." || name == "..") return true;
  return name.back() != '.' && name.back() != ' ';
}

void host_join_into(std::string& out, const std::string& dir, std::string_view name) {
  out.assign(dir);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
}

std::string host_join(const std::string& dir, std::string_view name) {
  std::string out;
  host_join_into(out, dir, name);
  return out;
}
