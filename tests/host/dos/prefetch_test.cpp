// The next pair of directories read ahead while a scan is busy elsewhere
// (dos_read_ahead_next_dir): when the scan comes to them, each walk gives the
// directory as it is then, whatever changed after it was read.
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

#include "dos_fixture.h"
#include "host/dos/dir_index.h"
#include "host/dos/dir_prefetch.h"

namespace {

constexpr int FILES = 30;

using Listing = std::map<std::string, std::uint64_t>;  // name -> size

struct PrefetchCase {
  const char* name;
  bool taken_over;  // what was read ahead still holds, and is used
  // Changes side `dir` ("p/b" or "q/b", a host path) after it was read ahead.
  void (*change)(const std::string& dir);
};

void write_file(const std::string& path, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) _exit(1);
  std::fputs(std::string(size, 'y').c_str(), f);
  std::fclose(f);
}

const PrefetchCase CASES[] = {
    {"Unchanged", true, [](const std::string&) {}},
    {"FileRemoved", false, [](const std::string& dir) { std::remove((dir + "/f05").c_str()); }},
    {"FileCreated", false, [](const std::string& dir) { write_file(dir + "/new", 3); }},
    {"FileRenamedOverAnother", false,
     [](const std::string& dir) {
       write_file(dir + "/tmp", 77);
       std::rename((dir + "/tmp").c_str(), (dir + "/f07").c_str());
     }},
    {"DirectoryReplaced", false,
     [](const std::string& dir) {
       std::rename(dir.c_str(), (dir + "_old").c_str());
       mkdir(dir.c_str(), 0755);
       write_file(dir + "/only", 5);
     }},
    {"DirectoryRemoved", false,
     [](const std::string& dir) { std::rename(dir.c_str(), (dir + "_old").c_str()); }},
};

class DosPrefetchBase : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    for (const char* side : {"p", "q"}) {
      make_dir(side);
      make_dir(std::string(side) + "/a");
      make_dir(std::string(side) + "/b");
      for (int i = 0; i < FILES; ++i) {
        char file[24];
        std::snprintf(file, sizeof file, "%s/b/f%02d", side, i);
        make_file(file, std::string(static_cast<std::size_t>(i), 'x'));
      }
    }
    // Lets the last changes age past the timestamp granularity.
    timespec wait{0, 60'000'000};
    nanosleep(&wait, nullptr);
  }

  // Walks side p's directories up to "A" and asks for the next pair.
  void read_ahead_after_a() {
    FindRecord walk;
    for (int found = dos_find_first_dir("C:\\P\\*.*", ATTR_ALL_KINDS, walk); found == 0;
         found = dos_find_next(walk)) {
      if (std::string(walk.name) != "a") continue;
      dos_read_ahead_next_dir(walk, "C:\\Q\\");
      break;
    }
    dos_find_close(walk);
    timespec wait{0, 100'000'000};  // time for the workers to read both
    nanosleep(&wait, nullptr);
  }

  static Listing walk(const std::string& pattern) {
    Listing out;
    FindRecord rec;
    for (int found = dos_find_first(pattern, ATTR_ALL_KINDS, rec); found == 0;
         found = dos_find_next(rec))
      if (rec.name[0] != '.') out[rec.name] = rec.size;
    return out;
  }

  // The directory as the host has it now.
  Listing on_disk(const std::string& rel) const {
    Listing out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(host(rel), ec))
      out[e.path().filename().string()] = e.is_regular_file() ? e.file_size() : 0;
    return out;
  }
};

class DosPrefetch : public DosPrefetchBase, public ::testing::WithParamInterface<PrefetchCase> {};

TEST_P(DosPrefetch, EachWalkGivesTheDirectoryAsItIsWhenItComesToIt) {
  const PrefetchCase& c = GetParam();
  std::uint64_t taken = dir_prefetch_taken();
  read_ahead_after_a();
  const std::string p = host("p/b");
  const std::string q = host("q/b");
  in_other_process([&] {
    c.change(p);
    c.change(q);
  });
  EXPECT_EQ(walk("C:\\P\\B\\*.*"), on_disk("p/b"));
  EXPECT_EQ(walk("C:\\Q\\B\\*.*"), on_disk("q/b"));
  if (c.taken_over) {
    EXPECT_EQ(dir_prefetch_taken(), taken + 2) << "both sides read ahead";
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, DosPrefetch, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<PrefetchCase>& p) {
                           return std::string(p.param.name);
                         });

// An entry changed in place keeps its name: what was read of it ahead is not
// given once a key was read or this program changed a tree meanwhile.
using DosPrefetchEntries = DosPrefetchBase;

