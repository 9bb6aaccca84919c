// The checking pass after an action pass reads again only what the run
// changed or what changed since the action pass saw it.
//
// The action pass follows both directories of each pair it walks with the
// change journal (before their entries are read) and records the pair when
// nothing in it was left alone: no name warned about, no name left out, both
// walks complete, both directories there before the run (one it made is all
// its own copies). It notes the names whose sides differed (acted on or not),
// and every link and file of more than one name: a change to those made
// through another directory is not reported in theirs.
// The checking pass then passes over the walk of a recorded pair when both
// directories are still the ones recorded and the journal can tell every
// change made in them since: only the names noted and those the journal
// reports changed (by this run's copies or by anyone else) are looked up
// again, on both sides, and judged as a walk would judge them. Anything else
// found there (a name left out, a directory against a file, a directory that
// cannot be read) has the pair walked as before. Elsewhere (a file system
// that does not report every change, events lost) every pair is walked.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "app/engine/engine.h"

RunSeams run_seams;

namespace {

// Names noted per pair at most: beyond them the pair is walked again. A walk
// has its entries read ahead on workers, a look again is made on the
// program's thread: a pair with more than a quarter of its names noted is
// walked as well.
constexpr std::size_t MAX_NOTED = 512;
constexpr std::size_t NOTED_SHARE = 4;

struct PairRecord {
  DosChangeMark one;
  DosChangeMark two;
  bool leaf = true;
  std::vector<std::string> noted;
};

// By the two search patterns the pair was walked with.
std::unordered_map<std::string, PairRecord> records;
bool recording = false;
std::uint64_t known_pairs = 0;

// The pair the action pass walks now (the walks of two pairs never overlap:
// the descent comes after them).
struct ActivePair {
  bool on = false;
  bool overflow = false;
  std::size_t entries = 0;  // names handed to handle_entry
  PairRecord record;
};
ActivePair active;

std::string pair_key(const PathSpec& side1, const PathSpec& side2) {
  std::string key = side1.full;
  key += '\n';
  key += side2.full;
  return key;
}

std::string dir_of(const PathSpec& side) {
  return side.drive + side.dir;
}

// Subdirectories whose name begins with a dot are never entered.
bool entered_subdir(const FindRecord& rec) {
  return (rec.attrib & ATTR_DIRECTORY) && rec.name[0] != '.';
}

// The name looked up again on one side as a walk's lookup finds it. False
// when what is found is more than a present or absent entry can tell.
bool look_again(const PathSpec& side, const std::string& name, FindRecord& rec, bool& found) {
  std::string path = dir_of(side) + name;
  if (path.size() > DOS_MAX_PATH) return false;
  found = dos_find_first(path, ATTR_ALL_KINDS, rec) == 0;
  dos_find_close(rec);
  return rec.error == 0 && rec.left_out.empty();
}

struct LookedAgain {
  FindRecord one;
  FindRecord two;
  bool have1 = false;
  bool have2 = false;
  std::string name;
};

// The active pair will be walked by the checking pass: the events of the
// copies still to land in it would only cost time.
void stop_following() {
  dos_change_unfollow(active.record.one);
  dos_change_unfollow(active.record.two);
}

}  // namespace

void check_pass_prepare() {
  records.clear();
  active = ActivePair{};
  const RunOptions& o = run_options;
  // The trace tells of every name walked: with it on, every pair is walked.
  recording = !o.compare_only && !o.quiet && !o.trace_on;
  if (recording) dos_change_journal_start();
}

void check_pass_finish() {
  records.clear();
  active = ActivePair{};
  recording = false;
  dos_change_journal_stop();
}

CheckPassPair check_pass_pair_begin(const PathSpec& side1, const PathSpec& side2, bool plain) {
  CheckPassPair pair;
  if (check_pass || !recording) return pair;
  pair.on = true;
  pair.differs_before = differs;
  differs = 0;
  active = ActivePair{};
  active.on = plain && dos_change_follow(dir_of(side1), active.record.one) &&
              dos_change_follow(dir_of(side2), active.record.two);
  return pair;
}

