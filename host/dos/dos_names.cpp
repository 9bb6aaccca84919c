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

bool dos_name_fits(std::string_view name) {
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return false;
    switch (c) {
      case '\\':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        return false;
      default:
        break;
    }
  }
  if (name.empty()) return false;
  // DOS reads "FOO." and "FOO " as FOO: such a name would stand for another.
  if (name == "." || name == "..") return true;
  return name.back() != '.' && name.back() != ' ';
}

std::string host_join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}
