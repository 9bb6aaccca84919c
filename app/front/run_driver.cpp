// The top of the program: the choice of mode, the usage text and the run driver.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/engine/engine.h"
#include "app/front/front.h"
#include "app/front/saved_place.h"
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
  if (o.quiet) return;
  if (run_seams.between_passes != nullptr) run_seams.between_passes();

  show("\nChecking result ...\n");
  scan_pass(1);
  check_pass_finish();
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
