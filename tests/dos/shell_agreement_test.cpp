// The interpreter inside the program and COMMAND.COM as a process must agree:
// same output, same status, same files afterwards, for a table of lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

#include "dos/dostools.h"
#include "host/dos/dos.h"

namespace fs = std::filesystem;

namespace {

// What a run left behind, so that two ways of running the same line can be compared field by
// field.
struct Outcome {
  int status = -1;
  std::string out, err;
  // Keyed by the path relative to the C: directory; the value holds contents, last-write time and
  // permissions.
  std::map<std::string, std::tuple<std::string, fs::file_time_type, fs::perms>> files;
};

// A file that cannot be opened reads as empty.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& data, bool readonly = false) {
  // The temporary stream closes at the end of this statement, so the data is written out before
  // the time is set; a later write would change the time again.
  std::ofstream(p, std::ios::binary) << data;
  // A fixed last-write time, with nanoseconds, that a copy must keep.
  fs::last_write_time(p, fs::file_time_type(std::chrono::nanoseconds(1709630430123456789LL)) -
                             std::chrono::seconds(0));
  if (readonly)
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

class ShellAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KELDAR_BUILD");
    ASSERT_NE(build, nullptr) << "KELDAR_BUILD must name the build directory";
    // Made absolute because the tests change the current directory.
    tools_ = fs::absolute(fs::path(build) / "dos");
    ASSERT_TRUE(fs::exists(tools_ / "COMMAND.COM"));
    // Test processes run side by side: each takes a directory no other one has.
    std::random_device random;
    // create_directory returns false when the name is already taken, and then another number is
    // drawn.
    do {
      work_ = fs::temp_directory_path() / ("dos_agree_" + std::to_string(random()));
    } while (!fs::create_directory(work_));
    fs::create_directories(work_ / "w");
    // Still empty if an assertion above ended SetUp early; TearDown runs all the same and uses the
    // empty paths to tell what there is to undo.
    saved_cwd_ = fs::current_path();
    // C: is the work directory, D: the tools; the DOS path finds the tools.
    std::string drives = "C=" + (work_ / "w").string() + ";D=" + tools_.string();
    setenv("KELDAR_DRIVES", drives.c_str(), 1);
    setenv("KELDAR_PATH", "D:\\", 1);
    // The interpreter the lines run under is the one of the tools.
    setenv("COMSPEC", "D:\\COMMAND.COM", 1);
  }
  void TearDown() override {
    unsetenv("COMSPEC");
    std::error_code ec;
    // Leaves the work directory before it is deleted.
    if (!saved_cwd_.empty()) fs::current_path(saved_cwd_, ec);
    if (work_.empty()) return;
    for (auto& e : fs::recursive_directory_iterator(work_, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(work_, ec);
  }

  // The same small tree before every run.
  void make_fixture() {
    fs::path w = work_ / "w";
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(w, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // Removes C: itself, so no run may still have it as the current directory; the runs inside the
    // program go back to saved_cwd_ for that reason.
    fs::remove_all(w);
    fs::create_directories(w / "sub");
    write_file(w / "a.txt", "alpha\nbeta\ngamma\ndelta\n");
    write_file(w / "c.txt", "alpha\nBETA\ngamma\ndelta\n");
    write_file(w / "empty.txt", "");
    // If the quotes around this name were lost, the & could split the line and touch would run;
    // the agreement test looks for the y.txt that this would leave.
    write_file(w / "x & touch y.txt", "blank and ampersand\n");
    // The 0x1A byte is the DOS end-of-file mark, so a command that stops there and one that goes
    // on to the tail give different results.
    write_file(w / "p 100%^.txt", "percent and caret\x1atail");
    write_file(w / "ro.txt", "read-only\n", true);
    // The first answer is neither yes nor no, so a prompt fed from this file has to deal with it
    // before it meets the y.
    write_file(w / "answer.in", "maybe\ny\n");
  }

  Outcome snapshot(int status, std::string out, std::string err) {
    Outcome o{status, std::move(out), std::move(err), {}};
    fs::path w = work_ / "w";
    for (auto& e : fs::recursive_directory_iterator(w)) {
      std::string rel = fs::relative(e.path(), w).string();
      if (e.is_directory()) {
        // For a directory only its presence counts; its time and permissions are left out of the
        // comparison.
        o.files[rel] = {"<dir>", {}, {}};
        continue;
      }
      fs::file_time_type t = fs::last_write_time(e.path());
      // Files the run created itself carry the time of the run; only kept
      // times can be compared.
      if (fs::file_time_type::clock::now() - t < std::chrono::hours(1)) t = {};
      o.files[rel] = {read_all(e.path()), t, fs::status(e.path()).permissions()};
    }
    return o;
  }

  // Runs the line through the interpreter inside the program; processes receives how many
  // processes that started.
  Outcome run_in_process(const std::string& line, unsigned long& processes) {
    make_fixture();
    // Must follow make_fixture, which deletes and recreates this directory; entered earlier, the
    // current directory would be the deleted one.
    fs::current_path(work_ / "w");
    dos_reload_environment();
    unsigned long before = dos_process_count();
    // The capture works on the file descriptors, so it also catches what a child process started
    // by the line prints.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = shell_run_line(line);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // The counter runs on over the life of the program, so only the difference belongs to this
    // line.
    processes = dos_process_count() - before;
    fs::current_path(saved_cwd_);
    return snapshot(status, out, err);
  }

  Outcome run_as_process(const std::string& line) {
    make_fixture();
    // Quotes the line for the host's shell, so that COMMAND.COM alone interprets its |, > and &. A
    // single quote closes the string, is added escaped and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : line) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    // These lie beside the C: directory, not in it, so the snapshot does not take them for files
    // the line made.
    fs::path out = work_ / "out", err = work_ / "err", rc = work_ / "rc";
    // The last command is the echo, so system returns 0 even when the line fails; the status of
    // the line itself travels through the rc file.
    std::string cmd = "cd '" + (work_ / "w").string() + "' && '" +
                      (tools_ / "COMMAND.COM").string() + "' /c " + quoted + " > '" + out.string() +
                      "' 2> '" + err.string() + "' < /dev/null; echo $? > '" + rc.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return snapshot(std::stoi(read_all(rc)), read_all(out), read_all(err));
  }

  // The copy as the synchroniser hands it over: both entries looked up just
  // before (the source by a search, the target there or not), then the copy
  // from what was found; the line runs as text only when it declines.
  Outcome run_resolved(const std::string& line, bool xcopy, const std::string& source,
                       const std::string& target, const std::string& target_entry,
                       unsigned long& processes) {
    make_fixture();
    fs::current_path(work_ / "w");
    dos_reload_environment();
    ResolvedCopy copy;
    copy.xcopy = xcopy;
    copy.source = source;
    copy.target = target;
    copy.target_entry = target_entry;
    // One record serves both searches, so the first is closed before the second begins.
    FindRecord rec;
    // When nothing is found, source_name and source_host stay as they were created, and the copy
    // has to cope with a missing source.
    if (dos_find_first(source, ATTR_ALL_KINDS, rec) == 0) {
      copy.source_name = rec.name;
      dos_find_host_path(rec, copy.source_host);
    }
    dos_find_close(rec);
    if (dos_find_first(target_entry, ATTR_ALL_KINDS, rec) == 0) {
      copy.target_there = true;
      copy.target_attrib = rec.attrib;
      dos_find_host_path(rec, copy.target_host);
    }
    dos_find_close(rec);
    // Taken after the lookups, so that only the copy and a possible fallback are counted.
    unsigned long before = dos_process_count();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = shell_copy_resolved(copy);
    // A negative status means the copy was declined. The fallback runs inside the same capture, so
    // whatever it prints is compared as well.
    if (status < 0) status = shell_run_line(line);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    processes = dos_process_count() - before;
    fs::current_path(saved_cwd_);
    return snapshot(status, out, err);
  }

  fs::path tools_, work_, saved_cwd_;
};

struct LineCase {
  const char* line;
  bool needs_process;  // a pipe or an external tool
};

TEST_F(ShellAgreement, InProcessAndCommandComAgree) {
  // Several rows name one file in two ways, such as a.txt and A.TXT, or write to the read-only
  // ro.txt: there the messages and the status matter as much as the files.
  const LineCase cases[] = {
      {"copy a.txt b.txt > nul", false},
      {"copy a.txt b.txt", false},
      {"copy \"x & touch y.txt\" \"c 100%.txt\" > nul", false},
      {"copy \"p 100%^.txt\" sub > NUL:", false},
      {"copy a.txt sub\\", false},
      {"copy a.txt ro.txt > nul", false},
      {"copy a.txt A.TXT > nul", false},
      {"copy .\\a.txt C:\\a.txt", false},
      {"copy nosuch.txt b.txt > nul", false},
      {"copy empty.txt a.txt > nul", false},
      {"copy *.txt sub > nul", false},
      {"copy a.txt b.txt /y", false},
      {"erase ro.txt > nul", false},
      {"del a.txt > nul", false},
      {"erase \"x & touch y.txt\"", false},
      {"del nosuch.txt", false},
      {"erase *.txt", false},
      {"erase *.* < answer.in", false},
      {"erase *.* < nul", false},
      {"copy a.txt b.txt > count.txt", false},
      {"copy a.txt b.txt >> answer.in", false},
      {"type a.txt", false},
      {"type \"p 100%^.txt\" > out.txt", false},
      {"type a.txt >> ro.txt", false},
      {"type *.txt", false},
      {"type nosuch.txt", false},
      {"type a.txt | more", true},
      {"type nosuch.txt | more", true},
      {"fc /3 a.txt c.txt | more", true},
      {"fc a.txt a.txt", true},
      {"fc a.txt nosuch.txt", true},
      {"xcopy empty.txt C:\\new\\dir\\*.* > nul", true},
      {"more < a.txt > m.txt", true},
      {"nosuch", false},
      {"nosuch | more", true},
      {"type a.txt |", false},
      {"| more", false},
      {"", false},
  };
  for (const LineCase& c : cases) {
    unsigned long processes = 0;
    // Both runs build the fixture anew, so neither sees what the other or an earlier row changed.
    Outcome in = run_in_process(c.line, processes);
    Outcome proc = run_as_process(c.line);
    EXPECT_EQ(in.status, proc.status) << "line: " << c.line;
    EXPECT_EQ(in.out, proc.out) << "line: " << c.line;
    EXPECT_EQ(in.err, proc.err) << "line: " << c.line;
    EXPECT_TRUE(in.files == proc.files) << "line: " << c.line;
    EXPECT_FALSE(in.files.count("y.txt")) << "line: " << c.line;
    // Rows marked true are not checked for a count; the others must start no process at all.
    if (!c.needs_process) {
      EXPECT_EQ(processes, 0u) << "line: " << c.line;
    }
  }
}

// The copies of the synchroniser, from paths already looked up, against the
// same lines run as text inside the program and by COMMAND.COM.
TEST_F(ShellAgreement, ResolvedCopiesAgreeWithTheirLines) {
  // For XCOPY the line names a pattern while target_entry names the file it leads to: C:\sub\*.*
  // with the source empty.txt gives C:\sub\empty.txt. For COPY both are the same.
  struct ResolvedCase {
    bool xcopy;
    const char* source;
    const char* target;        // as on the line
    const char* target_entry;  // the target file
    bool runs_as_process;      // the line is given to XCOPY.EXE after all
  };
  const ResolvedCase cases[] = {
      {false, "C:\\a.txt", "C:\\b.txt", "C:\\b.txt", false},
      {false, "C:\\a.txt", "C:\\c.txt", "C:\\c.txt", false},
      {false, "C:\\a.txt", "C:\\sub\\a.txt", "C:\\sub\\a.txt", false},
      {false, "C:\\x & touch y.txt", "C:\\sub\\x & touch y.txt", "C:\\sub\\x & touch y.txt",
       false},
      {false, "C:\\a.txt", "C:\\ro.txt", "C:\\ro.txt", false},
      {false, "C:\\a.txt", "C:\\A.TXT", "C:\\A.TXT", false},
      {false, "C:\\a.txt", "C:\\nodir\\b.txt", "C:\\nodir\\b.txt", false},
      {false, "C:\\empty.txt", "C:\\a.txt", "C:\\a.txt", false},
      {true, "C:\\empty.txt", "C:\\sub\\*.*", "C:\\sub\\empty.txt", false},
      {true, "C:\\empty.txt", "C:\\*.*", "C:\\empty.txt", true},  // onto itself: XCOPY.EXE says so
      {true, "C:\\empty.txt", "C:\\new\\dir\\*.*", "C:\\new\\dir\\empty.txt", true},
  };
  for (const ResolvedCase& c : cases) {
    // Quoting keeps a name with blanks or & a single word when the line is run as text.
    std::string line = std::string(c.xcopy ? "xcopy " : "copy ") + dos_quote_path(c.source) + " " +
                       dos_quote_path(c.target) + " > nul";
    unsigned long processes = 0;
    Outcome resolved = run_resolved(line, c.xcopy, c.source, c.target, c.target_entry, processes);
    unsigned long text_processes = 0;
    Outcome text = run_in_process(line, text_processes);
    Outcome proc = run_as_process(line);
    // The resolved copy is held against both other runs, so a failure may come from either; the
    // message gives only the line.
    for (const Outcome* other : {&text, &proc}) {
      EXPECT_EQ(resolved.status, other->status) << "line: " << line;
      EXPECT_EQ(resolved.out, other->out) << "line: " << line;
      EXPECT_EQ(resolved.err, other->err) << "line: " << line;
      EXPECT_TRUE(resolved.files == other->files) << "line: " << line;
    }
    // Counts the resolved run alone: one process when XCOPY.EXE had to take the line, otherwise
    // none.
    EXPECT_EQ(processes, c.runs_as_process ? 1u : 0u) << "line: " << line;
  }
}

}  // namespace
