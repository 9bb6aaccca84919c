/*
 * Checks how resolve_paths turns two arguments into a pair of full paths in p1 and p2, and how
 * typed_spelling gives back the case that was typed. The suite builds one small tree on the mapped
 * drives C: and D:, which its tests share, and clears the options and both sides before each test.
 * A side that names a directory takes its file part from the other side, or *.* when neither gives
 * one. Expected paths depend on C:\WORK being current, so a test must not change the directory or
 * the tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/front/front.h"
#include "tests/app/front/front_test_support.h"

namespace fs = std::filesystem;

namespace {

// The unnamed stream closes at the end of its statement, so the file is complete when this
// returns; the directories above it are made first.
void make_file(const std::string& root, const std::string& rel) {
  fs::path p = fs::path(root) / rel;
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x\r\n";
}

// C:\SRC\README.TXT, C:\SRC\A.TXT, C:\SRC\SUB\, C:\DST\README.TXT,
// C:\NOEXT\ (a directory), C:\EMPTY\, D:\DATA\; the current directory is C:\WORK.
class ResolvePaths : public testing::Test {
 protected:
  // Runs once, before the first test of the suite and after the drive map is set up; until then
  // the roots it asks for are empty strings. X.TXT and X.DOC give the patterns D:\*.TXT and
  // D:\*.DOC something to match.
  static void SetUpTestSuite() {
    const std::string& c = drive_c_root();
    make_file(c, "SRC/README.TXT");
    make_file(c, "SRC/A.TXT");
    fs::create_directories(fs::path(c) / "SRC" / "SUB");
    make_file(c, "DST/README.TXT");
    fs::create_directories(fs::path(c) / "NOEXT");
    fs::create_directories(fs::path(c) / "EMPTY");
    fs::create_directories(fs::path(drive_d_root()) / "DATA");
    make_file(drive_d_root(), "X.TXT");
    make_file(drive_d_root(), "X.DOC");
  }
  void SetUp() override { reset_front_state(); }
};

// A status of 0 means resolved and 1 refused. A refused row keeps its message in full1 and leaves
// full2 empty, as nothing reads it.
struct Row {
  const char* name;
  const char* arg1;
  const char* arg2;
  int status;
  const char* full1;  // or the message when refused
  const char* full2;
};

TEST_F(ResolvePaths, Branches) {
  const std::string too_long = "C:\\" + std::string(300, 'A');
  const std::string long_dir = "C:\\" + std::string(254, 'B');  // 257 + "\*.*" is too long
  // An example of how the sides complete each other: C:\SRC against D:\*.TXT gives C:\SRC\*.TXT.
  // With C:\SRC\README.TXT against D:\README.TXT, which does not exist, side 2 is read as a
  // directory still to be made and becomes D:\README.TXT\README.TXT.
  const Row rows[] = {
      {"root and the current directory", "C:\\", ".", 0, "C:\\*.*", "C:\\WORK\\*.*"},
      {"a drive alone is its current directory", "C:", "D:", 0, "C:\\WORK\\*.*", "D:\\*.*"},
      {"directory takes the other side's pattern", "C:\\SRC", "D:\\*.TXT", 0, "C:\\SRC\\*.TXT",
       "D:\\*.TXT"},
      {"pattern side gives its pattern", "C:\\SRC\\*.TXT", "D:\\DATA", 0, "C:\\SRC\\*.TXT",
       "D:\\DATA\\*.TXT"},
      {"two patterns that differ", "C:\\SRC\\*.TXT", "D:\\*.DOC", 1,
       "Confusing! please specify the same files", ""},
      {"two existing files, same name", "C:\\SRC\\README.TXT", "C:\\DST\\README.TXT", 0,
       "C:\\SRC\\README.TXT", "C:\\DST\\README.TXT"},
      {"missing file on side 2 is a directory to be", "C:\\SRC\\README.TXT", "D:\\README.TXT", 0,
       "C:\\SRC\\README.TXT", "D:\\README.TXT\\README.TXT"},
      {"new directory", "C:\\SRC", "D:\\NEWDIR", 0, "C:\\SRC\\*.*", "D:\\NEWDIR\\*.*"},
      {"trailing backslash", "C:\\SRC\\", "C:\\EMPTY\\", 0, "C:\\SRC\\*.*", "C:\\EMPTY\\*.*"},
      {"*. stays a pattern although a directory matches", "C:\\*.", "C:\\EMPTY", 0, "C:\\*.",
       "C:\\EMPTY\\*."},
      // A name with wildcards never names a directory: neither "." (which "*"
      // matches first), nor another directory, nor one still to be made.
      {"* matching the dot entries is a pattern", "C:\\SRC\\*", "C:\\DST", 0, "C:\\SRC\\*",
       "C:\\DST\\*"},
      {"a wildcard whose first match is a directory", "C:\\SRC\\S*", "C:\\DST", 0, "C:\\SRC\\S*",
       "C:\\DST\\S*"},
      {"a wildcard that matches nothing", "C:\\EMPTY\\*.XYZ", "C:\\DST", 0, "C:\\EMPTY\\*.XYZ",
       "C:\\DST\\*.XYZ"},
      {"a question mark on side 2", "C:\\SRC", "C:\\DST\\README.T?T", 0, "C:\\SRC\\README.T?T",
       "C:\\DST\\README.T?T"},
      {"relative paths", "..\\SRC", "SUBDIR", 0, "C:\\SRC\\*.*", "C:\\WORK\\SUBDIR\\*.*"},
      {"dot-dot resolved", "C:\\SRC\\SUB\\..", "C:\\DST\\.", 0, "C:\\SRC\\*.*", "C:\\DST\\*.*"},
      {"a directory found whatever its case", "C:\\SRC", "C:\\Dst", 0, "C:\\SRC\\*.*",
       "C:\\Dst\\*.*"},
      {"file against directory", "C:\\SRC\\A.TXT", "C:\\DST", 0, "C:\\SRC\\A.TXT",
       "C:\\DST\\A.TXT"},
      {"unmapped drive", "Q:", ".", 1, "Invalid directory or file(s) 'Q:'\n", ""},
      {"unmapped drive with a relative directory", "Q:DIR", ".", 1,
       "Invalid directory or file(s) 'Q:DIR'\n", ""},
      {"side 1 is refused first", "Q:", "R:", 1, "Invalid directory or file(s) 'Q:'\n", ""},
      {"side 2 refused", "C:\\SRC", "R:", 1, "Invalid directory or file(s) 'R:'\n", ""},
      {"a quote cannot stand in a path", "C:\\A\"B", ".", 1,
       "Invalid directory or file(s) 'C:\\A\"B'\n", ""},
      {"a pipe cannot stand in a path", ".", "C:\\A|B", 1,
       "Invalid directory or file(s) 'C:\\A|B'\n", ""},
  };
  for (const Row& r : rows) {
    std::string message;
    int status = resolve_paths(r.arg1, r.arg2, p1, p2, message);
    EXPECT_EQ(status, r.status) << r.name;
    // When a row that should resolve is refused, this compares the message with a path, so the
    // failure shows why it was refused. The opposite case skips both branches, since full1 then
    // holds no path.
    if (status != 0) {
      EXPECT_EQ(message, r.full1) << r.name;
    } else if (r.status == 0) {
      EXPECT_EQ(p1.full, r.full1) << r.name;
      EXPECT_EQ(p2.full, r.full2) << r.name;
      // drive, dir and file must join up to full with nothing between them, so dir carries its
      // backslash at both ends.
      EXPECT_EQ(p1.drive + p1.dir + p1.file, p1.full) << r.name;
      EXPECT_EQ(p2.drive + p2.dir + p2.file, p2.full) << r.name;
      EXPECT_EQ(p1.entry, "") << r.name;
    }
  }
  std::string message;
  EXPECT_EQ(resolve_paths(too_long, ".", p1, p2, message), 1);
  EXPECT_EQ(message, "Invalid directory or file(s) '" + too_long + "'\n");
  // Side 1 is sound here, so the refusal must come from side 2 and name it as typed, without the
  // added pattern.
  EXPECT_EQ(resolve_paths(".", long_dir, p1, p2, message), 1);
  EXPECT_EQ(message, "Invalid directory or file(s) '" + long_dir + "'\n");
}

// A drive that is not mapped does not exist, whatever follows its letter and
// on whichever side it stands: it is refused before either side is read, and
// never taken for an empty directory still to be made. C: and D: are mapped.
TEST_F(ResolvePaths, UnmappedDrivesAreRefused) {
  struct Row {
    const char* arg1;
    const char* arg2;
    const char* refused;  // the argument the message names; null: resolved
  } rows[] = {
      {"Q:\\", "C:\\SRC", "Q:\\"},
      {"C:\\SRC", "Q:\\", "Q:\\"},
      {"Q:\\DIR", "C:\\SRC", "Q:\\DIR"},
      {"C:\\SRC", "W:\\DIR\\SUB", "W:\\DIR\\SUB"},
      {"q:\\dir", "C:\\SRC", "q:\\dir"},
      {"C:\\SRC", "w:\\", "w:\\"},
      {"Q:\\*.TXT", "C:\\SRC", "Q:\\*.TXT"},
      {"Q:\\README.TXT", "C:\\SRC\\README.TXT", "Q:\\README.TXT"},
      {"Q:DIR", "C:\\SRC", "Q:DIR"},
      {"C:\\SRC", "Q:", "Q:"},
      {"Q:\\", "R:\\", "Q:\\"},  // side 1 first
      {"D:\\DATA", "C:\\SRC", nullptr},
      {"d:\\", "c:\\src", nullptr},
      {"C:\\SRC", "D:\\NEWDIR", nullptr},
  };
  for (const Row& r : rows) {
    std::string message;
    int status = resolve_paths(r.arg1, r.arg2, p1, p2, message);
    if (r.refused == nullptr) {
      EXPECT_EQ(status, 0) << r.arg1 << " " << r.arg2 << ": " << message;
    } else {
      EXPECT_EQ(status, 1) << r.arg1 << " " << r.arg2;
      EXPECT_EQ(message, "Invalid directory or file(s) '" + std::string(r.refused) + "'\n")
          << r.arg1 << " " << r.arg2;
    }
  }
}

TEST_F(ResolvePaths, FieldsOfARoot) {
  std::string message;
  // D: alone means the current directory of that drive, here its root, so dir is a single
  // backslash. The dot belongs to fext: * and .* make up *.*.
  ASSERT_EQ(resolve_paths("D:", ".", p1, p2, message), 0);
  EXPECT_EQ(p1.full, "D:\\*.*");
  EXPECT_EQ(p1.drive, "D:");
  EXPECT_EQ(p1.dir, "\\");
  EXPECT_EQ(p1.fname, "*");
  EXPECT_EQ(p1.fext, ".*");
  EXPECT_EQ(p1.file, "*.*");
  EXPECT_EQ(p2.dir, "\\WORK\\");
}

TEST_F(ResolvePaths, TraceLines) {
  // SetUp turned trace off, so it is set here, and it stays on for the table below as well.
  run_options.trace_on = 1;
  std::string message;
  testing::internal::CaptureStdout();
  ASSERT_EQ(resolve_paths("C:\\SRC", "D:\\*.TXT", p1, p2, message), 0);
  // Each side is printed twice, first as split from the argument and then in its final form.
  // C:\SRC starts as a file SRC in the root; once it is found to be a directory, SRC moves into
  // dir and *.TXT comes from side 2.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "path1=C:\\SRC, p1->full=C:\\SRC, p1->drive=C:, p1->dir=\\,p1->fname=SRC, p1->fext=\n"
            "p1->file=SRC\n"
            "path2=D:\\*.TXT, p2->full=D:\\*.TXT, p2->drive=D:, p2->dir=\\,p2->fname=*, "
            "p2->fext=.TXT\n"
            "p2->file=*.TXT\n"
            "append1 TRUE since subdir and not *.\n"
            "path1=C:\\SRC, p1->full=C:\\SRC\\*.TXT, p1->drive=C:, p1->dir=\\SRC\\,p1->fname=*, "
            "p1->fext=.TXT\n"
            "p1->file=*.TXT\n"
            "path2=D:\\*.TXT, p2->full=D:\\*.TXT, p2->drive=D:, p2->dir=\\,p2->fname=*, "
            "p2->fext=.TXT\n"
            "p2->file=*.TXT\n");

  // The text above covers side 1 as a directory that exists; these rows take the other reasons and
  // sides, one line each. Two rows need C:\NEW to be absent, so resolving must not make it.
  struct Row {
    const char* arg1;
    const char* arg2;
    const char* line;
  } rows[] = {
      {"C:\\", "C:\\SRC", "append1 TRUE since p1->fname[0] NULL\n"},
      {"C:\\SRC", "D:\\", "append2 TRUE since p2->fname[0] NULL\n"},
      {"C:\\NEW", "C:\\SRC", "append1 TRUE there are no files or directory 'C:\\NEW\\'\n"},
      {"C:\\SRC", "C:\\NEW", "append2 TRUE since there are no files or directory 'C:\\NEW\\'\n"},
      {"C:\\SRC\\A.TXT", "C:\\DST", "append2 TRUE since subdir and not *.\n"},
  };
  for (const Row& r : rows) {
    testing::internal::CaptureStdout();
    resolve_paths(r.arg1, r.arg2, p1, p2, message);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(r.line), std::string::npos) << r.arg1 << " " << r.arg2 << "\n" << out;
  }
}

// The directory a run makes is spelled as typed, whichever argument named it;
// a path that no argument names is left as it is. The current directory is
// C:\WORK. (typed 1, typed 2, path asked for, spelling given)
TEST_F(ResolvePaths, TypedSpellingOfTheDirectoriesTheArgumentsName) {
  struct Row {
    const char* typed1;
    const char* typed2;
    const char* path;
    const char* expected;
  } rows[] = {
      {"C:\\SRC", "newdir", "C:\\WORK\\NEWDIR", "C:\\WORK\\newdir"},
      {"c:\\Mixed\\Deeper", ".", "C:\\MIXED\\DEEPER", "C:\\Mixed\\Deeper"},
      {"c:\\Mixed\\Deeper", ".", "C:\\MIXED", "C:\\Mixed"},
      {"c:\\Mixed\\Deeper\\", ".", "C:\\MIXED\\DEEPER", "C:\\Mixed\\Deeper"},
      {"c:\\readme.txt", ".", "C:\\README.TXT", "C:\\readme.txt"},
      // Not a whole component of what was typed, or not typed at all.
      {"c:\\Mixed\\Deeper", ".", "C:\\MIXED\\DEEP", "C:\\MIXED\\DEEP"},
      {"c:\\mixed", ".", "C:\\MIXED\\sub", "C:\\MIXED\\sub"},
      {"C:\\SRC", ".", "D:\\OTHER", "D:\\OTHER"},
  };
  for (const Row& r : rows) {
    // typed_spelling takes the typed arguments from these globals, so the rows set them directly.
    // The drive letter is not respelled: with c:\Mixed\Deeper typed, C:\MIXED gives C:\Mixed and
    // keeps its capital C.
    path1_typed = r.typed1;
    path2_typed = r.typed2;
    EXPECT_EQ(typed_spelling(r.path), r.expected) << r.typed1 << " " << r.path;
  }
  // reset_front_state does not touch these two, so what is left here would reach the tests after
  // this one.
  path1_typed = path2_typed = ".";
}

}  // namespace
