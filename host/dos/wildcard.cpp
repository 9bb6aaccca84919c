// DOS wildcard matching. Names of 8.3 shape follow the FCB rules: each part
// upper-cased and padded to 8 + 3, `*` fills the rest of its field with `?`,
// `?` matches any character or the padding. Long names: `*` matches any run,
// `?` one character (or nothing at the end of a part), name and extension
// matched separately after a split at the last dot.
#include <string>

#include "host/dos/dos.h"
#include "host/dos/host_fs.h"

namespace {

struct Parts {
  std::string_view base;
  std::string_view ext;
  bool dot = false;
};

// A pattern splits at its last dot.
Parts split_pattern(std::string_view p) {
  std::size_t dot = p.rfind('.');
  if (dot == std::string_view::npos) return {p, {}, false};
  return {p.substr(0, dot), p.substr(dot + 1), true};
}

// A name splits at its last dot, but leading dots belong to the name (".profile"
// has no extension; "." and ".." neither).
Parts split_name(std::string_view n) {
  std::size_t first = n.find_first_not_of('.');
  if (first == std::string_view::npos) return {n, {}, false};
  std::size_t dot = n.rfind('.');
  if (dot == std::string_view::npos || dot < first) return {n, {}, false};
  return {n.substr(0, dot), n.substr(dot + 1), true};
}

bool is_short_name(std::string_view name) {
  if (name == "." || name == "..") return true;
  Parts p = split_name(name);
  if (p.base.empty() || p.base.size() > 8 || p.ext.size() > 3) return false;
  if (p.base.find('.') != std::string_view::npos) return false;
  return name.find(' ') == std::string_view::npos;
}

// Length of a pattern field as the FCB sees it: up to its first `*`.
std::size_t field_length(std::string_view part) {
  std::size_t star = part.find('*');
  return star == std::string_view::npos ? part.size() : star + 1;
}

std::string fcb_field(std::string_view part, std::size_t width) {
  std::string out;
  for (char c : part) {
    if (out.size() == width) break;
    if (c == '*') {
      out.append(width - out.size(), '?');
      break;
    }
    out += dos_upper(c);
  }
  out.append(width - out.size(), ' ');
  return out;
}

bool fcb_match(const Parts& pattern, const Parts& name) {
  std::string pf = fcb_field(pattern.base, 8) + fcb_field(pattern.ext, 3);
  std::string nf = fcb_field(name.base, 8) + fcb_field(name.ext, 3);
  for (std::size_t i = 0; i < pf.size(); ++i)
    if (pf[i] != '?' && pf[i] != nf[i]) return false;
  return true;
}

// `*` any run, `?` one character; at the end of the name the pattern's
// remaining `?` and `*` match nothing.
bool glob_match(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0;
  std::size_t star_p = std::string_view::npos, star_n = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star_p = pi++;
      star_n = ni;
    } else if (pi < p.size() && (p[pi] == '?' || dos_upper(p[pi]) == dos_upper(n[ni]))) {
      ++pi;
      ++ni;
    } else if (star_p != std::string_view::npos) {
      pi = star_p + 1;
      ni = ++star_n;
    } else {
      return false;
    }
  }
  while (pi < p.size() && (p[pi] == '*' || p[pi] == '?')) ++pi;
  return pi == p.size();
}

}  // namespace

bool dos_has_wildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

bool dos_wild_match(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || name.empty()) return false;
  Parts p = split_pattern(pattern);
  Parts n = split_name(name);
  if (is_short_name(name) && field_length(p.base) <= 8 && field_length(p.ext) <= 3)
    return fcb_match(p, n);
  return glob_match(p.base, n.base) && glob_match(p.ext, n.ext);
}
