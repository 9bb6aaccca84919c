/*
 * Builds small directory trees on the host, searches them through C: paths and checks what comes
 * back: names, attributes, sizes, write times and the names left out with a reason. A search lives
 * in one FindRecord: dos_find_first fills it, dos_find_next moves it on, and both return 0 as long
 * as an entry was given. Names that cannot be given out gather in the record's left_out list as
 * the search goes, so tests read that list after the walk. Calls that take a path without a
 * search, for attributes, directories and opened files, are checked against the same host tree.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos_fixture.h"

namespace {

using Names = std::vector<std::string>;

class DosFind : public DosFixture {};

// A name counts as left out only if a reason came with it, so an entry with an empty reason fails
// the caller's check.
bool left_out(const FindRecord& rec, const std::string& name) {
  return std::any_of(rec.left_out.begin(), rec.left_out.end(),
                     [&](const LeftOutName& l) { return l.name == name && !l.reason.empty(); });
}

TEST_F(DosFind, EntriesInByteOrderWithDotsFirstButNotInRoot) {
  make_dir("w");
  for (const char* n : {"b.txt", "B.DOC", "a", "Zed", "_x", "~y"}) make_file(std::string("w/") + n);
  make_dir("w/Sub");
  // Byte order puts capitals before "_" (5Fh), that before small letters, and "~" (7Eh) last, so
  // "Zed" comes ahead of "a". The files are made in another order, so the order of creation cannot
  // pass for it.
  EXPECT_EQ(names("C:\\w\\*.*"),
            (Names{".", "..", "B.DOC", "Sub", "Zed", "_x", "a", "b.txt", "~y"}));
  // A pattern ending in a bare dot takes names without an extension: "B.DOC" and "b.txt" drop out,
  // while "." and ".." stay.
  EXPECT_EQ(names("C:\\w\\*."), (Names{".", "..", "Sub", "Zed", "_x", "a", "~y"}));
  EXPECT_EQ(names("C:\\*.*"), (Names{"w"}));
  // The same search relative to the current directory.
  ASSERT_EQ(dos_set_current_dir("C:\\W"), 0);
  EXPECT_EQ(names("*.TXT"), (Names{"b.txt"}));
}

TEST_F(DosFind, AttributeMaskFilters) {
  make_dir("m");
  make_file("m/plain");
  make_file("m/.hidden");
  make_file("m/locked");
  // Mode 0444 has no write bit, which is what the search reports as read-only.
  chmod(host("m/locked").c_str(), 0444);
  make_dir("m/dir");
  ASSERT_EQ(mkfifo(host("m/fifo").c_str(), 0644), 0);
  const Names all = {".", "..", ".hidden", "dir", "fifo", "locked", "plain"};
  EXPECT_EQ(names("C:\\m\\*.*"), all);
  EXPECT_EQ(names("C:\\m\\*.*", 0), (Names{"locked", "plain"})) << "read-only never filters";
  // The mask adds kinds to the ordinary files rather than selecting one kind: "plain" and "locked"
  // are given under each mask here, and the hidden bit only lets ".hidden" join them.
  EXPECT_EQ(names("C:\\m\\*.*", ATTR_HIDDEN), (Names{".hidden", "locked", "plain"}));
  EXPECT_EQ(names("C:\\m\\*.*", ATTR_SYSTEM), (Names{"fifo", "locked", "plain"}));
  EXPECT_EQ(names("C:\\m\\*.*", ATTR_DIRECTORY), (Names{".", "..", "dir", "locked", "plain"}));
}

TEST_F(DosFind, AttributesOfEachKind) {
  make_dir("k");
  make_file("k/file", "12345");
  make_file("k/.dotfile");
  make_file("k/ro");
  chmod(host("k/ro").c_str(), 0444);
  make_dir("k/sub");
  ASSERT_EQ(symlink("sub", host("k/dirlink").c_str()), 0);
  ASSERT_EQ(symlink("file", host("k/filelink").c_str()), 0);
  ASSERT_EQ(symlink("nothing-here", host("k/broken").c_str()), 0);
  ASSERT_EQ(mkfifo(host("k/fifo").c_str(), 0644), 0);
  // Binding a Unix socket creates its name in the directory, and the name stays after the
  // descriptor is closed, so the search below still meets it.
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock_path = host("k/sock");
  // Strictly less, because strcpy also writes the closing NUL into the fixed array.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock_path.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(sock);

  struct Case {
    const char* name;
    std::uint8_t attrib;
    std::uint64_t size;
  };
  // A link to a file shows its target's size, 5 for "filelink"; a link leading nowhere has no
  // target to describe and is given as a system entry of size 0.
  const Case cases[] = {
      {"file", 0, 5},
      {".dotfile", ATTR_HIDDEN, 0},
      {"ro", ATTR_READONLY, 0},
      {"sub", ATTR_DIRECTORY, 0},
      {"filelink", 0, 5},
      {"broken", ATTR_SYSTEM, 0},
      {"fifo", ATTR_SYSTEM, 0},
      {"sock", ATTR_SYSTEM, 0},
  };
  // A link to a directory is never given out: it is left out, with its reason.
  FindRecord link_rec;
  EXPECT_FALSE(find_one("C:\\k\\dirlink", link_rec));
  ASSERT_EQ(link_rec.left_out.size(), 1u);
  EXPECT_EQ(link_rec.left_out[0].name, "dirlink");
  EXPECT_EQ(link_rec.left_out[0].reason, "link to a directory");
  // Leaving a name out is no failure of the search: the lookup finds nothing, yet the error stays
  // 0.
  EXPECT_EQ(link_rec.error, 0);
  for (const Case& c : cases) {
    FindRecord rec;
    ASSERT_TRUE(find_one(std::string("C:\\k\\") + c.name, rec)) << c.name;
    EXPECT_EQ(rec.attrib, c.attrib) << c.name;
    EXPECT_EQ(rec.size, c.size) << c.name;
    EXPECT_STREQ(rec.name, c.name);
  }
  // Starts at a value no check expects, so a call that succeeds without storing anything is
  // noticed.
  std::uint8_t attrib = 0xff;
  ASSERT_TRUE(dos_get_attrib("C:\\K\\RO", attrib));
  EXPECT_EQ(attrib, ATTR_READONLY);
  dos_make_writable("C:\\K\\RO");
  ASSERT_TRUE(dos_get_attrib("C:\\K\\RO", attrib));
  EXPECT_EQ(attrib, 0);
}

TEST_F(DosFind, OneNameIsFoundRegardlessOfCase) {
  make_dir("c");
  make_file("c/Report.Doc", "x");
  FindRecord rec;
  ASSERT_TRUE(find_one("C:\\C\\REPORT.DOC", rec));
  EXPECT_STREQ(rec.name, "Report.Doc");
  // The whole name has to match: one that merely begins like "Report.Doc" is not enough.
  EXPECT_FALSE(find_one("C:\\C\\REPORT.DO", rec));
  EXPECT_FALSE(find_one("C:\\C\\NOWHERE\\REPORT.DOC", rec));
  EXPECT_FALSE(find_one("Q:\\*.*", rec));
}

// A DOS path cannot tell the two spellings apart, so giving either could act on the wrong file.
// The host file system must itself be case-sensitive, or the second make_file would hit the first
// file.
TEST_F(DosFind, NamesDifferingOnlyInCaseAreLeftOutAndReported) {
  make_dir("dup");
  make_file("dup/readme.txt");
  make_file("dup/README.TXT");
  make_file("dup/other.txt");
  FindRecord rec;
  Names found;
  for (int r = dos_find_first("C:\\dup\\*.TXT", ATTR_ALL_KINDS, rec); r == 0;
       r = dos_find_next(rec))
    found.push_back(rec.name);
  EXPECT_EQ(found, (Names{"other.txt"}));
  EXPECT_EQ(rec.left_out.size(), 2u);
  EXPECT_TRUE(left_out(rec, "README.TXT"));
  EXPECT_TRUE(left_out(rec, "readme.txt"));
  // A lookup of the one name does not pick either.
  FindRecord one;
  EXPECT_FALSE(find_one("C:\\dup\\readme.txt", one));
  EXPECT_EQ(one.left_out.size(), 2u);
}

TEST_F(DosFind, NamesDosCannotHoldAreLeftOutAndReported) {
  make_dir("bad");
  for (const char* n : {"back\\slash", "star*", "what?", "a:b", "pipe|", "quote\"", "ctl\x01"})
    make_file(std::string("bad/") + n);
  make_file("bad/good");
  FindRecord rec;
  // Mask 0 keeps "." and ".." out, so "good" is the first entry. The count of seven is read only
  // after dos_find_next has run the search to its end.
  ASSERT_EQ(dos_find_first("C:\\bad\\*.*", 0, rec), 0);
  EXPECT_STREQ(rec.name, "good");
  EXPECT_NE(dos_find_next(rec), 0);
  EXPECT_EQ(rec.left_out.size(), 7u);
  EXPECT_TRUE(left_out(rec, "back\\slash"));
  EXPECT_TRUE(left_out(rec, "star*"));
  EXPECT_TRUE(left_out(rec, "ctl\x01"));
}

TEST_F(DosFind, DosAttribExtendedAttributeAddsHiddenAndSystem) {
  make_dir("x");
  make_file("x/text");
  make_file("x/blob");
  make_file("x/archive");
  if (setxattr(host("x/text").c_str(), "user.DOSATTRIB", "0x22", 4, 0) != 0)
    GTEST_SKIP() << "the file system takes no user xattrs: " << std::strerror(errno);
  // Samba's binary form: its hex string, then version 3 with valid flags and
  // the attributes (04h system).
  const unsigned char blob[] = {'0', 'x', '4', 0, 3, 0, 3, 0, 1, 0, 0, 0, 4, 0, 0, 0};
  ASSERT_EQ(setxattr(host("x/blob").c_str(), "user.DOSATTRIB", blob, sizeof blob, 0), 0);
  // The binary form with an empty text, as Samba writes it: the NUL and a pad,
  // version 1 (twice), a pad to 4, then the attributes.
  const unsigned char bare[] = {0, 0, 1, 0, 1, 0, 0, 0, 0x06, 0, 0, 0};
  ASSERT_EQ(setxattr(host("x/archive").c_str(), "user.DOSATTRIB", bare, sizeof bare, 0), 0);
  FindRecord rec;
  ASSERT_TRUE(find_one("C:\\x\\text", rec));
  // The text 0x22 is 20h plus 02h; only the hidden bit, 02h, comes through.
  EXPECT_EQ(rec.attrib, ATTR_HIDDEN) << "archive bit 20h is not taken";
  ASSERT_TRUE(find_one("C:\\x\\blob", rec));
  EXPECT_EQ(rec.attrib, ATTR_SYSTEM);
  ASSERT_TRUE(find_one("C:\\x\\archive", rec));
  EXPECT_EQ(rec.attrib, ATTR_HIDDEN | ATTR_SYSTEM);
  // Each of the three files is now hidden, system or both, so a search for ordinary files gives
  // nothing.
  EXPECT_EQ(names("C:\\x\\*.*", 0), (Names{}));
}

TEST_F(DosFind, LinkLoopIsDetectable) {
  make_dir("a");
  make_dir("a/b");
  ASSERT_EQ(symlink("..", host("a/b/up").c_str()), 0);
  ASSERT_EQ(symlink(root.c_str(), host("a/top").c_str()), 0);
  // The search never gives the looping link out; the paths still tell the loop.
  FindRecord rec;
  EXPECT_FALSE(find_one("C:\\a\\b\\up", rec));
  EXPECT_TRUE(left_out(rec, "up"));
  // "up" points to "..", which from a\b is a itself, so both paths end in one directory though
  // their texts differ.
  EXPECT_TRUE(dos_same_directory("C:\\a\\b\\up", "C:\\A"));
  EXPECT_FALSE(dos_same_directory("C:\\a\\b", "C:\\A"));
  EXPECT_TRUE(dos_dir_on_own_path("C:\\a\\b\\up"));
  EXPECT_TRUE(dos_dir_on_own_path("C:\\a\\top"));
  EXPECT_FALSE(dos_dir_on_own_path("C:\\a\\b"));
  EXPECT_FALSE(dos_dir_on_own_path("C:\\"));
}

TEST_F(DosFind, SizesBeyondFourGigabytes) {
  make_file("big");
  const off_t five_gib = off_t{5} << 30;
  // Growing a file by truncate writes no data, so where holes are supported the 5 GiB take almost
  // no disk space.
  if (truncate(host("big").c_str(), five_gib) != 0) GTEST_SKIP() << std::strerror(errno);
  FindRecord rec;
  ASSERT_TRUE(find_one("C:\\BIG", rec));
  // A size cut to 32 bits would show 1 GiB here, as 5 GiB is 4 GiB plus 1 GiB.
  EXPECT_EQ(rec.size, std::uint64_t{5} << 30);
}

TEST_F(DosFind, StampIsTheLastWriteInLocalTime) {
  // Local time is made equal to UTC so that the expected fields hold on a machine in any zone;
  // tzset makes the C library take up the new value.
  setenv("TZ", "UTC0", 1);
  tzset();
  make_file("old");
  make_file("new");
  timespec old_times[2] = {{0, 0}, {100000000, 0}};  // 1973
  ASSERT_EQ(utimensat(AT_FDCWD, host("old").c_str(), old_times, 0), 0);
  timespec new_times[2] = {{0, 0}, {1700000001, 999999999}};
  ASSERT_EQ(utimensat(AT_FDCWD, host("new").c_str(), new_times, 0), 0);
  FindRecord rec;
  ASSERT_TRUE(find_one("C:\\old", rec));
  // DOS dates count from 1980, so the 1973 time is raised to the earliest one, 1 January 1980:
  // year 0, month 1, day 1, at midnight.
  EXPECT_EQ(rec.wr_date, (1 << 5) | 1);
  EXPECT_EQ(rec.wr_time, 0);
  ASSERT_TRUE(find_one("C:\\new", rec));
  EXPECT_EQ(rec.wr_date, ((2023 - 1980) << 9) | (11 << 5) | 14);
  // The time is 22:13:21 and a DOS time counts seconds in twos, so 21 becomes 10. The fraction
  // just under a second is dropped; rounding it up to 22 would give 11.
  EXPECT_EQ(rec.wr_time, (22 << 11) | (13 << 5) | 10);
}

TEST_F(DosFind, SeveralSearchesAtOnce) {
  make_dir("p");
  make_dir("q");
  for (const char* n : {"1", "2", "3"}) {
    make_file(std::string("p/") + n);
    make_file(std::string("q/") + n);
  }
  FindRecord a, b;
  std::string seen;
  for (int r = dos_find_first("C:\\p\\?", 0, a); r == 0; r = dos_find_next(a)) {
    seen += a.name;
    for (int s = dos_find_first("C:\\q\\?", 0, b); s == 0; s = dos_find_next(b)) seen += b.name;
    seen += ' ';
  }
  // For each outer name the inner search runs from start to end, giving "1" then "123" and a
  // space. Had the two records shared a position, the outer walk would lose its place after the
  // first round.
  EXPECT_EQ(seen, "1123 2123 3123 ");
}

TEST_F(DosFind, VolumeLabelOnlyFromRootAndWhenAsked) {
  make_dir("sub");
  EXPECT_EQ(names("C:\\*.*"), (Names{"sub"})) << "no label by default";
  setenv("KELDAR_LABELS", "C=WORKDISK", 1);
  // The label set by setenv is taken up through this call, so it has to come before the search.
  dos_reload_environment();
  FindRecord rec;
  ASSERT_EQ(dos_find_first("C:\\*.*", ATTR_ALL_KINDS, rec), 0);
  EXPECT_STREQ(rec.name, "WORKDISK");
  EXPECT_EQ(rec.attrib, ATTR_VOLUME);
  dos_find_close(rec);
  // Without the volume bit in the mask the label is not given, even in the root.
  EXPECT_EQ(names("C:\\*.*", ATTR_DIRECTORY), (Names{"sub"}));
  EXPECT_EQ(names("C:\\sub\\*.*"), (Names{".", ".."}));
}

TEST_F(DosFind, MakeDirectory) {
  EXPECT_EQ(dos_make_dir("C:\\NEW"), 0);
  EXPECT_TRUE(dos_file_exists("C:\\new"));
  EXPECT_NE(dos_make_dir("C:\\NEW"), 0) << "already there";
  EXPECT_NE(dos_make_dir("C:\\MISSING\\NEW"), 0);
  EXPECT_NE(dos_make_dir("Q:\\DIR"), 0);
  struct stat st {};
  // The host path is looked up in capitals, exactly as the DOS path spelled the new directory.
  EXPECT_EQ(stat(host("NEW").c_str(), &st), 0) << "a new name keeps its spelling";
}

TEST_F(DosFind, FilesOpenedByDosPath) {
  make_dir("Docs");
  make_file("Docs/Read.Me", "text\n");
  // Both parts of the path are spelled differently from the host's "Docs/Read.Me", so each has to
  // be matched without regard to case.
  std::FILE* f = dos_open_file("c:\\DOCS\\READ.ME", "r");
  ASSERT_NE(f, nullptr);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  std::fclose(f);
  EXPECT_STREQ(line, "text\n");

  f = dos_open_file("C:\\DOCS\\New.Txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(std::filesystem::exists(host("Docs/New.Txt")))
      << "the given spelling, in the real directory";
  EXPECT_EQ(dos_open_file("C:\\NOPE\\X", "r"), nullptr);
  EXPECT_EQ(dos_open_file("C:\\DOCS\\A|B", "wb"), nullptr) << "a name DOS cannot hold is not made";
  EXPECT_TRUE(dos_file_exists("C:\\docs\\read.me"));
  EXPECT_FALSE(dos_file_exists("C:\\docs\\unread.me"));
}

}  // namespace
