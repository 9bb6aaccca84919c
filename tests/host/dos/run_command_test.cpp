/*
 * Runs command lines through the interpreter that COMSPEC names, and checks path quoting and key
 * reading from a pipe. A shell script takes the interpreter's place and writes its arguments to a
 * file beside itself, so a line that was split or expanded on the way would show in read_args.
 */
#include <fcntl.h>

#include <cstdio>
#include <fstream>

#include "dos_fixture.h"

namespace {

class DosRun : public DosFixture {
 protected:
  // A command interpreter that records its arguments and exits with the
  // status given as the line.
  void make_interpreter() {
    // printf repeats its format, so the argument count, $1 and $2 each end in a bar. A line of one
    // digit is the exit status; another line gives 9.
    make_file("shell.sh",
              "#!/bin/sh\n"
              "printf '%s|' \"$#\" \"$1\" \"$2\" > \"$(dirname \"$0\")/args\"\n"
              "case \"$2\" in [0-9]) exit \"$2\";; *) exit 9;; esac\n");
    chmod(host("shell.sh").c_str(), 0755);
  }
  std::string read_args() {
    std::ifstream in(host("args"));
    std::string s;
    std::getline(in, s);
    return s;
  }
};

TEST_F(DosRun, ExitStatusComesBackAndTheLineIsOneArgument) {
  make_interpreter();
  setenv("COMSPEC", "C:\\SHELL.SH", 1);
  EXPECT_EQ(dos_comspec_host_path(), host("shell.sh"));
  EXPECT_EQ(dos_run_command("0"), 0);
  EXPECT_EQ(dos_run_command("3"), 3);
  // A shell given this line would create "pwned"; status 9 and a count of 2 show that it arrived
  // whole, behind /c.
  EXPECT_EQ(dos_run_command("7 ; touch pwned & echo `id` $(id) > x"), 9);
  EXPECT_EQ(read_args(), "2|/c|7 ; touch pwned & echo `id` $(id) > x|");
  struct stat st {};
  EXPECT_NE(stat(host("pwned").c_str(), &st), 0);
}

TEST_F(DosRun, MissingInterpreterGivesNonZero) {
  setenv("COMSPEC", "C:\\NO\\SUCH.COM", 1);
  EXPECT_NE(dos_run_command("copy a b"), 0);
  setenv("COMSPEC", "Q:\\COMMAND.COM", 1);
  EXPECT_NE(dos_run_command("copy a b"), 0);
  make_file("notexec");
  setenv("COMSPEC", "C:\\NOTEXEC", 1);
  EXPECT_NE(dos_run_command("copy a b"), 0);
}

TEST_F(DosRun, WithoutComspecTheBundledInterpreterIsUsed) {
  std::string path = dos_comspec_host_path();
  EXPECT_GE(path.size(), 12u);
  EXPECT_EQ(path.substr(path.size() - 12), "/COMMAND.COM");
}

TEST(DosQuote, QuotesWhereNeeded) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A path that itself holds a quote cannot be quoted and gives an empty string.
  const Case cases[] = {
      {"C:\\WORK\\A.TXT", "C:\\WORK\\A.TXT"},
      {"C:\\MY FILES\\A.TXT", "\"C:\\MY FILES\\A.TXT\""},
      {"C:\\A|B", "\"C:\\A|B\""},
      {"C:\\A<B", "\"C:\\A<B\""},
      {"C:\\A>B", "\"C:\\A>B\""},
      {"C:\\A&B", "\"C:\\A&B\""},
      {"C:\\A^B", "\"C:\\A^B\""},
      {"C:\\100%", "\"C:\\100%\""},
      {"C:\\TAB\tX", "\"C:\\TAB\tX\""},
      {"C:\\Q\"X", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_quote_path(c.in), c.out) << c.in;
}

TEST(DosKeys, ReadsBytesOfStandardInputAndNAtTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "y!", 2), 2);
  // With the write end closed, reading past "y!" meets the end of input instead of blocking.
  close(fds[1]);
  int saved = dup(0);
  ASSERT_EQ(dup2(fds[0], 0), 0);
  close(fds[0]);
  EXPECT_FALSE(dos_stdin_is_terminal());
  int keys[4];
  for (int& k : keys) k = dos_read_key();
  dup2(saved, 0);
  close(saved);
  EXPECT_EQ(keys[0], 'y');
  EXPECT_EQ(keys[1], '!');
  EXPECT_EQ(keys[2], 'n');
  EXPECT_EQ(keys[3], 'n');
}

}  // namespace
