#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "dos_fixture.h"
#include "host/dos/dir_index.h"
#include "host/dos/dos.h"

namespace {

std::string folded(const std::string& name) {
  std::string f = name;
  for (char& ch : f) ch = dos_upper(ch);
  return f;
}

// What the table should hold: the names by folding, each with its type.
using Model = std::map<std::string, std::map<std::string, unsigned char>>;

void expect_same(const DirNameTable& table, const Model& model) {
  ASSERT_EQ(table.size(), model.size());
  std::size_t groups = 0;
  for (const DirNameGroup& group : table) {
    ++groups;
    auto want = model.find(folded(std::string(group.front().name)));
    ASSERT_NE(want, model.end()) << group.front().name;
    ASSERT_EQ(group.size(), want->second.size());
    auto w = want->second.begin();
    for (const DirName& n : group) {
      EXPECT_EQ(n.name, w->first);
      EXPECT_EQ(n.type, w->second);
      EXPECT_EQ(n.c_str()[n.name.size()], '\0');
      ++w;
    }
  }
  EXPECT_EQ(groups, model.size());
  for (const auto& [fold, names] : model)
    for (const auto& [name, type] : names) {
      const DirNameGroup* group = table.find(name);
      ASSERT_NE(group, nullptr) << name;
      EXPECT_EQ(folded(std::string(group->front().name)), fold);
      // Any spelling of the folding finds the group.
      EXPECT_EQ(table.find(fold), group);
    }
}

struct Step {
  const char* what;  // "+" adds, "-" removes
  const char* name;
  unsigned char type;
  std::size_t changed;  // names added, or 1 when a removal found the name
};

TEST(DirNameTable, KeepsFoldingsAndSpellingsThroughChanges) {
  const Step steps[] = {
      {"+", "readme.txt", 8, 1},  {"+", "README.TXT", 8, 1}, {"+", "ReadMe.txt", 4, 1},
      {"+", "readme.txt", 10, 0},  // a name already there takes the new type
      {"-", "README.txt", 0, 0},   // no such spelling: nothing removed
      {"-", "README.TXT", 0, 1},  {"+", "other", 4, 1},      {"-", "ReadMe.txt", 0, 1},
      {"-", "readme.txt", 0, 1},  // the group's last name takes the group
      {"-", "readme.txt", 0, 0},  {"-", "missing", 0, 0},    {"+", "Other", 8, 1},
  };
  DirNameTable table;
  Model model;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.what) + s.name);
    std::string name = s.name;
    if (s.what[0] == '+') {
      EXPECT_EQ(table.add(name, s.type), s.changed);
      model[folded(name)][name] = s.type;
    } else {
      EXPECT_EQ(table.remove(name), s.changed == 1);
      auto g = model.find(folded(name));
      if (g != model.end() && g->second.erase(name) && g->second.empty()) model.erase(g);
    }
    expect_same(table, model);
  }
}

// Many names made and removed in a random order, as a directory that copies
// land in sees them: every lookup stays right while groups move, probes are
// closed up and the names removed are given back.
TEST(DirNameTable, StaysRightThroughChurn) {
  std::mt19937 rnd(5);
  DirNameTable table;
  Model model;
  std::vector<std::string> pool;
  for (int i = 0; i < 600; ++i)
    pool.push_back("Copy of the quarterly report " + std::to_string(i * 7919 % 1000) + ".tmp");
  for (int i = 0; i < 40; ++i)
    pool.push_back("copy of the QUARTERLY report " + std::to_string(i * 7919 % 1000) + ".TMP");
  for (int round = 0; round < 20'000; ++round) {
    const std::string& name = pool[rnd() % pool.size()];
    auto g = model.find(folded(name));
    bool there = g != model.end() && g->second.count(name);
    if (rnd() % 2 == 0) {
      unsigned char type = static_cast<unsigned char>(rnd() % 12);
      ASSERT_EQ(table.add(name, type), there ? 0u : 1u);
      model[folded(name)][name] = type;
    } else {
      ASSERT_EQ(table.remove(name), there);
      if (there && g->second.erase(name) && g->second.empty()) model.erase(g);
    }
    if (round % 997 == 0) expect_same(table, model);
  }
  expect_same(table, model);
  // Moved whole into another table, the names stay where they are.
  DirNameTable moved = std::move(table);
  expect_same(moved, model);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.find(pool[0]), nullptr);
  moved.clear();
  expect_same(moved, Model{});
}

// A listing longer than one read of the directory, with spellings of one
// folding far apart in it: every name is there once, in its group, with the
// kind the directory gives.
class DirNamesRead : public DosFixture {};

TEST_F(DirNamesRead, AListingOfManyReadsKeepsEveryNameInItsGroup) {
  Model model;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "a long name for the listing to need many reads " + std::to_string(i);
    if (i % 1000 == 7) name = "Same Folding";
    if (i % 1000 == 8) name = "SAME FOLDING";
    if (i % 1000 == 9) name = "same folding";
    if (i % 500 == 3) name = "Sub " + std::to_string(i);
    if (model[folded(name)].count(name)) continue;
    bool dir = name.rfind("Sub ", 0) == 0;
    if (dir)
      std::filesystem::create_directory(root + "/" + name);
    else
      std::ofstream(root + "/" + name).put('x');
    model[folded(name)][name] = dir ? DT_DIR : DT_REG;
  }
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  DirNames names;
  std::size_t count = 0;
  ASSERT_TRUE(dir_names_read(fd, names, count));
  close(fd);
  std::size_t want = 0;
  for (const auto& [fold, spellings] : model) want += spellings.size();
  EXPECT_EQ(count, want);
  expect_same(names.by_fold, model);
}

}  // namespace
