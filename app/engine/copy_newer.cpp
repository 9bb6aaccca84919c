// A name on both sides with different dates: compare, copy newer over older,
// or (/o) older over newer.
#include "app/engine/copy_command.h"
#include "app/engine/track_rules.h"

namespace {

// Settles a name found on both sides with different dates. copy_newer turns the pair's class and
// the run options into a PairSides, picks the command for the newer-over-older copy, then takes
// the prompting or the automatic path. Either path skips a read-only target unless overwriting is
// allowed, checks both entries against the listing, makes the target writable where asked, and
// only then runs the copy. At most one copy is made per pair.
struct PairSides {
  PathSpec& newer;
  PathSpec& older;
  const FindRecord& newer_rec;
  const FindRecord& older_rec;
  bool normal_allowed;  // newer over older
  bool old_allowed;     // older over newer
};

// The newer entry goes first even when the older one is the source: run_copy tells them apart by
// comparing the command's source path with the second entry.
bool still_as_listed(const PairSides& pair, PairNow& now) {
  return pair_still_as_listed(pair.newer, &pair.newer_rec, pair.older, &pair.older_rec, &now);
}

void offer_compare(const PairSides& pair) {
  const RunOptions& o = run_options;
  if (!o.show_differences) return;
  // Without /o, a protected older file could not be overwritten anyway, so no comparison is
  // offered.
  if (!(o.old_over_new || !is_read_only(pair.older_rec) || o.overwrite_readonly)) return;
  if (is_text_file(pair.newer.entry))
    show_err("\n(These are text files.)\r\n");
  else
    show_err("\n(These are data files.)\r\n");
  if (ask_yn("yn", "Compare %s with %s? [yn!]", pair.newer.entry.c_str(),
             pair.older.entry.c_str()) == 'y')
    run_command("fc /3 %s %s | more", {pair.newer.entry, pair.older.entry});
}

// Copies older over newer (/o) in the prompting mode.
void offer_old_over_new(const PairSides& pair) {
  const RunOptions& o = run_options;
  if (!pair.old_allowed) return;
  if (is_read_only(pair.newer_rec) && !o.overwrite_readonly) {
    show("\nSkipping read-only target %s!\n", pair.newer.entry.c_str());
    return;
  }
  if (ask_yn("yn", "\nCopy %s to %s (old over new)? [yn!]", pair.older.entry.c_str(),
             pair.newer.entry.c_str()) != 'y')
    return;
  CopyCommand command;
  // This direction needs its own command, since the choice depends on the source's size: an empty
  // older file takes XCOPY even where the newer one takes COPY.
  if (!choose_copy_command(pair.older, pair.older_rec, pair.newer, command)) return;
  PairNow now;
  if (!still_as_listed(pair, now)) return;
  // Must follow the check, which compares attributes: a read-only bit cleared earlier would count
  // as a change.
  if (o.overwrite_readonly) dos_make_writable(pair.newer.entry);
  run_copy(command, now, window_output ? CopyShown::copied : CopyShown::nothing);
}

void copy_prompting(const PairSides& pair, const CopyCommand& normal) {
  const RunOptions& o = run_options;
  if (track_mark == TrackMark::conflict && (pair.normal_allowed || pair.old_allowed))
    show_err("\n... %s and %s both changed since the last run", pair.newer.entry.c_str(),
             pair.older.entry.c_str());
  offer_compare(pair);
  if (pair.normal_allowed) {
    if (is_read_only(pair.older_rec) && !o.overwrite_readonly) {
      show("\nSkipping read-only target %s!\n", pair.older.entry.c_str());
    } else if (ask_yn("yn", "\nCopy %s to %s? [yn!]", pair.newer.entry.c_str(),
                      pair.older.entry.c_str()) == 'y') {
      PairNow now;
      // A pair that changed while the question waited is dropped whole, with no old-over-new
      // question after it.
      if (!still_as_listed(pair, now)) return;
      if (o.overwrite_readonly) dos_make_writable(pair.older.entry);
      run_copy(normal, now, window_output ? CopyShown::copied : CopyShown::nothing);
      return;
    }
  }
  // Reached when the normal copy was not allowed, was skipped as read-only or was declined.
  offer_old_over_new(pair);
}

void copy_automatic(const PairSides& pair, const CopyCommand& normal) {
  const RunOptions& o = run_options;
  if (pair.normal_allowed) {
    if (is_read_only(pair.older_rec) && !o.overwrite_readonly) {
      show("\nSkipping read-only target %s!\n", pair.older.entry.c_str());
      return;
    }
    PairNow now;
    if (!still_as_listed(pair, now)) return;
    if (o.overwrite_readonly) dos_make_writable(pair.older.entry);
    run_copy(normal, now, CopyShown::copied);
    return;
  }
  // Here side 2 is newer and both_directions is off, so this option alone equals old_allowed.
  if (!o.old_over_new) return;
  if (is_read_only(pair.newer_rec) && !o.overwrite_readonly) {
    show("\nSkipping read-only target %s!\n", pair.newer.entry.c_str());
    return;
  }
  CopyCommand command;
  if (!choose_copy_command(pair.older, pair.older_rec, pair.newer, command)) return;
  PairNow now;
  if (!still_as_listed(pair, now)) return;
  if (o.overwrite_readonly) dos_make_writable(pair.newer.entry);
  run_copy(command, now, CopyShown::old_over_new);
}

}  // namespace

void copy_newer(PathSpec& newer, PathSpec& older) {
  const RunOptions& o = run_options;
  bool side1_newer = pair_class == SIDE1_NEWER;
  // With side 2 newer, /o set and both_directions off, normal_allowed is false and old_allowed
  // true: side 1 is still the source.
  PairSides pair{newer,
                 older,
                 side1_newer ? search1 : search2,
                 side1_newer ? search2 : search1,
                 side1_newer || o.both_directions != 0,
                 o.old_over_new && (!side1_newer || o.both_directions)};
  // Both changed since the last run: without a question, neither edit may
  // overwrite the other.
  if (track_mark == TrackMark::conflict && !o.prompting) {
    show("\nWarning: %s and %s both changed since the last run; neither is copied\n",
         newer.entry.c_str(), older.entry.c_str());
    differs = 1;
    return;
  }
  // The normal copy's command comes first: an empty newer file that cannot be
  // copied leaves the whole pair alone.
  CopyCommand normal;
  if (!choose_copy_command(newer, pair.newer_rec, older, normal)) return;
  if (o.prompting)
    copy_prompting(pair, normal);
  else
    copy_automatic(pair, normal);
}
