// The engine's side of the copy pool: which copies go to it, and the output
// held back behind each of them, so that what the user sees comes in the
// serial order and stops where a serial run would have stopped.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/copy_command.h"
#include "app/engine/track_rules.h"
#include "dos/dostools.h"

namespace {

struct HeldText {
  std::FILE* stream;
  std::string text;
};

// A copy on the pool and what the program wrote after it was handed over.
struct PendingCopy {
  std::shared_ptr<DosPooledCopy> job;
  ResolvedCopy copy;
  std::string line;
  EntryNow source;  // what the check found of the source
  CopyShown shown;
  TrackCopy track;
  std::vector<HeldText> held;
  // Directories the program made after handing this copy over.
  std::vector<std::string> made_dirs;
};

std::deque<PendingCopy> pending;
// Copies handed over and not yet finished at most: the output held behind
// them stays small, and so do the directories held open for them (two each).
constexpr std::size_t MAX_PENDING = 32;
bool settling = false;

bool keep_output(std::FILE* stream, std::string_view text) {
  if (pending.empty() || settling) return false;
  std::vector<HeldText>& held = pending.back().held;
  if (!held.empty() && held.back().stream == stream)
    held.back().text.append(text);
  else
    held.push_back(HeldText{stream, std::string(text)});
  return true;
}

// A run that ends at a failed copy leaves no directory the serial run would
// not have got to: those made since the copy was handed over go again (last
// made first; only while empty, as nothing after the failure took its place).
void unmake_later_dirs(const PendingCopy& failed) {
  std::vector<const std::string*> made;
  for (const std::string& dir : failed.made_dirs) made.push_back(&dir);
  for (const PendingCopy& later : pending)
    for (const std::string& dir : later.made_dirs) made.push_back(&dir);
  for (auto it = made.rbegin(); it != made.rend(); ++it) dos_remove_dir(**it);
}

void write_held(const std::vector<HeldText>& held) {
  for (const HeldText& piece : held) {
    // A note on the error stream comes after what was written before it.
    if (piece.stream != stdout) std::fflush(stdout);
    std::fwrite(piece.text.data(), 1, piece.text.size(), piece.stream);
  }
}

// Ends a copy as run_copy ends it: what is shown once it is made, the
// warning for a source that changed since the check, or, for any other
// failure, its messages and a fatal end.
void end_copy(const PendingCopy& ended, CopyStatus result, int err) {
  bool failed = result != CopyStatus::ok;
  if (failed && result != CopyStatus::interrupted && no_longer_as_found(ended.source)) {
    warn_changed(ended.source.entry);
    return;
  }
  int status = shell_copy_report(ended.copy, result, err);
  if (status < 0) status = run_command_text(ended.line);
  if (status != 0 && no_longer_as_found(ended.source)) {
    warn_changed(ended.source.entry);
    return;
  }
  if (status != 0) {
    // What the serial run would not have got to is dropped: those copies
    // were never put in place.
    unmake_later_dirs(ended);
    pending.clear();
    fatal("Command '%s' failed", ended.line.c_str());
  }
  show_copied(ended.shown, ended.source.entry, ended.copy.target_entry);
  track_report_copied(ended.track, ended.source.size, ended.source.mtime_ns,
                      ended.copy.target_entry);
}

// Ends the oldest pending copy; then what followed it is written.
void finish_oldest() {
  PendingCopy oldest = std::move(pending.front());
  pending.pop_front();
  int err = 0;
  CopyStatus result = dos_copy_wait(*oldest.job, &err);
  end_copy(oldest, result, err);
  write_held(oldest.held);
}

void settle_all() {
  if (settling) return;
  settling = true;
  // One wait for all of them, not a wait and a wake-up for each.
  if (!pending.empty()) dos_copy_await(*pending.back().job, true);
  while (!pending.empty()) finish_oldest();
  settling = false;
}

// The copies already ended are finished without waiting.
void finish_ended() {
  settling = true;
  while (!pending.empty() && dos_copy_ended(*pending.front().job)) finish_oldest();
  settling = false;
}

// Three copies at once by default: more than that queue on the target
// directory's lock when the files are small. Never more than the processors.
unsigned default_workers() {
  unsigned cpus = dos_usable_processors();
  return cpus < 3 ? cpus : 3u;
}

unsigned pool_workers() {
  static const unsigned workers = [] {
    const char* text = std::getenv("KELDAR_COPY_WORKERS");
    if (text == nullptr || *text == '\0') return default_workers();
    long n = std::strtol(text, nullptr, 10);
    if (n < 1) return 1u;
    return n > 8 ? 8u : static_cast<unsigned>(n);
  }();
  return workers;
}

}  // namespace

bool copy_pool_wanted() {
  return pool_workers() > 1 && !run_options.prompting && !window_output && !check_pass &&
         commands_in_process();
}

bool copy_pool_start(const ResolvedCopy& copy, std::string_view format, const std::string& from,
                     const std::string& to, const EntryNow& source, const EntryNow& target,
                     CopyShown shown, const TrackCopy& track) {
  std::string target_host;
  if (shell_copy_prepare(copy, target_host) != 0) return false;
  finish_ended();
  if (pending.size() >= MAX_PENDING) {
    // Half the copies handed over are waited for in one go, not one at a
    // time as each is made.
    dos_copy_await(*pending[MAX_PENDING / 2].job);
    finish_ended();
  }
  if (pending.size() >= MAX_PENDING) {
    settling = true;
    finish_oldest();
    settling = false;
  }
  std::string line = trace_command(format, {from, to});
  std::shared_ptr<DosPooledCopy> job =
      dos_copy_start(copy.source_host, target_host, pool_workers(), &source.in, &target.in);
  PendingCopy entry{job, copy, line, source, shown, track, {}};
  if (job == nullptr) {
    // Made here and now, in its place in the order.
    settle_all();
    int err = 0;
    CopyStatus result = dos_copy_file(copy.source_host, target_host, &err, &source.in, &target.in);
    end_copy(entry, result, err);
    return true;
  }
  output_hold.keep = keep_output;
  output_hold.settle = settle_all;
  pending.push_back(std::move(entry));
  return true;
}

void copy_pool_settle() {
  settle_all();
}

bool copy_pool_busy() {
  return !pending.empty();
}

void copy_pool_made_dir(const std::string& path) {
  if (!pending.empty()) pending.back().made_dirs.push_back(path);
}