void check_pass_pair_end(const CheckPassPair& pair, bool walked, const PathSpec& side1,
                         const PathSpec& side2) {
  if (!pair.on) return;
  if (active.on && walked && differs == 0 && !active.overflow &&
      active.record.noted.size() * NOTED_SHARE <= active.entries)
    records[pair_key(side1, side2)] = std::move(active.record);
  else
    stop_following();
  active = ActivePair{};
  differs |= pair.differs_before;
}

void check_pass_note_entry() {
  if (!active.on) return;
  ++active.entries;
  if ((have1 && entered_subdir(search1)) || (have2 && entered_subdir(search2)))
    active.record.leaf = false;
  // A change made to it elsewhere would not be reported in its directory.
  if ((have1 && search1.shared) || (have2 && search2.shared)) check_pass_note_difference();
}

void check_pass_note_difference() {
  if (!active.on || active.overflow) return;
  if (active.record.noted.size() >= MAX_NOTED) {
    active.overflow = true;
    stop_following();
    return;
  }
  active.record.noted.emplace_back(have1 ? search1.name : search2.name);
}

bool dir_pair_known_same(PathSpec& side1, PathSpec& side2, bool& leaf) {
  leaf = false;
  if (!check_pass || records.empty()) return false;
  auto it = records.find(pair_key(side1, side2));
  if (it == records.end()) return false;
  PairRecord record = std::move(it->second);
  records.erase(it);
  // Still the directories the action pass read.
  DosDirId id1, id2;
  if (!dos_directory_id(dir_of(side1), id1) || !dos_directory_id(dir_of(side2), id2) ||
      !(id1 == DosDirId{record.one.dev, record.one.ino}) ||
      !(id2 == DosDirId{record.two.dev, record.two.ino}))
    return false;
  std::vector<std::string> changed1, changed2;
  if (!dos_changed_names(record.one, changed1) || !dos_changed_names(record.two, changed2))
    return false;
  // Every name to look at again, once whatever its spelling.
  std::vector<std::string>& names = record.noted;
  names.insert(names.end(), changed1.begin(), changed1.end());
  names.insert(names.end(), changed2.begin(), changed2.end());
  std::vector<std::pair<std::string, std::size_t>> by_fold;
  by_fold.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) by_fold.emplace_back(dos_fold(names[i]), i);
  std::sort(by_fold.begin(), by_fold.end());
  by_fold.erase(std::unique(by_fold.begin(), by_fold.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                by_fold.end());

  // Looked up first, all of them: the pair is walked instead when one of
  // them cannot be judged alone, before anything of it is judged.
  bool is_leaf = record.leaf;
  std::vector<LookedAgain> looked;
  looked.reserve(by_fold.size());
  for (const auto& [key, index] : by_fold) {
    LookedAgain again;
    again.name = names[index];
    if (!look_again(side1, again.name, again.one, again.have1) ||
        !look_again(side2, again.name, again.two, again.have2))
      return false;
    if (!again.have1 && !again.have2) continue;
    bool dir1 = again.have1 && (again.one.attrib & ATTR_DIRECTORY);
    bool dir2 = again.have2 && (again.two.attrib & ATTR_DIRECTORY);
    // A directory against a file is warned about by a walk.
    if (again.have1 && again.have2 && dir1 != dir2) return false;
    // A directory is only traced; the descent finds it.
    if (dir1 || dir2) {
      if (again.name[0] != '.') is_leaf = false;
      continue;
    }
    looked.push_back(std::move(again));
  }
  for (LookedAgain& again : looked) {
    have1 = again.have1 ? 1 : 0;
    have2 = again.have2 ? 1 : 0;
    search1 = std::move(again.one);
    search2 = std::move(again.two);
    // Each side's own spelling, as a walk gives them.
    side1.entry.assign(side1.drive).append(side1.dir).append(have1 ? search1.name : again.name);
    side2.entry.assign(side2.drive).append(side2.dir).append(have2 ? search2.name : again.name);
    handle_entry(side1, side2);
  }
  leaf = is_leaf;
  ++known_pairs;
  return true;
}

bool check_pass_reads_ahead() {
  return !check_pass || records.empty();
}

std::uint64_t check_pass_known_pairs() {
  return known_pairs;
}
