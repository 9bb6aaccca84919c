/*
 * Checks how DOS paths, drives and current directories map onto a host tree in which D: lies
 * inside the tree of C:. The fixture moves the process into WORK/SUB and then installs the drive
 * map, so a test starts with C: current at \WORK\SUB and D: at its root. The process's working
 * directory is shared state: a test that changes it by chdir reloads the environment before
 * asking, while dos_set_current_dir and dos_set_drive may move it themselves.
 */
#include <string>

#include "dos_fixture.h"

namespace {

class DosPaths : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    make_dir("WORK");
    make_dir("WORK/SUB");
    make_dir("d");
    make_dir("d/x");
    ASSERT_EQ(chdir(host("WORK/SUB").c_str()), 0);
    // D: is rooted at a directory that C: holds too, so host path d/x could be named C:\d\x or
    // D:\x. Several tests rest on that overlap.
    map_drives("C=" + root + ";D=" + root + "/d");
  }
};

TEST_F(DosPaths, CurrentDriveHoldsWorkingDirectoryMostClosely) {
  // Drives count from A: as 1, so 3 is C:, 4 is D:, and 5 is E:, which the map leaves out.
  EXPECT_EQ(dos_get_drive(), 3);
  std::string dir;
  ASSERT_TRUE(dos_get_current_dir(dir));
  EXPECT_EQ(dir, "C:\\WORK\\SUB");
  ASSERT_TRUE(dos_get_drive_dir(4, dir));
  EXPECT_EQ(dir, "\\");
  EXPECT_FALSE(dos_get_drive_dir(5, dir));

  // The drive with the deeper root wins, so d/x makes D: current, not C:. The reload is needed
  // since chdir goes past the DOS layer.
  ASSERT_EQ(chdir(host("d/x").c_str()), 0);
  dos_reload_environment();
  EXPECT_EQ(dos_get_drive(), 4);
  ASSERT_TRUE(dos_get_current_dir(dir));
  EXPECT_EQ(dir, "D:\\x");
}

TEST_F(DosPaths, AWorkingDirectoryOnNoDriveHasNoCurrentDirectory) {
  // D: alone, with the working directory outside it: a relative path must not
  // quietly land at a drive's root.
  map_drives("D=" + root + "/d");
  // The drive number alone does not tell a caller that relative paths resolve: D: is reported
  // although no directory on it is current.
  EXPECT_EQ(dos_get_drive(), 4);
  std::string out = "unchanged";
  EXPECT_FALSE(dos_get_current_dir(out));
  EXPECT_FALSE(dos_get_drive_dir(4, out));
  // "D:A" is relative too: it names a drive but has no leading backslash, so it needs D:'s current
  // directory.
  for (const char* relative : {"A", ".", "D:A", "..\\X"}) {
    EXPECT_FALSE(dos_full_path(relative, out)) << relative;
  }
  EXPECT_EQ(out, "unchanged");
  ASSERT_TRUE(dos_full_path("D:\\X\\F.TXT", out));
  EXPECT_EQ(out, "D:\\X\\F.TXT");
  // Setting a current directory makes it known again.
  ASSERT_EQ(dos_set_current_dir("D:\\x"), 0);
  ASSERT_TRUE(dos_get_current_dir(out));
  EXPECT_EQ(out, "D:\\x");
  ASSERT_TRUE(dos_full_path("A", out));
  EXPECT_EQ(out, "D:\\x\\A");
}

