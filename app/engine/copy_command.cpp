// How a file is copied from one side to the other.
#include "app/engine/copy_command.h"

bool choose_copy_command(const PathSpec& from, const FindRecord& from_rec, const PathSpec& to,
                         CopyCommand& command) {
  command.from = from.entry;
  if (from_rec.size != 0) {
    command.format = "copy %s %s > nul";
    command.to = to.entry;
    return true;
  }
  if (dos_search_path("XCOPY.EXE").empty()) {
    show("\nWarning: Can't find DOS 'XCOPY' command in PATH\nSkipping zero length file\n");
    return false;
  }
  command.format = "xcopy %s %s > nul";
  command.to = to.drive + to.dir + "*.*";
  return true;
}

void run_copy(const CopyCommand& command) {
  run_command(command.format, {command.from, command.to});
}

bool is_read_only(const FindRecord& rec) {
  return (rec.attrib & ATTR_READONLY) != 0;
}
