// The record of the last run as the scan meets it: the path of each name
// below the roots, the mark the record gives a name, and the reports of what
// each pass found. Paths are built in buffers kept for the whole run.
#include "app/engine/track_rules.h"

#include "app/track/track.h"

bool track_reporting = false;
bool track_classing = false;
TrackMark track_mark = TrackMark::none;

namespace {

// The directory pair's path below the roots ("" for the roots themselves).
std::string dir_path;
std::string name_path;

TrackStamp stamp_of(const FindRecord& rec) {
  return TrackStamp{static_cast<std::int64_t>(rec.size), rec.mtime_ns};
}

bool matches(const TrackStamp& kept, const FindRecord& rec) {
  return kept.size == static_cast<std::int64_t>(rec.size) && kept.mtime_ns == rec.mtime_ns;
}

const std::string& path_in_hand() {
  return track_path_of(have1 ? search1.name : search2.name);
}

}  // namespace

const std::string& track_path_of(std::string_view host_name) {
  name_path.assign(dir_path);
  if (!name_path.empty()) name_path += '/';
  name_path.append(host_name);
  return name_path;
}

TrackDirStep::TrackDirStep(std::string_view host_name) : kept(dir_path.size()) {
  if (!dir_path.empty()) dir_path += '/';
  dir_path.append(host_name);
}

TrackDirStep::~TrackDirStep() {
  dir_path.resize(kept);
}

namespace {

TrackMark mark_of(const TrackPlace& hand) {
  if (!track_classing || pair_class == SAME || pair_class == CLASS_NONE) return TrackMark::none;
  // Only the listing of /i shows marks in a checking pass.
  if (check_pass && !run_options.compare_only) return TrackMark::none;
  TrackStamp kept1;
  TrackStamp kept2;
  if (!track_lookup(hand, kept1, kept2)) return TrackMark::none;
  if (pair_class == ONLY_SIDE2)
    return matches(kept2, search2) ? TrackMark::erased_in_1 : TrackMark::none;
  if (pair_class == ONLY_SIDE1) {
    // Nothing is written on side 1 under /f: the file is copied again.
    if (!run_options.both_directions) return TrackMark::none;
    return matches(kept1, search1) ? TrackMark::erased_in_2 : TrackMark::none;
  }
  if (!matches(kept1, search1) && !matches(kept2, search2)) return TrackMark::conflict;
  return TrackMark::none;
}

void report_entry(const TrackPlace& hand) {
  if (!track_reporting) return;
  // Listed as the same by date, but of other sizes: not the same file.
  if (pair_class == SAME && search1.size == search2.size)
    track_found_same(hand, stamp_of(search1), stamp_of(search2));
  else
    track_found_present(hand);
}

}  // namespace

TrackMark track_mark_and_report() {
  // The name's path is built and looked up once, for its mark and its report.
  TrackPlace hand;
  if (track_reporting || track_classing) hand = track_place(path_in_hand());
  TrackMark mark = mark_of(hand);
  report_entry(hand);
  return mark;
}

void track_report_present(std::string_view host_name) {
  if (track_reporting) track_found_present(track_path_of(host_name));
}

void track_report_gone() {
  if (track_reporting) track_found_gone(path_in_hand());
}

TrackCopy track_copy_in_hand() {
  TrackCopy copy;
  if (!track_reporting) return copy;
  copy.wanted = true;
  copy.path = path_in_hand();
  return copy;
}

void track_report_copied(const TrackCopy& copy, std::uint64_t size, std::int64_t mtime_ns,
                         const std::string& target_entry) {
  if (!copy.wanted || !track_reporting) return;
  FindRecord now;
  bool there = dos_find_now(target_entry, ATTR_ALL_KINDS, now) == 0;
  dos_find_close(now);
  if (!there || now.size != size || now.mtime_ns != mtime_ns) return;
  TrackStamp stamp{static_cast<std::int64_t>(size), mtime_ns};
  track_found_same(copy.path, stamp, stamp);
}

void track_report_dir_done() {
  if (track_reporting) track_dir_done(dir_path);
}

bool track_holds_below_dir(std::string_view host_name) {
  return track_classing && track_holds_below(track_path_of(host_name));
}

bool track_holds_below_here() {
  return track_classing && track_holds_below(dir_path);
}