TEST_F(DosPaths, FullPathSuccesses) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Resolution works on the text against C:\WORK\SUB, and the names need not exist. "..\..\..\.."
  // drops SUB, then WORK, and the other two steps stay at the root. Only the drive letter changes
  // case, and a trailing backslash is kept.
  const Case cases[] = {
      {".", "C:\\WORK\\SUB"},
      {"FILE.TXT", "C:\\WORK\\SUB\\FILE.TXT"},
      {"..", "C:\\WORK"},
      {"..\\..\\..\\..", "C:\\"},
      {"..\\OTHER\\*.*", "C:\\WORK\\OTHER\\*.*"},
      {"\\", "C:\\"},
      {"\\TMP\\", "C:\\TMP\\"},
      {"/tmp/a/../b", "C:\\tmp\\b"},
      {"C:", "C:\\WORK\\SUB"},
      {"C:FOO", "C:\\WORK\\SUB\\FOO"},
      {"c:\\x\\.\\y\\", "C:\\x\\y\\"},
      {"C:\\\\A\\\\\\B", "C:\\A\\B"},
      {"C:\\A\\..", "C:\\"},
      {"C:\\A\\.", "C:\\A"},
      {"D:", "D:\\"},
      {"D:*.*", "D:\\*.*"},
      {"d:sub\\", "D:\\sub\\"},
      // Full already, or nearly: only the first of these is given back as it is.
      {"C:\\A\\B.TXT", "C:\\A\\B.TXT"},
      {"C:\\A\\B.\\C", "C:\\A\\B\\C"},
      {"C:\\A\\NOEXT.", "C:\\A\\NOEXT"},
      {"C:\\A\\*.", "C:\\A\\*."},
      {"C:\\A\\...\\B", "C:\\A\\...\\B"},
      {"C:\\A/B", "C:\\A\\B"},
      {"C:\\A\\\\", "C:\\A\\"},
      {"C:\\A\\..\\B\\", "C:\\B\\"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(dos_full_path(c.in, out)) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST_F(DosPaths, FullPathFailures) {
  std::string out = "unchanged";
  // 3 + 257 = 260 characters is one over DOS_MAX_PATH, and 3 + 256 = 259 meets it. The limit holds
  // for the result: 250 characters behind "C:\WORK\SUB\" (12) make 262 and fail.
  const std::string too_long = "C:\\" + std::string(257, 'A');
  const std::string just_fits = "C:\\" + std::string(256, 'A');
  for (const std::string& bad :
       {std::string("Q:"), std::string("Q:DIR"), std::string("1:\\X"), std::string(""), too_long}) {
    EXPECT_FALSE(dos_full_path(bad, out)) << bad;
    EXPECT_EQ(out, "unchanged") << bad;
  }
  // An absolute path needs no current directory: it resolves on a drive that
  // does not exist and fails only where it is used.
  EXPECT_TRUE(dos_full_path("q:\\dir\\..\\new", out));
  EXPECT_EQ(out, "Q:\\new");
  EXPECT_TRUE(dos_full_path(just_fits, out));
  EXPECT_EQ(out.size(), DOS_MAX_PATH);
  // Relative to a deep current directory, a short text can still be too long.
  EXPECT_FALSE(dos_full_path(std::string(250, 'B'), out));
}

TEST_F(DosPaths, SplitPath) {
  struct Case {
    const char* full;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
  };
  // The last backslash ends the directory and the last dot after it starts the extension, except
  // that a leading dot belongs to the name (".profile", ".."). The four parts joined give the
  // input again.
  const Case cases[] = {
      {"C:\\WORK\\*.*", "C:", "\\WORK\\", "*", ".*"},
      {"C:\\WORK\\", "C:", "\\WORK\\", "", ""},
      {"C:\\", "C:", "\\", "", ""},
      {"C:\\README.TXT", "C:", "\\", "README", ".TXT"},
      {"A:\\SRC\\MAKEFILE", "A:", "\\SRC\\", "MAKEFILE", ""},
      {"D:\\x\\archive.tar.gz", "D:", "\\x\\", "archive.tar", ".gz"},
      {"C:\\a.b\\file", "C:", "\\a.b\\", "file", ""},
      {"C:\\home\\.profile", "C:", "\\home\\", ".profile", ""},
      {"C:\\WORK\\..", "C:", "\\WORK\\", "..", ""},
      {"C:\\NAME.", "C:", "\\", "NAME", "."},
  };
  for (const Case& c : cases) {
    SplitPath s = dos_split_path(c.full);
    EXPECT_EQ(s.drive, c.drive) << c.full;
    EXPECT_EQ(s.dir, c.dir) << c.full;
    EXPECT_EQ(s.name, c.name) << c.full;
    EXPECT_EQ(s.ext, c.ext) << c.full;
  }
}

TEST_F(DosPaths, SetCurrentDirKeepsHostSpellingAndMovesTheHost) {
  EXPECT_EQ(dos_set_current_dir("c:\\work"), 0);
  std::string dir;
  ASSERT_TRUE(dos_get_current_dir(dir));
  EXPECT_EQ(dir, "C:\\WORK");
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), host("WORK"));

  // Another drive's directory changes without moving the host.
  EXPECT_EQ(dos_set_current_dir("D:\\X"), 0);
  ASSERT_TRUE(dos_get_drive_dir(4, dir));
  EXPECT_EQ(dir, "\\x");
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), host("WORK"));
  std::string full;
  // A drive-relative path takes the directory remembered for D:, though the process itself still
  // stands in WORK.
  ASSERT_TRUE(dos_full_path("D:y", full));
  EXPECT_EQ(full, "D:\\x\\y");

  // Changing the drive is what moves the process, into the directory set for D: earlier.
  dos_set_drive(4);
  EXPECT_EQ(dos_get_drive(), 4);
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), host("d/x"));

  EXPECT_NE(dos_set_current_dir("C:\\NOWHERE"), 0);
  EXPECT_NE(dos_set_current_dir("Q:\\"), 0);
}

