// The top of the program: the choice of mode, the usage text and the run driver.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/engine/engine.h"
#include "app/front/front.h"
#include "app/front/saved_place.h"
#include "app/track/track.h"
#include "host/dos/dos.h"

namespace {

const char* const USAGE =
    "\nCopies new or more recent from one directory to another in both\n"
    "directions. It can also erase or compare files.\n\n"
    "Useage:   KELDAR path1 [path2] [options]       (e.g. KELDAR a:)\n\n"
    "Specify KELDAR with no parameters to invoke the windowed menu mode.\n"
    "You can put options where you like, and stop KELDAR any time with\n"
    "CTRL+Break or CTRL+C.\n";

void save_current_place() {
  int drive = dos_get_drive();
  std::string directory;
  if (!dos_get_current_dir(directory)) fatal("Can't find current directory");
  saved_place.drive = drive;
  saved_place.directory = directory;
  trace("Original dr,dir =%c,%s\n", static_cast<char>(drive + 64), directory.c_str());
}

// One pass over the two sides: acting, or (check_pass) only comparing.
void scan_pass(std::uint16_t checking) {
  check_pass = checking;
  differs = 0;
  scan_directories(p1, p2);
}

// The record of the last run, open from the start of a /t run to its end: a
// run that ends early in any way (a fatal end, a break, the windowed mode's
// Esc) leaves the old record as it was.
struct TrackSession {
  bool open = false;
  std::string start_warning;
  ~TrackSession() {
    if (open) track_abandon();
    track_reporting = false;
    track_classing = false;
  }
  // Opens the record; returns its start warning ("" for none). The run stops
  // when another run holds the record.
  std::string start() {
    std::string host1;
    std::string host2;
    std::string message;
    if (!dos_host_path(p1.drive + p1.dir, host1) || !dos_host_path(p2.drive + p2.dir, host2))
      return {};
    int status = track_open(host1, host2, p1.file, run_options.subdirs != 0, message);
    if (status == TRACK_BUSY) fatal("%s", message.c_str());
    open = true;
    // A run that only compares leaves the record as it was.
    track_reporting = !run_options.compare_only;
    track_classing = status == TRACK_READY;
    if (status == TRACK_BAD) start_warning = message;
    // A side that holds nothing at all (a drive not there, say) is no sign
    // that everything on the other side was erased.
    if (track_classing && track_holds_below("")) {
      for (const PathSpec* side : {&p1, &p2}) {
        if (!nothing_answers(side->full)) continue;
        track_classing = false;
        start_warning = "Warning. " + side->full +
                        " is empty; the record of the last run is not used this time.";
      }
    }
    return start_warning;
  }
  void commit() {
    if (!open) return;
    open = false;
    std::string message;
    // A record that could not be kept was warned about at the start.
    if (!track_commit(message) && message != start_warning) show("\n%s\n", message.c_str());
  }
  TrackSession() = default;
  TrackSession(const TrackSession&) = delete;
  TrackSession& operator=(const TrackSession&) = delete;
};

}  // namespace

void show_usage() {
  std::fputs(USAGE, stdout);
  std::string more = dos_search_path("MORE.COM");
  std::string doc = more.empty() ? std::string() : dos_search_path("KELDAR.DOC");
  if (more.empty() || doc.empty()) {
    show("\nSee the documentation file 'KELDAR.DOC' for more information.\n");
    program_exit(0);
  }
  if (ask_yn("yn", "Would you like more information? [yn]") == 'y') {
    run_command("type %s | more", {doc});
    std::fflush(stdout);
    std::exit(0);
  }
  program_exit(0);
}

void run_driver() {
  std::string message;
  if (resolve_paths(path1, path2, p1, p2, message) != 0) fatal("%s", message.c_str());
  // Below the two directories nothing the run does may follow a link.
  dos_set_tree_roots(p1.drive + p1.dir, p2.drive + p2.dir);
  // A run that only compares changes nothing, not even leftovers of copies.
  dos_set_leftover_removal(!run_options.compare_only);

  RunOptions& o = run_options;
  TrackSession track;
  std::string track_warning = o.track_deletions ? track.start() : std::string();
  if (o.show_differences && o.prompting && dos_search_path("FC.EXE").empty()) {
    show("\nWarning: Can't find DOS 'FC' file compare in PATH\n");
    o.show_differences = 0;
  }
  // Under /i prompting is off too, but nothing is ever erased: neither the
  // note nor the warning would be true.
  bool automatic = !o.prompting && !o.compare_only;
  if (automatic && o.both_directions && o.erase_new) {
    show("\nNote. /e has no effect with /y unless /f is specified.\n");
  }
  if (automatic && !o.both_directions && o.erase_new) {
    show("\nWarning. New files in %s will be automatically erased.\n", p2.full.c_str());
  }
  if (!track_warning.empty()) show("\n%s\n", track_warning.c_str());
  if (automatic && track_classing && !o.common_only) {
    show("\nWarning. Files erased in one path since the last run will be erased in the other.\n");
  }
  if (!window_output) {
    std::fflush(stdout);
    std::fprintf(stderr, "\n%s\n", banner);
    std::fflush(stderr);
  }
  save_current_place();

  if (o.compare_only) {
    scan_pass(1);
    show(differs ? "\nSome file(s) specified are different\n"
                 : "\nFile(s) specified are the same\n");
    return;
  }

  check_pass_prepare();
  scan_pass(0);
  if (o.quiet) {
    track.commit();
    return;
  }
  if (run_seams.between_passes != nullptr) run_seams.between_passes();

  show("\nChecking result ...\n");
  scan_pass(1);
  check_pass_finish();
  track.commit();
  show(differs ? "Some file(s) specified are still different\n"
               : "File(s) specified are now the same\n");
}

void keldar_main(int argc, const char* const* argv) {
  // What a Linux terminal's user types by habit; no path is named so.
  if (argc == 2 && std::string_view(argv[1]) == "--help") show_usage();
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    show("%s\n", banner);
    program_exit(0);
  }
  int path_count = parse_arguments(argc, argv);
  bool command = path_count != 0 || run_options.command_mode != 0;
  if (run_options.windowed_mode) command = false;

  if (command) {
    if (path_count == 0) {
      show_slash_hints(argc, argv);
      show_usage();
    }
    run_driver();
    program_exit(0);
  }
  if (window_seams.start != nullptr) window_seams.start(path_count);
  std::fflush(stdout);
  std::fputs("Windowed mode not available in this build\n", stderr);
  std::exit(1);
}
