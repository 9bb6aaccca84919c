// The library's life as windows drive it: the first window starts it, the
// last one closed shuts it down.
#include "state_fixture.h"

namespace {

using LibraryLifecycle = StateFixture;

// Starting the library saves the text screen and cursor and blanks the display to 0x7020, a space
// in attribute 0x70. Closing the last window must bring both back and release every far block. The
// second round ends through window_close_all, which has to shut the library down just as
// window_close does.
TEST_F(LibraryLifecycle, TheLastWindowClosedPutsTheScreenBackAndTheNextOneStartsAgain) {
  poke_text(0, 0, "Hello", 0x1E);
  bios(0x0200, 0, 0, 0x0305);  // cursor at column 5, row 3
  Window* w = window_open(10, 5, 20, 5);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(winlib_started(), 1);
  EXPECT_EQ(front.cell_at(0, 0), 0x7020);
  EXPECT_EQ(window_close(w), 0);
  EXPECT_EQ(winlib_started(), 0);
  EXPECT_EQ(front.row_text(0).substr(0, 5), "Hello");
  EXPECT_EQ(front.row_text(5).substr(10, 20), std::string(20, ' '));
  EXPECT_EQ(pc_display().cursor_col, 5);
  EXPECT_EQ(pc_display().cursor_row, 3);
  EXPECT_EQ(pc_far_blocks(), 0u);

  w = window_open(1, 1, 10, 3);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(winlib_started(), 1);
  EXPECT_EQ(window_close_all(), 0);
  EXPECT_EQ(winlib_started(), 0);
  EXPECT_EQ(front.row_text(0).substr(0, 5), "Hello");
}

// A window takes its colour and border from the settings when it is opened. The write comes after
// the restore on purpose: it must use the dialog's own 0x1F, not the current setting. Without a
// border the text starts at the corner (2, 2); the bordered window at (40, 10) starts its content
// at (41, 11).
TEST_F(LibraryLifecycle, AWindowOpenedBetweenSaveAndRestoreKeepsItsLook) {
  WinlibSettings saved = *winlib_save_settings();
  winlib_set(SET_BORDER_STYLE, -1);
  winlib_set(SET_WINDOW_ATTR, 0x1F);
  Window* dialog = window_open(2, 2, 10, 3);
  ASSERT_NE(dialog, nullptr);
  winlib_restore_settings(saved);
  Window* plain = window_open(40, 10, 10, 3);
  ASSERT_NE(plain, nullptr);
  window_write(dialog, "x");
  EXPECT_EQ(front.attr_at(2, 2), 0x1F) << "the dialog keeps its colour";
  EXPECT_EQ(front.cell_at(2, 2) & 0xFF, 'x') << "and has no border";
  EXPECT_EQ(front.attr_at(41, 11), 112) << "a window opened after the restore has the default";
  window_close_all();
}

}  // namespace
