/*
 * Checks three text helpers of the DOS tools against tables of inputs and expected results. The
 * first splits a command line into piped commands, their words and the input and output
 * redirections. The others recognise the NUL device and build a target name from a wildcard
 * template. None of the tests touches a file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/tools.h"

namespace {

using Words = std::vector<std::vector<std::string>>;

// One line and what the parser must make of it. When ok is false the remaining fields are not
// looked at.
struct ParseCase {
  const char* line;
  bool ok;
  // One inner list for each command of the pipe, so a blank line gives an empty outer list and
  // still parses.
  Words commands;
  const char* input;   // nullptr: none
  const char* output;  // nullptr: none
  bool append;
};

TEST(CommandLine, TakesLinesApart) {
  // Quotes may open in the middle of a word and keep blanks, | and > inside it; an unclosed quote
  // runs to the end of the line. An unquoted & is an ordinary word. A pipe with an empty side, or
  // a redirection without a name, is refused.
  const ParseCase cases[] = {
      {"copy a b", true, {{"copy", "a", "b"}}, nullptr, nullptr, false},
      {"copy a b > nul", true, {{"copy", "a", "b"}}, nullptr, "nul", false},
      {"copy a b>nul", true, {{"copy", "a", "b"}}, nullptr, "nul", false},
      {">out copy a b", true, {{"copy", "a", "b"}}, nullptr, "out", false},
      {"type x >> log.txt", true, {{"type", "x"}}, nullptr, "log.txt", true},
      {"more < in.txt > out.txt", true, {{"more"}}, "in.txt", "out.txt", false},
      {"more <in.txt|fc", true, {{"more"}, {"fc"}}, "in.txt", nullptr, false},
      {"fc /3 a b | more", true, {{"fc", "/3", "a", "b"}, {"more"}}, nullptr, nullptr, false},
      {"copy \"a b.txt\" \"c & d\"", true, {{"copy", "a b.txt", "c & d"}}, nullptr, nullptr, false},
      {"copy \"a | b\" \"x > y\" > nul", true, {{"copy", "a | b", "x > y"}}, nullptr, "nul", false},
      {"copy \"100%.txt\" \"^x\"", true, {{"copy", "100%.txt", "^x"}}, nullptr, nullptr, false},
      {"copy C:\\\"my dir\"\\a.txt b",
       true,
       {{"copy", "C:\\my dir\\a.txt", "b"}},
       nullptr,
       nullptr,
       false},
      {"type \"\"", true, {{"type", ""}}, nullptr, nullptr, false},
      {"copy a & touch x", true, {{"copy", "a", "&", "touch", "x"}}, nullptr, nullptr, false},
      {"type > \"out file.txt\" x", true, {{"type", "x"}}, nullptr, "out file.txt", false},
      {"copy/y a b", true, {{"copy", "/y", "a", "b"}}, nullptr, nullptr, false},
      {"copy \"unclosed b", true, {{"copy", "unclosed b"}}, nullptr, nullptr, false},
      {"type a.txt\r\n", true, {{"type", "a.txt"}}, nullptr, nullptr, false},
      {"type a.txt > out.txt\r", true, {{"type", "a.txt"}}, nullptr, "out.txt", false},
      {"   ", true, {}, nullptr, nullptr, false},
      {"", true, {}, nullptr, nullptr, false},
      {"| more", false, {}, nullptr, nullptr, false},
      {"type a |", false, {}, nullptr, nullptr, false},
      {"type a | | more", false, {}, nullptr, nullptr, false},
      {"type a >", false, {}, nullptr, nullptr, false},
      {"type a < | more", false, {}, nullptr, nullptr, false},
  };
  for (const ParseCase& c : cases) {
    ParsedLine p;
    bool ok = parse_command_line(c.line, p);
    // A wrong verdict ends the whole table here, while the checks below let the later rows run.
    ASSERT_EQ(ok, c.ok) << "line: " << c.line;
    if (!ok) continue;
    EXPECT_EQ(p.commands, c.commands) << "line: " << c.line;
    EXPECT_EQ(p.has_input, c.input != nullptr) << "line: " << c.line;
    if (c.input) {
      EXPECT_EQ(p.input, c.input) << "line: " << c.line;
    }
    EXPECT_EQ(p.has_output, c.output != nullptr) << "line: " << c.line;
    if (c.output) {
      EXPECT_EQ(p.output, c.output) << "line: " << c.line;
    }
    EXPECT_EQ(p.append, c.append) << "line: " << c.line;
  }
}

TEST(CommandLine, NulInAnyCaseWithOrWithoutColon) {
  for (const char* name : {"nul", "NUL", "Nul", "nul:", "NUL:"})
    EXPECT_TRUE(is_nul_device(name)) << name;
  for (const char* name : {"nul.txt", "null", "nu", "C:NUL", ""})
    EXPECT_FALSE(is_nul_device(name)) << name;
}

TEST(NameTemplate, AppliesDosTemplates) {
  struct Case {
    const char* pattern;
    const char* name;
    const char* expected;
  } cases[] = {
      {"*.*", "REPORT.TXT", "REPORT.TXT"},
      {"*.*", "noext", "noext"},
      {"*.BAK", "REPORT.TXT", "REPORT.BAK"},
      {"NEW.*", "REPORT.TXT", "NEW.TXT"},
      {"?????2.*", "REPORT.TXT", "REPOR2.TXT"},
      {"*.*", "long name.data.txt", "long name.data.txt"},
      {"*", "a.txt", "a.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(apply_name_template(c.pattern, c.name), c.expected) << c.pattern << " " << c.name;
}

}  // namespace
