/*
 * Checks how a bare program name becomes a full DOS path: the current directory is tried first,
 * then the search path in order. The fixture spells the same name differently in each directory,
 * so the case of the result shows which file was found. A search that finds nothing gives an empty
 * string.
 */
#include "dos_fixture.h"

namespace {

class DosSearch : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    for (const char* d : {"one", "two", "cur"}) make_dir(d);
    make_file("one/TOOL.EXE");
    make_file("two/tool.exe");
    make_file("two/ONLY2.COM");
    make_dir("one/DIRNAME.EXE");
    make_file("two/DIRNAME.EXE");
    ASSERT_EQ(chdir(host("cur").c_str()), 0);
    dos_reload_environment();
  }
};

TEST_F(DosSearch, AlongKeldarPathInOrder) {
  // The empty entry and the Q: one drop out, and c: comes back as C: while TWO keeps its spelling.
  setenv("KELDAR_PATH", "C:\\one;;c:\\TWO;Q:\\NOPE", 1);
  EXPECT_EQ(dos_path_dirs(), (std::vector<std::string>{"C:\\one", "C:\\TWO"}));
  EXPECT_EQ(dos_search_path("tool.exe"), "C:\\one\\TOOL.EXE");
  EXPECT_EQ(dos_search_path("ONLY2.COM"), "C:\\TWO\\ONLY2.COM");
  EXPECT_EQ(dos_search_path("DIRNAME.EXE"), "C:\\TWO\\DIRNAME.EXE") << "a directory is not a file";
  EXPECT_EQ(dos_search_path("MISSING.EXE"), "");
  EXPECT_EQ(dos_search_path("*.EXE"), "");

  setenv("KELDAR_PATH", "C:\\TWO;C:\\ONE", 1);
  EXPECT_EQ(dos_search_path("TOOL.EXE"), "C:\\TWO\\tool.exe");
}

TEST_F(DosSearch, CurrentDirectoryComesFirst) {
  setenv("KELDAR_PATH", "C:\\one", 1);
  make_file("cur/Tool.Exe");
  EXPECT_EQ(dos_search_path("TOOL.EXE"), "C:\\cur\\Tool.Exe");
}

TEST_F(DosSearch, DefaultPathIsProgramDirectoryThenToolsThenHostPath) {
  // Host entries without a DOS path drop out, which leaves two and one at the end.
  setenv("PATH", (host("two") + ":relative:/not/mapped:" + host("one")).c_str(), 1);
  std::vector<std::string> dirs = dos_path_dirs();
  ASSERT_GE(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], dos_program_dir());
  EXPECT_EQ(dirs[dirs.size() - 2], "C:\\two");
  EXPECT_EQ(dirs.back(), "C:\\one");
  EXPECT_EQ(dos_search_path("tool.exe"), "C:\\two\\tool.exe");
}

}  // namespace
