// Small helpers for DOS names and paths.
#include <cctype>
#include <string>
#include <string_view>

#include "dos/tools.h"

std::string upper(std::string_view text) {
  std::string out(text);
  // toupper is undefined for negative values, hence the unsigned cast.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string path_dir_part(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut + 1));
}

std::string path_name_part(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

namespace {

// One part (name or extension) of a template applied to the source's part.
std::string apply_part(std::string_view pattern, std::string_view source) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') {
      // The star takes the source from its own position on: A* applied to XYZ gives AYZ.
      if (i < source.size()) out.append(source.substr(i));
      break;
    }
    if (pattern[i] == '?') {
      // Past the end of the source, a question mark adds nothing.
      if (i < source.size()) out.push_back(source[i]);
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

}  // namespace

std::string apply_name_template(std::string_view pattern, std::string_view name) {
  std::size_t pdot = pattern.rfind('.');
  std::size_t ndot = name.rfind('.');
  // With no dot, pdot is npos and substr takes the whole pattern.
  std::string_view pname = pattern.substr(0, pdot);
  std::string_view pext =
      pdot == std::string_view::npos ? std::string_view{} : pattern.substr(pdot + 1);
  std::string_view nname = name.substr(0, ndot);
  std::string_view next =
      ndot == std::string_view::npos ? std::string_view{} : name.substr(ndot + 1);
  // "*" alone (no dot) stands for the whole name.
  if (pattern == "*") return std::string(name);
  std::string out = apply_part(pname, nname);
  std::string ext = apply_part(pext, next);
  // An empty extension adds no dot: *.* on README gives README, while *.BAK on README.TXT gives
  // README.BAK.
  if (!ext.empty()) out += "." + ext;
  return out;
}
