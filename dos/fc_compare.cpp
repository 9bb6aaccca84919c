// FC's comparison and its report, in the form of DOS 5 FC.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dos/tools.h"

namespace {

// Text past this length goes on as a further line with its own number.
constexpr std::size_t MAX_LINE = 127;

// The form in which two lines are compared (/C, /W).
std::string comparable(const std::string& line, const FcOptions& options) {
  std::string out;
  if (options.compress_blanks) {
    bool blank = false;
    for (char c : line) {
      if (c == ' ' || c == '\t') {
        blank = true;
        continue;
      }
      // The space waits for a later character, so blanks at either end vanish: "  a \t b " becomes
      // "a b".
      if (blank && !out.empty()) out.push_back(' ');
      blank = false;
      out.push_back(c);
    }
  } else {
    out = line;
  }
  if (options.ignore_case)
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The vectors run in parallel: a position found in keys is printed from lines.
struct TextFile {
  std::vector<std::string> lines;  // as shown
  std::vector<std::string> keys;   // as compared
};

TextFile text_file(std::string_view data, const FcOptions& options) {
  TextFile f;
  f.lines = fc_text_lines(data, options);
  for (const std::string& l : f.lines) f.keys.push_back(comparable(l, options));
  return f;
}

// True when `count` lines match from x and y; both files ending together is
// a match too.
bool matches_from(const TextFile& a, const TextFile& b, std::size_t x, std::size_t y, int count) {
  for (int k = 0; k < count; ++k) {
    std::size_t i = x + static_cast<std::size_t>(k), j = y + static_cast<std::size_t>(k);
    bool end_a = i >= a.keys.size(), end_b = j >= b.keys.size();
    // This must come before the next test, or files ending together would not count as back in
    // step.
    if (end_a && end_b) return true;
    if (end_a || end_b || a.keys[i] != b.keys[j]) return false;
  }
  return true;
}

void add_line(std::string& out, const TextFile& f, std::size_t index, const FcOptions& options) {
  if (options.numbers) {
    char number[16];
    std::snprintf(number, sizeof number, "%5zu:  ", index + 1);
    out += number;
  }
  out += f.lines[index];
  out += '\n';
}

// One side of a difference block: lines [from, to) of the file.
void add_side(std::string& out, const std::string& name, const TextFile& f, std::size_t from,
              std::size_t to, const FcOptions& options) {
  out += "***** " + name + "\n";
  // Three or more lines shrink to the first and last: from 4, to 9 shows indexes 4 and 8.
  if (options.abbreviate && to - from > 2) {
    add_line(out, f, from, options);
    out += "...\n";
    add_line(out, f, to - 1, options);
    return;
  }
  for (std::size_t i = from; i < to; ++i) add_line(out, f, i, options);
}

// Walks both files in step while their keys match. At a mismatch it looks ahead for the place
// where they agree again, reports the block and resumes there. Returns 0 for no differences, 1 for
// differences or a failed search.
int compare_text(std::string_view data1, std::string_view data2, const std::string& name1,
                 const std::string& name2, const FcOptions& options, std::string& out) {
  TextFile a = text_file(data1, options), b = text_file(data2, options);
  std::size_t i = 0, j = 0;
  std::size_t buffer =
      static_cast<std::size_t>(options.buffer_lines > 0 ? options.buffer_lines : 100);
  int resync = options.resync_lines > 0 ? options.resync_lines : 1;
  bool differs = false;
  // Runs while either file has lines, so a tail left in one of them is still reported.
  while (i < a.keys.size() || j < b.keys.size()) {
    if (i < a.keys.size() && j < b.keys.size() && a.keys[i] == b.keys[j]) {
      ++i;
      ++j;
      continue;
    }
    differs = true;
    // The nearest place (fewest lines skipped on both sides together) where
    // the files match again for `resync` lines, within the line buffer.
    bool found = false;
    std::size_t x = 0, y = 0;
    // Starts at 1 because the lines at i and j are known to differ. With A B C against A X B C and
    // resync 1, i = j = 1; dx 0, dy 1 brings B to B, so x = 1, y = 2.
    for (std::size_t total = 1; !found && total <= 2 * buffer; ++total) {
      for (std::size_t dx = 0; dx <= total; ++dx) {
        std::size_t dy = total - dx;
        if (dx > buffer || dy > buffer) continue;
        // Standing exactly at the end is allowed, for files that end together.
        if (i + dx > a.keys.size() || j + dy > b.keys.size()) continue;
        if (matches_from(a, b, i + dx, j + dy, resync)) {
          x = i + dx;
          y = j + dy;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      out += "Resync failed.  Files are too different.\n";
      return 1;
    }
    // Each side: the last matching line before, the differing lines, and the
    // first line that matches again.
    std::size_t from_a = i > 0 ? i - 1 : 0, from_b = j > 0 ? j - 1 : 0;
    // The ends are exclusive, so x + 1 takes in the matching line. The example above reports A B
    // and A X B.
    std::size_t to_a = x < a.keys.size() ? x + 1 : x, to_b = y < b.keys.size() ? y + 1 : y;
    add_side(out, name1, a, from_a, to_a, options);
    add_side(out, name2, b, from_b, to_b, options);
    out += "*****\n\n";
    // At least one index moves forward, since total was 1 or more, so the loop cannot stall.
    i = x;
    j = y;
  }
  if (!differs) out += "FC: no differences encountered\n\n";
  return differs ? 1 : 0;
}

}  // namespace

std::vector<std::string> fc_text_lines(std::string_view data, const FcOptions& options) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;  // a line has been started
  auto finish = [&]() {
    lines.push_back(line);
    line.clear();
    pending = false;
  };
  for (char c : data) {
    if (c == '\n') {
      finish();
      continue;
    }
    if (c == '\r') continue;
    pending = true;
    if (c == '\t' && !options.keep_tabs) {
      // Column 3 gets 5 spaces, column 8 gets 8. At 124, three spaces fill the line to 127 and the
      // fourth opens the next.
      std::size_t n = 8 - line.size() % 8;
      for (std::size_t k = 0; k < n; ++k) {
        if (line.size() == MAX_LINE) finish();
        line.push_back(' ');
      }
      pending = true;
      continue;
    }
    // The split waits for another character, so exactly 127 characters and a newline stay one
    // line.
    if (line.size() == MAX_LINE) {
      finish();
      pending = true;
    }
    line.push_back(c);
  }
  // Keeps a last line that has no newline; a newline at the very end adds no empty line.
  if (pending || !line.empty()) finish();
  return lines;
}

// Compares only the length both pieces share; surplus bytes show up later as a size difference in
// fc_binary_end.
bool fc_binary_piece(std::string_view a, std::string_view b, std::uint64_t offset,
                     std::string& out) {
  bool differs = false;
  std::size_t common = a.size() < b.size() ? a.size() : b.size();
  char line[64];
  for (std::size_t k = 0; k < common; ++k) {
    if (a[k] == b[k]) continue;
    differs = true;
    // Without the unsigned casts, bytes above 7F could be sign-extended and print as eight digits.
    std::snprintf(line, sizeof line, "%08llX: %02X %02X\n",
                  static_cast<unsigned long long>(offset + k), static_cast<unsigned char>(a[k]),
                  static_cast<unsigned char>(b[k]));
    out += line;
  }
  return differs;
}

int fc_binary_end(std::uint64_t size1, std::uint64_t size2, bool differs, const std::string& name1,
                  const std::string& name2, std::string& out) {
  // Unequal sizes mean a difference even when every shared byte matched.
  if (size1 != size2) {
    out += "FC: " + (size1 > size2 ? name1 : name2) + " longer than " +
           (size1 > size2 ? name2 : name1) + "\n\n";
    return 1;
  }
  if (!differs) out += "FC: no differences encountered\n\n";
  return differs ? 1 : 0;
}

int fc_compare(std::string_view data1, std::string_view data2, const std::string& name1,
               const std::string& name2, const FcOptions& options, std::string& out) {
  out = "Comparing files " + name1 + " and " + name2 + "\n";
  if (options.binary) {
    bool differs = fc_binary_piece(data1, data2, 0, out);
    return fc_binary_end(data1.size(), data2.size(), differs, name1, name2, out);
  }
  return compare_text(data1, data2, name1, name2, options, out);
}