TEST_F(DosPrefetchEntries, AnEntryChangedInPlaceIsReadAgainAfterAKeyOrAChange) {
  read_ahead_after_a();
  const std::string p = host("p/b");
  const std::string q = host("q/b");
  in_other_process([&] {
    write_file(p + "/f09", 500);
    write_file(q + "/f09", 500);
  });
  dir_index_entries_may_change();
  EXPECT_EQ(walk("C:\\P\\B\\*.*").at("f09"), 500u);
  EXPECT_EQ(walk("C:\\Q\\B\\*.*").at("f09"), 500u);
}

// A directory of a few names is read ahead with its entries, and its first
// walk gives them without reading one again, unless they may have changed.
struct SmallDirCase {
  const char* name;
  // A file changed in place, and a key read, after it was read ahead: the
  // walk reads the entries itself.
  bool changed_since;
};

const SmallDirCase SMALL_DIR_CASES[] = {
    {"Unchanged", false},
    {"ChangedAndKeyReadSince", true},
};

class DosPrefetchSmall : public DosPrefetchBase,
                         public ::testing::WithParamInterface<SmallDirCase> {};

TEST_P(DosPrefetchSmall, ItsWalkTakesTheEntriesReadAhead) {
  const SmallDirCase& c = GetParam();
  // "c" follows "b": both are read ahead after "a".
  for (const char* side : {"p", "q"}) {
    make_dir(std::string(side) + "/c");
    for (const char* file : {"c/f1", "c/f2", "c/f3"})
      make_file(std::string(side) + "/" + file, "zz");
  }
  timespec age{0, 60'000'000};
  nanosleep(&age, nullptr);
  read_ahead_after_a();
  if (c.changed_since) {
    const std::string p = host("p/c");
    in_other_process([&] { write_file(p + "/f2", 9); });
    dir_index_entries_may_change();
  }
  std::uint64_t before = dos_entries_read();
  EXPECT_EQ(walk("C:\\P\\C\\F*.*"), on_disk("p/c"));
  EXPECT_EQ(walk("C:\\Q\\C\\F*.*"), on_disk("q/c"));
  EXPECT_EQ(dos_entries_read() > before, c.changed_since);
}

INSTANTIATE_TEST_SUITE_P(Cases, DosPrefetchSmall, ::testing::ValuesIn(SMALL_DIR_CASES),
                         [](const ::testing::TestParamInfo<SmallDirCase>& p) {
                           return std::string(p.param.name);
                         });

// A descent asks for the next two pairs at each level it enters, and comes
// back to an outer level's pairs only once it is done below: every pair asked
// for on the way down is still read ahead when the scan comes to it.
class DosPrefetchDescent : public DosFixture {
 protected:
  // Walks the directories of `dos_dir` up to `first` and asks for the next pair.
  static void ask_after(const std::string& dos_dir, const std::string& other, const char* first) {
    FindRecord walk;
    for (int found = dos_find_first_dir(dos_dir + "*.*", ATTR_ALL_KINDS, walk); found == 0;
         found = dos_find_next(walk)) {
      if (std::string(walk.name) != first) continue;
      dos_read_ahead_next_dir(walk, other);
      break;
    }
    dos_find_close(walk);
  }
};

TEST_F(DosPrefetchDescent, ThePairsOfEveryLevelAreStillReadWhenTheScanComesBackToThem) {
  const char* levels[] = {"", "a/", "a/a/"};
  for (const char* side : {"p/", "q/"}) {
    make_dir(side);
    for (const char* level : levels)
      for (const char* dir : {"a", "b", "c"}) {
        std::string path = std::string(side) + level + dir;
        make_dir(path);
        make_file(path + "/file", "x");
      }
  }
  for (const char* level : {"", "A\\", "A\\A\\"})
    ask_after(std::string("C:\\P\\") + level, std::string("C:\\Q\\") + level, "a");
  timespec wait{0, 200'000'000};  // time for the workers to read all twelve
  nanosleep(&wait, nullptr);
  std::uint64_t taken = dir_prefetch_taken();
  for (const char* level : {"A\\A\\", "A\\", ""})
    for (const char* side : {"C:\\P\\", "C:\\Q\\"})
      for (const char* dir : {"B", "C"}) {
        FindRecord rec;
        EXPECT_EQ(dos_find_first(std::string(side) + level + dir + "\\*.*", 0, rec), 0);
        dos_find_close(rec);
      }
  EXPECT_EQ(dir_prefetch_taken(), taken + 12) << "each pair read once, ahead of the scan";
}

}  // namespace
