// Pair classification, the listing line and the choice of action.
#include "app/engine/engine.h"
#include "app/engine/track_rules.h"

namespace {

// Keeps the stamp of one side's entry and splits its name for the listing.
// Returns false for an entry that is not a plain file (only traced).
bool take_entry(const FindRecord& rec, PathSpec& side, EntryStamp& stamp) {
  stamp.time = rec.wr_time;
  stamp.date = rec.wr_date;
  stamp.date_text = format_date(rec.wr_date);
  stamp.time_text = format_time(rec.wr_time);
  if (rec.attrib & ATTR_NOT_A_FILE) {
    trace("%s %s %s %s\n", side.entry.c_str(), "<DIRHID>", stamp.date_text.c_str(),
          stamp.time_text.c_str());
    return false;
  }
  std::string name = rec.name;
  std::size_t dot = name.find('.');
  if (dot == std::string::npos) {
    side.fname = name;
    side.fext.clear();
  } else {
    side.fname = name.substr(0, dot);
    side.fext = name.substr(dot + 1);
  }
  return true;
}

// The DOS stamps at the two ends of their range: every time before 1980 is
// given the first, every time after 2107 the last.
constexpr DosStamp FIRST_STAMP{0, (1 << 5) | 1};
constexpr DosStamp LAST_STAMP{(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};

std::int64_t whole_seconds(std::int64_t ns) {
  std::int64_t s = ns / 1'000'000'000;
  return (ns % 1'000'000'000 < 0) ? s - 1 : s;
}

// True when the entry's host time lies outside what a DOS stamp can hold, so
// that its stamp says nothing about which copy is newer.
bool beyond_dos_stamps(const FindRecord& rec) {
  std::int64_t seconds = whole_seconds(rec.mtime_ns);
  if (rec.wr_date == FIRST_STAMP.date && rec.wr_time == FIRST_STAMP.time)
    return seconds < static_cast<std::int64_t>(dos_time_from_stamp(FIRST_STAMP));
  if (rec.wr_date == LAST_STAMP.date && rec.wr_time == LAST_STAMP.time)
    return seconds >= static_cast<std::int64_t>(dos_time_from_stamp(LAST_STAMP)) + 2;
  return false;
}

std::uint16_t classify() {
  if (have2 && !have1) return ONLY_SIDE2;
  if (have1 && !have2) return ONLY_SIDE1;
  if (!have1) return CLASS_NONE;
  if (beyond_dos_stamps(search1) || beyond_dos_stamps(search2)) {
    if (search1.mtime_ns > search2.mtime_ns) return SIDE1_NEWER;
    return search1.mtime_ns == search2.mtime_ns ? SAME : SIDE2_NEWER;
  }
  if (stamp2.date < stamp1.date || (stamp2.date == stamp1.date && stamp2.time < stamp1.time))
    return SIDE1_NEWER;
  if (stamp2.date == stamp1.date && stamp2.time == stamp1.time) return SAME;
  return SIDE2_NEWER;
}

// Appends `text` left-aligned in at least `width` columns, counted as the
// output shows them (a name of non-ASCII characters is not padded by bytes).
void append_padded(std::string& line, const std::string& text, std::size_t width) {
  line += text;
  std::size_t shown = shown_width(text);
  if (shown < width) line.append(width - shown, ' ');
}

// One side's column of the listing: name, extension, size, date and time.
void append_column(std::string& line, const PathSpec& side, const FindRecord& rec,
                   const EntryStamp& stamp) {
  line += "  ";
  append_padded(line, side.fname, 9);
  append_padded(line, side.fext, 3);
  line += "  ";
  char size[SIZE_TEXT_MAX];
  line.append(size, put_size(size, static_cast<std::int64_t>(rec.size)));
  line += ' ';
  line += stamp.date_text;
  line += ' ';
  line += stamp.time_text;
}

// A name that is only traced is still there: what the record had of it
// (a directory's names below it included) stays.
void keep_traced() {
  const char* name = have1 ? search1.name : search2.name;
  if (name[0] != '.') track_report_present(name);
}

}  // namespace

void handle_entry(PathSpec& side1, PathSpec& side2) {
  check_pass_note_entry();
  if ((have1 && !take_entry(search1, side1, stamp1)) ||
      (have2 && !take_entry(search2, side2, stamp2))) {
    keep_traced();
    return;
  }
  pair_class = classify();
  if (pair_class != SAME) check_pass_note_difference();
  track_mark = track_mark_and_report();

  const RunOptions& o = run_options;
  if (check_pass) {
    if (pair_class != SAME) differs = 1;
    if (o.compare_only && !(o.quiet && pair_class == SAME)) list_pair(side1, side2);
    return;
  }
  if (!o.quiet) list_pair(side1, side2);
  bool one_sided = pair_class == ONLY_SIDE1 || pair_class == ONLY_SIDE2;
  if (one_sided && o.common_only) return;
  if (!one_sided && o.new_only) return;
  if (o.quiet && pair_class != SAME) list_pair(side1, side2);
  act_on_pair(side1, side2);
}

void list_pair(const PathSpec& side1, const PathSpec& side2) {
  // The line is built whole and shown at once.
  std::string line;
  line.reserve(96);
  if (have1) {
    append_column(line, side1, search1, stamp1);
    line += "  ";
  }
  if (have2) {
    switch (pair_class) {
      case ONLY_SIDE2:
        line += track_mark == TrackMark::erased_in_1 ? "  ... Erased here since last run    =X"
                                                     : "  ... New file, no version here     <=";
        break;
      case SIDE2_NEWER:
        line += track_mark == TrackMark::conflict ? "!!" : "<=";
        break;
      case SAME:
        line += "==";
        break;
      case SIDE1_NEWER:
        line += track_mark == TrackMark::conflict ? "!!" : "=>";
        break;
      default:
        break;
    }
    append_column(line, side2, search2, stamp2);
  } else if (have1) {
    line += track_mark == TrackMark::erased_in_2 ? "X=  ... Erased here since last run"
                                                 : "=>  ... New file, no version here";
  }
  line += '\n';
  show_text(line);
}

void act_on_pair(PathSpec& side1, PathSpec& side2) {
  switch (pair_class) {
    case ONLY_SIDE2:
      handle_one_sided(side2, side1);
      break;
    case ONLY_SIDE1:
      handle_one_sided(side1, side2);
      break;
    case SIDE2_NEWER:
      copy_newer(side2, side1);
      break;
    case SIDE1_NEWER:
      copy_newer(side1, side2);
      break;
    case SAME:
      break;
    default:
      trace("File pair not found");
      break;
  }
}
