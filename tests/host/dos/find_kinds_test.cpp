// The searches that read less: names only, directories only, and the host
// path of an entry found.
#include <sys/wait.h>

#include "dos_fixture.h"

namespace {

using Names = std::vector<std::string>;

class DosFindKinds : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    make_dir("k");
    make_file("k/file", "12345");
    make_file("k/.dot");
    make_dir("k/sub");
    make_dir("k/.hid");
    ASSERT_EQ(symlink("sub", host("k/dirlink").c_str()), 0);
    ASSERT_EQ(symlink("file", host("k/filelink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", host("k/broken").c_str()), 0);
    make_file("k/Twin");
    make_file("k/twin");
  }

  Names walk(int (*first)(std::string_view, FindRecord&), const std::string& pattern,
             std::vector<LeftOutName>* left = nullptr) {
    Names out;
    FindRecord rec;
    for (int r = first(pattern, rec); r == 0; r = dos_find_next(rec)) out.push_back(rec.name);
    if (left) *left = rec.left_out;
    return out;
  }
};

int names_first(std::string_view pattern, FindRecord& rec) {
  return dos_find_name(pattern, rec);
}
int dirs_first(std::string_view pattern, FindRecord& rec) {
  return dos_find_first_dir(pattern, ATTR_ALL_KINDS, rec);
}
int all_first(std::string_view pattern, FindRecord& rec) {
  return dos_find_first(pattern, ATTR_ALL_KINDS, rec);
}

TEST_F(DosFindKinds, NamesOnlyGiveWhatAFullSearchGives) {
  for (const char* pattern : {"C:\\k\\*.*", "C:\\k\\*.", "C:\\k\\F*", "C:\\k\\FILE", "C:\\k\\TWIN",
                              "C:\\k\\..", "C:\\k\\NONE"}) {
    std::vector<LeftOutName> left_all, left_names;
    Names all = walk(all_first, pattern, &left_all);
    EXPECT_EQ(walk(names_first, pattern, &left_names), all) << pattern;
    ASSERT_EQ(left_names.size(), left_all.size()) << pattern;
    for (std::size_t i = 0; i < left_all.size(); ++i)
      EXPECT_EQ(left_names[i].name, left_all[i].name) << pattern;
  }
}

TEST_F(DosFindKinds, NamesOnlyReadNoEntry) {
  FindRecord rec;
  ASSERT_EQ(dos_find_name("C:\\k\\FILE", rec), 0);
  EXPECT_STREQ(rec.name, "file");
  EXPECT_EQ(rec.size, 0u);
  EXPECT_EQ(rec.attrib, 0);
  // The entry is gone from the directory: the name is gone with it.
  std::remove(host("k/file").c_str());
  EXPECT_NE(dos_find_name("C:\\k\\FILE", rec), 0);
}

TEST_F(DosFindKinds, DirectoriesOnly) {
  // A link to a directory is left out; hidden ones are given as the mask allows.
  EXPECT_EQ(walk(dirs_first, "C:\\k\\*.*"), (Names{".", "..", ".hid", "sub"}));
  FindRecord rec;
  EXPECT_NE(dos_find_first_dir("C:\\k\\*.*", 0, rec), 0) << "no directory passes mask 0";
  EXPECT_NE(dos_find_first_dir("C:\\k\\FILE", ATTR_ALL_KINDS, rec), 0);
  // A file made after the directory was indexed is looked at, not passed over.
  make_dir("k/later");
  make_file("k/later2");
  EXPECT_EQ(walk(dirs_first, "C:\\k\\L*"), (Names{"later"}));
}

TEST_F(DosFindKinds, HostPathOfTheEntryFound) {
  FindRecord rec;
  std::string out;
  ASSERT_EQ(dos_find_first("C:\\K\\FILE", ATTR_ALL_KINDS, rec), 0);
  ASSERT_TRUE(dos_find_host_path(rec, out));
  EXPECT_EQ(out, host("k/file"));
  ASSERT_EQ(dos_find_first("C:\\K\\*.*", ATTR_ALL_KINDS, rec), 0);
  EXPECT_STREQ(rec.name, ".");
  EXPECT_FALSE(dos_find_host_path(rec, out)) << "no host path for the dot entries";
  dos_find_close(rec);
  EXPECT_FALSE(dos_find_host_path(rec, out)) << "nor after the search";
}

}  // namespace
