// A name on one side only: copy it to the other side, or (/e) erase it.
#include "app/engine/copy_command.h"

namespace {

// The listed record of the file in hand (the other side had none).
const FindRecord& listed_record() {
  return pair_class == ONLY_SIDE1 ? search1 : search2;
}

void copy_over(const PathSpec& has_file, const PathSpec& other, const CopyCommand& command,
               bool confirm) {
  PairNow now;
  if (!pair_still_as_listed(has_file, &listed_record(), other, nullptr, &now)) return;
  run_copy(command, now, confirm ? CopyShown::copied : CopyShown::nothing);
}

void erase(const PathSpec& has_file, const PathSpec& other, bool read_only, bool confirm) {
  if (!pair_still_as_listed(has_file, &listed_record(), other, nullptr)) return;
  if (read_only) dos_make_writable(has_file.entry);
  run_command("erase %s > nul", {has_file.entry});
  if (confirm) show("... file %s erased\n", has_file.entry.c_str());
}

}  // namespace

void handle_one_sided(PathSpec& has_file, PathSpec& other) {
  const RunOptions& o = run_options;
  const FindRecord& rec = listed_record();
  bool read_only = is_read_only(rec);
  // Chosen first for every new file, even one that is only to be erased.
  CopyCommand command;
  if (!choose_copy_command(has_file, rec, other, command)) return;

  // Confirmations stand in for the answered question only on the console.
  bool prompted = o.prompting != 0;
  bool confirm = !prompted || window_output;
  const char* from = has_file.entry.c_str();

  if (o.both_directions) {
    if (!prompted) {
      copy_over(has_file, other, command, true);
      return;
    }
    if (ask_yn("yn", "\nCopy %s to %s? [yn!]", from, other.entry.c_str()) == 'y') {
      copy_over(has_file, other, command, window_output);
      return;
    }
    if (!o.erase_new) return;
    if (read_only && !o.overwrite_readonly) {
      show("\nSource %s is read-only\n", from);
      return;
    }
    if (ask_yn("yn", "Erase %s? [yn!]", from) != 'y') return;
    erase(has_file, other, read_only, window_output);
    return;
  }

  if (pair_class == ONLY_SIDE1) {
    if (prompted && ask_yn("yn", "\nCopy %s to %s? [yn!]", from, other.entry.c_str()) != 'y')
      return;
    copy_over(has_file, other, command, confirm);
    return;
  }
  if (!o.erase_new) return;
  if (read_only && !o.overwrite_readonly) {
    show("\nSkipping read-only file %s!\n", from);
    return;
  }
  if (prompted && ask_yn("yn", "Erase %s? [yn!]", from) != 'y') return;
  erase(has_file, other, read_only, confirm);
}
