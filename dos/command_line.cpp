// Taking a command line apart: pipes, redirections and double quotes.
#include <string>
#include <string_view>

#include "dos/tools.h"

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
// The end of a line read from a file (CR LF) ends a word as a blank does.
bool ends_line(char c) {
  return c == '\r' || c == '\n';
}
bool ends_name(char c) {
  return is_blank(c) || ends_line(c) || c == '<' || c == '>' || c == '|';
}

// Reads one word starting at `pos`: it ends at a blank or at < > | outside
// quotes; a quoted stretch is taken as it stands. `quoted` tells whether
// the word had quotes (so that "" is an empty word, not nothing).
std::string read_word(std::string_view line, std::size_t& pos, bool& quoted) {
  std::string word;
  quoted = false;
  while (pos < line.size()) {
    char c = line[pos];
    if (c == '"') {
      quoted = true;
      std::size_t close = line.find('"', pos + 1);
      if (close == std::string_view::npos) close = line.size();  // runs to the end
      word.append(line.substr(pos + 1, close - pos - 1));
      pos = close < line.size() ? close + 1 : close;
      continue;
    }
    if (ends_name(c)) break;
    word.push_back(c);
    ++pos;
  }
  return word;
}

}  // namespace

bool is_nul_device(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  return name.size() == 3 && upper(name) == "NUL";
}

bool parse_command_line(std::string_view line, ParsedLine& out) {
  out = ParsedLine{};
  std::vector<std::string> current;
  std::size_t parts = 0;
  bool part_has_words = false;
  std::size_t pos = 0;
  auto end_part = [&]() {
    ++parts;
    out.commands.push_back(current);
    current.clear();
    bool had = part_has_words;
    part_has_words = false;
    return had;
  };
  while (pos < line.size()) {
    char c = line[pos];
    if (is_blank(c) || ends_line(c)) {
      ++pos;
      continue;
    }
    if (c == '|') {
      ++pos;
      if (!end_part()) return false;
      continue;
    }
    if (c == '<' || c == '>') {
      bool input = c == '<';
      bool append = false;
      ++pos;
      if (!input && pos < line.size() && line[pos] == '>') {
        append = true;
        ++pos;
      }
      while (pos < line.size() && is_blank(line[pos])) ++pos;
      bool quoted = false;
      std::string name = read_word(line, pos, quoted);
      if (name.empty()) return false;
      if (input) {
        out.has_input = true;
        out.input = name;
      } else {
        out.has_output = true;
        out.append = append;
        out.output = name;
      }
      continue;
    }
    bool quoted = false;
    std::string word = read_word(line, pos, quoted);
    if (current.empty() && !quoted) {
      // "copy/y" is the command COPY with its switch.
      std::size_t slash = word.find('/');
      if (slash != std::string::npos && slash > 0) {
        current.push_back(word.substr(0, slash));
        word.erase(0, slash);
      }
    }
    current.push_back(word);
    part_has_words = true;
  }
  bool last_has_words = end_part();
  if (parts > 1 && !last_has_words) return false;
  // A line of blanks (or only redirections) is no command at all.
  if (parts == 1 && !last_has_words) out.commands.clear();
  return true;
}
