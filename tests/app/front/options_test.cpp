/*
 * Feeds argument lists to parse_arguments and checks the count it returns, what it leaves in
 * run_options, path1 and path2, and what it prints. Most flags outlive a parse, so each test
 * begins with reset_front_state; two tests then parse twice without a reset to see what is carried
 * over. flags_text turns the flags into one text, so a flag set by mistake fails a row just as a
 * lacking one does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/front/front.h"
#include "tests/app/front/front_test_support.h"

namespace {

int parse(std::vector<const char*> args) {
  args.insert(args.begin(), "KELDAR");
  return parse_arguments(static_cast<int>(args.size()), args.data());
}

// Every option flag as one text, so a row names all flags that must be on.
std::string flags_text(const RunOptions& o) {
  std::string s;
  auto add = [&s](std::uint16_t flag, const char* name) {
    if (flag) s += std::string(s.empty() ? "" : " ") + name;
  };
  add(o.command_mode, "b");
  add(o.common_only, "c");
  add(o.show_differences, "d");
  add(o.erase_new, "e");
  // both_directions and prompting are on at the start, so /f and /y show as these flags being off;
  // without the negation a fresh state would not give the empty text.
  add(!o.both_directions, "f");
  add(o.compare_only, "i");
  add(o.trace_on, "l");
  add(o.new_only, "n");
  add(o.old_over_new, "o");
  add(o.quiet, "q");
  add(o.overwrite_readonly, "r");
  add(o.subdirs, "s");
  add(o.windowed_mode, "w");
  add(!o.prompting, "y");
  add(o.help_flag, "?");
  return s;
}

struct ParseRow {
  const char* name;
  std::vector<const char*> args;
  int path_count;
  const char* path1;
  const char* path2;
  const char* flags;  // flags_text of the result
};

TEST(ParseArguments, Table) {
  const ParseRow rows[] = {
      {"no arguments", {}, 0, ".", ".", ""},
      {"one path, upper-cased", {"c:\\work"}, 1, "C:\\WORK", ".", ""},
      {"two paths", {"a:", "b:\\x.txt"}, 2, "A:", "B:\\X.TXT", ""},
      {"third path replaces second", {"a", "b", "c"}, 3, "A", "C", ""},
      {"every letter",
       {"/b/c/d/e/f/i/l/n/o/q/r/s/w/y/?"},
       0,
       ".",
       ".",
       "b c d e f i l n o q r s w y ?"},
      {"upper case", {"/B/C/D/E/F/I/L/N/O/Q/R/S/W/Y"}, 0, ".", ".", "b c d e f i l n o q r s w y"},
      {"/s/y gives both", {"/s/y"}, 0, ".", ".", "s y"},
      {"/sy gives only /s", {"/sy"}, 0, ".", ".", "s"},
      {"text before the slash ignored", {"xyz/q"}, 0, ".", ".", "q"},
      {"/-d is quiet", {"/-d"}, 0, ".", ".", "q"},
      {"/-N is common only", {"/-N"}, 0, ".", ".", "c"},
      {"forward slashes are options", {"c:/dir"}, 0, ".", ".", "d"},
      {"options among paths", {"/y", "a", "/s", "b"}, 2, "A", "B", "s y"},
      {"repeated option", {"/y", "/Y/y"}, 0, ".", ".", "y"},
      {"/i turns prompting off", {"a", "/i"}, 1, "A", ".", "i y"},
      {"mixed case path", {"Dir\\MiXeD.Txt"}, 1, "DIR\\MIXED.TXT", ".", ""},
  };
  for (const ParseRow& r : rows) {
    reset_front_state();
    int count = parse(r.args);
    // The count goes on past two: a, b, c gives 3, though C has by then taken the place of B in
    // path2.
    EXPECT_EQ(count, r.path_count) << r.name;
    EXPECT_EQ(path1, r.path1) << r.name;
    EXPECT_EQ(path2, r.path2) << r.name;
    EXPECT_EQ(flags_text(run_options), r.flags) << r.name;
  }
}

TEST(ParseArguments, ClearsOnlyTheModeFlagsBetweenParses) {
  reset_front_state();
  parse({"/b", "/w", "/s", "/y", "a", "b"});
  // No reset here: /b and /w must go by themselves, while /s and /y stay from the first parse.
  parse({"c"});
  EXPECT_EQ(flags_text(run_options), "s y");
  EXPECT_EQ(path1, "C");
  EXPECT_EQ(path2, ".");  // every parse starts from the current directory
}

TEST(ParseArguments, TraceUsesTheFlagInForceBeforeTheParse) {
  reset_front_state();
  testing::internal::CaptureStdout();
  // Trace is off when this parse begins, so no Arg list is printed, yet /l counts at once and its
  // own Opt=l appears.
  parse({"a", "/l", "/-d"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Opt=l,Opt=-,path1=A,path2=.\n");

  testing::internal::CaptureStdout();
  // trace_on is still set from the parse above, so the Arg list now comes first; a reset in
  // between would silence it.
  parse({"a", "/s/y", "b"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Arg0=KELDAR,Arg1=a,Arg2=/s/y,Arg3=b,\nOpt=s,Opt=y,path1=A,path2=B\n");
}

struct BadRow {
  const char* name;
  const char* arg;
  const char* message;  // regular expression for standard error
};

TEST(ParseArgumentsDeathTest, InvalidOptionsEndTheProgram) {
  const BadRow rows[] = {
      {"unknown letter", "/x", "^Invalid option '-x'\n\n\n$"},
      {"folded letter", "/X", "^Invalid option '-x'\n\n\n$"},
      {"after a good one", "/s/z", "^Invalid option '-z'\n\n\n$"},
      {"hyphen and other letter", "/-q", "^Invalid option '-q'\n\n\n$"},
      {"slash at the end", "a/", "^Invalid option '-'\n\n\n$"},
      {"hyphen at the end", "/-", "^Invalid option '-'\n\n\n$"},
      // "//" is also the host root, which no drive of the test's map holds.
      {"double slash", "//",
       "^Invalid option '-/'\n\n'//' was read as options\\. KELDAR takes DOS paths: as a path "
       "it lies outside every mapped drive\n\n$"},
  };
  for (const BadRow& r : rows) {
    reset_front_state();
    // A child process takes the exit, so the loop goes on to the next row. The patterns are tied
    // to both ends of standard error, so extra text fails too.
    EXPECT_EXIT(parse({r.arg}), testing::ExitedWithCode(1), r.message) << r.name;
  }
}

}  // namespace
