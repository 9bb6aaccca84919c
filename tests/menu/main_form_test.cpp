// The main form on the headless PC: the start screen row by row, and the box
// /T by its letter, by the arrows, by a click, its help topic, /t from the
// command line, and Go handing /t to the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/front/front.h"
#include "host/dos/dos.h"
#include "host/term/term.h"
#include "menu/menu.h"
#include "menu/menu_internal.h"
#include "tests/winlib/library_reset.h"
#include "winlib/controls/controls.h"

namespace {

constexpr std::uint16_t KEY_F1 = 0x3B00;
constexpr std::uint16_t KEY_F10 = 0x4400;

// The form at start in the root of drive X:, row by row (row 1, with the date
// and time, left out). Row 17 holds the box /T; every other row is the form
// as it was before that box.
const char* const START_SCREEN[25] = {
    "╔════════════════════════════════════════════════════════════════════════════╗",
    nullptr,
    "╟────────────────────────────────────────────────────────────────────────────╢",
    "║       Drive                Directory                                       ║",
    "║ Path1  X:   \\                                                              ║",
    "║  In full: X:\\*.*                                          Files            ║",
    "║                                                       *.*                  ║",
    "║                                                                            ║",
    "║ Path2  X:   \\                                                              ║",
    "║  In full: X:\\*.*                                                           ║",
    "║                                                                            ║",
    "║ [ ] /B  Run in DOS command mode      [ ] /O  Can copy old over new         ║",
    "║ [ ] /C  Common and not new files     [ ] /Q  Quick and quiet mode          ║",
    "║ [ ] /D  Can show file differences    [ ] /R  Overwrite read-only files     ║",
    "║ [ ] /E  Can erase new files          [ ] /S  Do subdir's                   ║",
    "║ [ ] /F  Only from path1 to path2     [ ] /W  Windowed menu mode            ║",
    "║ [ ] /I  Just compare directories     [ ] /Y  Automatic mode, no prompts    ║",
    "║ [ ] /N  New and not common files     [ ] /T  Track deletions, conflicts    ║",
    "║                                                                            ║",
    "║                  F1=Help ▄                        F9=View Doc▄             ║",
    "║                  ▀▀▀▀▀▀▀▀▀                         ▀▀▀▀▀▀▀▀▀▀▀             ║",
    "║                          F10=Go  ▄        Esc=Exit ▄                       ║",
    "║                         ▀▀▀▀▀▀▀▀▀▀        ▀▀▀▀▀▀▀▀▀▀                       ║",
    "║                                                                            ║",
    "╚══════════════════════════════════  ↑↓→←  ══════════════════════════════════╝",
};
constexpr int T_ROW = 17;

struct ProgramEnded {};

class MainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    root_ = fs::temp_directory_path() / ("keldar-form-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
    const char* build = std::getenv("KELDAR_BUILD");
    fs::copy_file(fs::path(build != nullptr ? build : ".") / "KELDAR.HLP", root_ / "KELDAR.HLP");
    saved_cwd_ = fs::current_path();
    fs::current_path(root_);
    setenv("KELDAR_DRIVES", ("X=" + root_.string()).c_str(), 1);
    dos_reload_environment();
    reset_library_and_input(PcConfig{});
    colour_schemes_reset();
    front.set_idle_limit(2000);
    run_options = RunOptions{};
    menu_state = MenuState{};
    menu_install();
    // The program's end (Esc on the form) waits for a key: here it ends the
    // form's run instead, and the test with it.
    window_seams.wait_key_or_click = [] { throw ProgramEnded{}; };
  }
  void TearDown() override {
    help_open(nullptr);
    if (winlib_state.bottom != nullptr) window_close_all();
    if (mouse_state.present) mouse_shutdown();
    menu_state = MenuState{};
    run_options = RunOptions{};
    window_output = 0;
    window_seams = WindowSeams{};
    std::filesystem::current_path(saved_cwd_);
    unsetenv("KELDAR_DRIVES");
    dos_reload_environment();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // The screen is kept at the next wait for the user, then `key` is typed
  // (none: the form is left waiting).
  void look_then(std::uint16_t key = 0) {
    front.idle(500).call([this] { screens.push_back(front.screen_text()); });
    if (key != 0) front.key(key);
  }
  // The form runs until nothing is left to type.
  void run_form() {
    try {
      main_form_run(0);
    } catch (const HeadlessFrontEnd::HeadlessIdle&) {
      return;
    } catch (const ProgramEnded&) {
      ADD_FAILURE() << "the program ended";
    }
  }

  // Row `row` of the screen kept at wait `index` as UTF-8, up to the frame's
  // right edge (the two columns beyond it stay blank).
  std::string row(std::size_t index, int row) const {
    std::size_t start = 0;
    for (int r = 0; r < row; ++r) start = screens.at(index).find('\n', start) + 1;
    std::string text;
    for (char c : screens.at(index).substr(start, 78)) {
      const unsigned char byte = static_cast<unsigned char>(c);
      // The arrows of the bottom line are glyphs of the code page's control range.
      text += byte < 0x20 || byte >= 0x80 ? term_cp437_utf8(byte) : std::string(1, c);
    }
    return text;
  }
  bool t_ticked(std::size_t index) const {
    return row(index, T_ROW).find("[X] /T") != std::string::npos;
  }

  HeadlessFrontEnd front;
  std::vector<std::string> screens;

 private:
  std::filesystem::path root_;
  std::filesystem::path saved_cwd_;
};

TEST_F(MainForm, TheStartScreenIsTheFormWithTBesideN) {
  look_then();
  run_form();
  ASSERT_EQ(screens.size(), 1u);
  for (int r = 0; r < 25; ++r) {
    if (START_SCREEN[r] == nullptr) continue;
    EXPECT_EQ(row(0, r), START_SCREEN[r]) << "row " << r;
  }
  EXPECT_EQ(row(0, 1).substr(0, 15), "║ KELDAR 4.0 ");
}

TEST_F(MainForm, TheBoxTIsTickedByItsLetterAndReachedByTheArrows) {
  look_then(KEY_UP);     // out of dr1: the Exit button
  look_then('t');        // a small t: no field has it
  look_then('T');        // the capital clears it again
  look_then(KEY_LEFT);   // T to N, nothing ticked
  look_then(KEY_RIGHT);  // N to T
  look_then(' ');        // Space ticks the box in focus
  look_then(KEY_UP);     // T to Y
  look_then(KEY_DOWN);   // Y to T
  look_then(' ');
  look_then();
  run_form();
  ASSERT_EQ(screens.size(), 10u);
  const bool ticked[] = {false, false, true, false, false, false, true, true, true, false};
  for (std::size_t i = 0; i < screens.size(); ++i)
    EXPECT_EQ(t_ticked(i), ticked[i]) << "wait " << i;
  // The arrows moved the focus without ticking N or Y.
  EXPECT_NE(row(9, 17).find("[ ] /N"), std::string::npos);
  EXPECT_NE(row(9, 16).find("[ ] /Y"), std::string::npos);
  // The focused box's label is drawn in the focus colour: T after the arrows.
  EXPECT_EQ(front.attr_at(41, T_ROW), 0x3F);
}

TEST_F(MainForm, AClickTicksTOnceAndF1ShowsItsTopic) {
  // The first click comes while the cursor waits in dr1: the field's editor
  // hands it on.
  look_then();
  front.idle(500).mouse_move_to_cell(46, T_ROW).mouse_click(0);
  look_then(KEY_F1);               // T is in focus after the click
  look_then(' ');                  // the topic, closed by a key
  front.idle(500).mouse_click(0);  // a second click clears it
  look_then();
  run_form();
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_FALSE(t_ticked(0));
  EXPECT_TRUE(t_ticked(1));
  EXPECT_NE(screens[2].find("(erased in path2 since the last"), std::string::npos)
      << from_cp437(screens[2]);
  EXPECT_NE(screens[2].find("~/.local/state/keldar/"), std::string::npos) << from_cp437(screens[2]);
  EXPECT_FALSE(t_ticked(3));
}

TEST_F(MainForm, SlashTOnTheCommandLineShowsTTickedAndGoPassesIt) {
  run_options.track_deletions = 1;
  std::uint16_t tracked_in_run = 0;
  look_then(KEY_UP);
  look_then(KEY_F10);
  // The results of the run wait for Esc: the options it ran with are kept.
  front.idle(500).call([&] { tracked_in_run = run_options.track_deletions; }).key(KEY_ESC);
  look_then(KEY_UP);
  look_then('t');  // cleared for the next Go
  look_then(KEY_F10);
  front.idle(500)
      .call([&] { tracked_in_run += 10 * (run_options.track_deletions + 1); })
      .key(KEY_ESC);
  look_then();
  run_form();
  ASSERT_EQ(screens.size(), 6u);
  EXPECT_TRUE(t_ticked(0));
  EXPECT_TRUE(t_ticked(2));
  EXPECT_FALSE(t_ticked(4));
  // The first Go ran with /t, the second, with the box clear, without.
  EXPECT_EQ(tracked_in_run, 1 + 10);
}

}  // namespace