TEST_F(DosPaths, HostPathTranslation) {
  make_dir("WORK/Mixed");
  make_file("WORK/Mixed/file.txt");
  struct Case {
    const char* dos;
    std::string host;
  };
  // Components are matched without regard to case as long as they exist; from the first unknown
  // one on, the text stays as typed. So "mixed" becomes Mixed, while "new\deeper" is kept.
  const Case cases[] = {
      {"C:\\work\\MIXED\\FILE.TXT", host("WORK/Mixed/file.txt")},
      {"C:\\WORK\\mixed\\new\\deeper", host("WORK/Mixed/new/deeper")},
      {"D:\\X", host("d/x")},
      {"C:\\", root},
      {"..\\sub", host("WORK/SUB")},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(dos_host_path(c.dos, out)) << c.dos;
    EXPECT_EQ(out, c.host) << c.dos;
  }
  std::string out;
  EXPECT_FALSE(dos_host_path("Q:\\X", out));
  EXPECT_FALSE(dos_host_path("C:\\A*B", out)) << "no file DOS cannot name is reached";
}

TEST_F(DosPaths, ExactCaseWinsThenByteOrder) {
  make_dir("case");
  make_file("case/Readme.txt", "1");
  make_file("case/README.TXT", "2");
  make_file("case/readme.txt", "3");
  std::string out;
  ASSERT_TRUE(dos_host_path("C:\\case\\readme.txt", out));
  EXPECT_EQ(out, host("case/readme.txt"));
  ASSERT_TRUE(dos_host_path("C:\\case\\Readme.txt", out));
  EXPECT_EQ(out, host("case/Readme.txt"));
  // No file has this exact spelling and all three match without case. README.TXT comes first
  // because 'E' (0x45) sorts before 'e' (0x65) and 'R' before 'r'.
  ASSERT_TRUE(dos_host_path("C:\\case\\ReadMe.Txt", out));
  EXPECT_EQ(out, host("case/README.TXT")) << "first in byte order";
}

TEST_F(DosPaths, FromHostPath) {
  std::string out;
  ASSERT_TRUE(dos_from_host_path(host("d/x/f"), out));
  EXPECT_EQ(out, "D:\\x\\f");
  ASSERT_TRUE(dos_from_host_path(host("WORK//SUB/./.."), out));
  EXPECT_EQ(out, "C:\\WORK");
  ASSERT_TRUE(dos_from_host_path(root, out));
  EXPECT_EQ(out, "C:\\");
  EXPECT_FALSE(dos_from_host_path("/definitely/not/mapped", out));
  // A colon cannot stand in a DOS name, so this path has no DOS form even though C: holds its
  // directory.
  EXPECT_FALSE(dos_from_host_path(host("bad:name"), out));
  // A path through a link outside every drive is taken by where it leads.
  const std::string link = root + "-link";
  ASSERT_EQ(symlink(host("d").c_str(), link.c_str()), 0);
  // The result is kept and the link removed before the assertion, which would leave the test at
  // once; the link lies beside root, not in it.
  bool through_link = dos_from_host_path(link + "/x", out);
  unlink(link.c_str());
  ASSERT_TRUE(through_link);
  EXPECT_EQ(out, "D:\\x");
}

TEST_F(DosPaths, ProgramDirectoryIsReachableEvenWhenNoDriveHoldsIt) {
  std::string dir = dos_program_dir();
  ASSERT_FALSE(dir.empty());
  std::string hostdir;
  ASSERT_TRUE(dos_host_path(dir, hostdir));
  char exe[PATH_MAX];
  // readlink writes no terminator, so one byte of the buffer is held back for it.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = '\0';
  EXPECT_EQ(hostdir, std::filesystem::path(exe).parent_path().string());
  // Child processes get the same map.
  EXPECT_NE(std::string(getenv("KELDAR_DRIVES")).find(hostdir), std::string::npos);
}

}  // namespace
