// The host's own view of one name (what a name left out of the listing is),
// and whether a directory's entries can be read, not only its names.
#include <fcntl.h>
#include <grp.h>

#include <cerrno>

#include "dos_fixture.h"

namespace {

// Gives the tests a directory holding a subdirectory, a file whose colon DOS does not allow in a
// name, and two links whose targets are never made.
class DosHostEntry : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    make_dir("k");
    make_dir("k/sub");
    make_file("k/bad:name", "12345");
    ASSERT_EQ(symlink("../elsewhere/x", host("k/dirlink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", host("k/broken").c_str()), 0);
    // UTIME_OMIT leaves the access time alone; only the write time is set, with nanoseconds that a
    // reading in whole seconds would lose.
    timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, host("k/bad:name").c_str(), times, 0), 0);
  }
};

TEST_F(DosHostEntry, TellsKindSizeTimeAndLinkText) {
  struct Case {
    const char* name;
    HostEntry::Kind kind;
    const char* target;
  };
  const Case cases[] = {
      {"bad:name", HostEntry::Kind::file, ""},
      {"sub", HostEntry::Kind::directory, ""},
      {"dirlink", HostEntry::Kind::link, "../elsewhere/x"},
      {"broken", HostEntry::Kind::link, "nowhere"},
  };
  // Links are described, not followed: their text comes back as stored, even where it leads
  // nowhere.
  for (const Case& c : cases) {
    HostEntry entry;
    ASSERT_TRUE(dos_read_host_entry("C:\\k", c.name, entry)) << c.name;
    EXPECT_EQ(entry.kind, c.kind) << c.name;
    EXPECT_EQ(entry.link_target, c.target) << c.name;
  }
  HostEntry file;
  ASSERT_TRUE(dos_read_host_entry("C:\\K\\", "bad:name", file));
  EXPECT_EQ(file.size, 5u);
  // Seconds times 1,000,000,000 plus the nanoseconds set in SetUp.
  EXPECT_EQ(file.mtime_ns, 1'700'000'000'123'456'789LL);
}

TEST_F(DosHostEntry, NamesOutsideTheDirectoryAreNotRead) {
  // The name must be one entry in its exact host spelling: "BAD:NAME" does not find "bad:name",
  // and "sub/.." is a path.
  for (const char* name : {"", ".", "..", "sub/..", "missing", "BAD:NAME"}) {
    HostEntry entry;
    EXPECT_FALSE(dos_read_host_entry("C:\\k", name, entry)) << name;
    EXPECT_EQ(entry.kind, HostEntry::Kind::none) << name;
  }
  HostEntry entry;
  EXPECT_FALSE(dos_read_host_entry("C:\\nodir", "x", entry));
  EXPECT_FALSE(dos_read_host_entry("Q:\\k", "sub", entry));
}

TEST_F(DosHostEntry, ADirectoryThatCanBeListedButNotSearched) {
  make_file("k/sub/inside");
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  // Read permission without execute lets the names be listed but none of them be looked up.
  ASSERT_EQ(chmod(host("k/sub").c_str(), 0444), 0);
  // Giving up root cannot be undone, so it happens in a child process. Groups go before the user
  // id, because afterwards the right to change them is gone. Each exit code marks a different
  // failed step.
  in_other_process([] {
    // Permission bits hold only for a user without the right to pass them by.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(2);
    std::string reason;
    if (dos_dir_search_error("C:\\k\\sub", reason) != EACCES) _exit(3);
    if (reason != "Permission denied") _exit(4);
    if (dos_dir_search_error("C:\\k", reason) != 0 || !reason.empty()) _exit(5);
    // A missing directory is not reported as a search error.
    if (dos_dir_search_error("C:\\k\\missing", reason) != 0) _exit(6);
  });
}

}  // namespace
