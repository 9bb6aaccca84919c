// The synchronisation engine: scanning and pairing two directories (and their
// subdirectories), classifying and listing each pair, and the copy, compare,
// erase actions that keep the two sides the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/front/front.h"
#include "host/dos/dos.h"

// ---------------------------------------------------------------------------
// How the two sides of a name relate (pair_class).
constexpr std::uint16_t CLASS_NONE = 0;   // on neither side
constexpr std::uint16_t ONLY_SIDE2 = 1;   // only on side 2
constexpr std::uint16_t ONLY_SIDE1 = 2;   // only on side 1
constexpr std::uint16_t SIDE2_NEWER = 3;  // on both, side 2 written later
constexpr std::uint16_t SAME = 4;         // on both, same date and time
constexpr std::uint16_t SIDE1_NEWER = 5;  // on both, side 1 written later

// Entries with any of these attributes are only traced, never listed or acted on.
constexpr std::uint8_t ATTR_NOT_A_FILE = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_VOLUME | ATTR_DIRECTORY;

// ---------------------------------------------------------------------------
// The name in hand, filled by the scan and read by handle_entry and the
// actions; overwritten for every name.
extern FindRecord search1;   // what the directory search gave for the name on side 1
extern FindRecord search2;   // ... on side 2
extern std::uint16_t have1;  // the name exists on side 1
extern std::uint16_t have2;  // the name exists on side 2
extern std::uint16_t pair_class;

// Per side, the last-write words of the name in hand and their listing texts.
struct EntryStamp {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::string date_text;  // "05Jan95"
  std::string time_text;  // "10:30"
};
extern EntryStamp stamp1;
extern EntryStamp stamp2;

// The record of the last run (/t): reported to while it is open, and its
// names classed by it while it was read whole (set by the run driver).
extern bool track_reporting;
extern bool track_classing;

// ---------------------------------------------------------------------------
// Checks (and, outside a checking pass, creates) both directories, writes the
// listing header, hands every name of the pair of directories to handle_entry
// and, with /s, descends into the subdirectories.
void scan_directories(PathSpec& side1, PathSpec& side2);
// A subdirectory that the last run had on both sides and that is now on one
// side only is not made again on the other side unless a file is copied into
// it: makes such directories for the copy in hand, after their question.
// False when one was not made: the copy is left alone.
bool waiting_directories_made();

// ---------------------------------------------------------------------------
// The checking pass after an action pass reads again only what may have
// changed since the action pass saw it (see check_pass.cpp).
// A run with a checking pass begins, and ends.
void check_pass_prepare();
void check_pass_finish();
// The action pass's scan of a pair of directories: begun before the pair's
// names are walked (it sets `differs` aside), ended after, `walked` when both
// walks ended without an error. The pair is recorded when nothing in it was
// left alone; `differs` then holds again what it held before, and the pair's.
struct CheckPassPair {
  bool on = false;
  std::uint16_t differs_before = 0;
};
CheckPassPair check_pass_pair_begin(const PathSpec& side1, const PathSpec& side2, bool plain);
void check_pass_pair_end(const CheckPassPair& pair, bool walked, const PathSpec& side1,
                         const PathSpec& side2);
// Called by handle_entry for the name in hand: before its classification (a
// subdirectory is seen), and after it in the action pass when the two sides
// were not the same (the name is looked at again by the checking pass).
void check_pass_note_entry();
void check_pass_note_difference();
// In a checking pass: true when the pair's verdict is known without a walk of
// its names: the action pass recorded it, both directories are the ones it
// read and the kernel reported every change to them since; the names that
// changed and those that differed then are looked at again and handed to
// handle_entry. `leaf` is set when neither directory holds a subdirectory.
bool dir_pair_known_same(PathSpec& side1, PathSpec& side2, bool& leaf);
// Whether the scan reads the next pairs of directories ahead: not in a
// checking pass that passes over pairs (what is read ahead is never used).
bool check_pass_reads_ahead();
// How many pairs checking passes passed over so far (tests).
std::uint64_t check_pass_known_pairs();
// Test seam: called between the action pass and the checking pass.
struct RunSeams {
  void (*between_passes)() = nullptr;
};
extern RunSeams run_seams;

// A walk of the other side's directory kept in step with a walk of this side,
// for pairing names by merging: both give names in byte order.
struct PairingWalk {
  FindRecord rec;
  bool at_entry = false;   // rec holds an entry not yet passed
  std::uint64_t step = 0;  // the search step the walk was opened in
};
// Opens the walk of `pattern`: names only, or entries of every kind.
void pairing_walk_open(PairingWalk& walk, std::string_view pattern, bool names_only);
// Moves the walk past every name before `name`. True when it then stands at
// `name` itself, spelled alike, and no step has begun since it was opened
// (else it is closed): walk.rec then holds that entry. False means only that
// the walk cannot tell; the name is to be looked up.
bool pairing_walk_reaches(PairingWalk& walk, std::string_view name);
void pairing_walk_close(PairingWalk& walk);

// Classifies the name in hand, lists it, applies /c /n /q and acts on it.
void handle_entry(PathSpec& side1, PathSpec& side2);
// Writes the listing line of the name in hand.
void list_pair(const PathSpec& side1, const PathSpec& side2);
// Hands the name in hand to copy_newer or handle_one_sided by its class.
void act_on_pair(PathSpec& side1, PathSpec& side2);

// A name on both sides with different dates: the compare offer, the copy of
// the newer file over the older and (/o) of the older over the newer.
void copy_newer(PathSpec& newer, PathSpec& older);
// 1 when the file looks like text (its first two lines end in CR LF within
// 255 bytes each), else 0. A file that cannot be opened is fatal.
int is_text_file(std::string_view path);

// True when nothing at all answers to the pattern (a DOS path with wildcards):
// no file, hidden or not, no subdirectory, no name the host leaves out; false
// too when its directory cannot be read.
bool nothing_answers(const std::string& pattern);

// A name on one side only: copy it over, or (/e) erase it where it is.
void handle_one_sided(PathSpec& has_file, PathSpec& other);
