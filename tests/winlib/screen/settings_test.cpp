/*
 * Checks the settings table: its defaults, reading and writing by index, refusal of indexes
 * outside it, and saving and restoring it as a whole. winlib_save_settings copies the live table
 * to a place of its own and returns a pointer to it; winlib_restore_settings copies a table back
 * and gives the latest place free. Saves and restores must therefore pair up, the inner pair
 * inside the outer.
 */
#include "state_fixture.h"

namespace {

using Settings = StateFixture;

struct DefaultRow {
  int index;
  int value;
};

// Every index with its default at load.
constexpr DefaultRow DEFAULTS[] = {
    {0, 0},    {1, 0},    {2, 1},      {3, 1},    {4, 0},    {5, 0},    {6, 112},  {7, 112},
    {8, 16},   {9, 112},  {10, 0},     {11, 112}, {12, 7},   {13, 1},   {14, 0},   {15, 112},
    {16, 15},  {17, 16},  {18, 15},    {19, 16},  {20, 112}, {21, 1},   {22, 1},   {23, 0},
    {24, 7},   {25, 112}, {26, 1},     {27, 1},   {28, 0},   {29, 0},   {30, 0},   {31, 0x3B00},
    {32, 15},  {33, 16},  {34, 15},    {35, 16},  {36, 127}, {37, 1},   {38, 0},   {39, 0},
    {40, 0},   {41, 0},   {42, 0},     {43, 1},   {44, 32},  {45, 112}, {46, 24},  {47, 25},
    {48, 27},  {49, 26},  {50, 178},   {51, 176}, {52, 100}, {53, 1},   {54, 0},   {55, 0},
    {56, 0},   {57, 0},   {58, 32767}, {59, 32},  {60, 7},   {61, -1},  {62, 126}, {63, 7},
    {64, 7},   {65, 15},  {66, 15},    {67, 15},  {68, 120}, {69, 112}, {70, 127}, {71, 127},
    {72, 112}, {73, 127}, {74, 120},   {75, 0},   {76, 1},   {77, 0},   {78, 112}, {79, 112},
    {80, 127}, {81, 127}, {82, 112},   {83, 7},   {84, 0},
};
// Catches a setting added without a row here; it checks the number of rows, not that their indexes
// differ.
static_assert(sizeof(DEFAULTS) / sizeof(DEFAULTS[0]) == SETTINGS_COUNT);

TEST_F(Settings, EveryIndexHasItsDefaultAtLoad) {
  for (const DefaultRow& row : DEFAULTS) {
    EXPECT_EQ(winlib_get(row.index), row.value) << "setting " << row.index;
    // The constant table is compared as well as the live one, since resets copy it.
    EXPECT_EQ(WINLIB_SETTING_DEFAULTS.values[row.index], row.value) << "setting " << row.index;
  }
}

// The old value comes back from each set, so a caller can put it back later. Values are signed: -5
// survives, while 0x12345 loses all but its low 16 bits.
TEST_F(Settings, SetReturnsThePreviousValueAndGetTheNewOne) {
  EXPECT_EQ(winlib_set(SET_WINDOW_ATTR, 7), 112);
  EXPECT_EQ(winlib_get(SET_WINDOW_ATTR), 7);
  EXPECT_EQ(winlib_set(SET_WINDOW_ATTR, -5), 7);
  EXPECT_EQ(winlib_get(SET_WINDOW_ATTR), -5);
  // Values are 16-bit words.
  winlib_set(SET_HELP_KEY, 0x12345);
  EXPECT_EQ(winlib_get(SET_HELP_KEY), 0x2345);
  EXPECT_EQ(winlib_state.last_error, 0) << "no error on a valid index";
}

struct BadIndexRow {
  const char* name;
  int index;
};

// The first row is SETTINGS_COUNT itself, the nearest index that must be refused.
constexpr BadIndexRow BAD_INDEXES[] = {
    {"one past the end", 85},
    {"minus one", -1},
    {"far out", 1000},
    {"very negative", -32768},
};

TEST_F(Settings, SetOutsideTheTableFailsWithCode3AndChangesNothing) {
  for (const BadIndexRow& row : BAD_INDEXES) {
    // The last error stays until another replaces it, so without a reset each row could pass on
    // the record of the row before.
    reset_library_state();
    EXPECT_EQ(winlib_set(row.index, 7), -1) << row.name;
    EXPECT_EQ(winlib_state.last_error, ERR_SETTING_INDEX) << row.name;
    EXPECT_EQ(winlib_state.error_operation, OP_WINLIB_SET) << row.name;
    for (int i = 0; i < SETTINGS_COUNT; ++i) {
      EXPECT_EQ(winlib_settings.values[i], WINLIB_SETTING_DEFAULTS.values[i])
          << row.name << ": setting " << i;
    }
  }
}

TEST_F(Settings, GetOutsideTheTableFailsWithCode3) {
  for (const BadIndexRow& row : BAD_INDEXES) {
    reset_library_state();
    // -1 is also a legal value (setting 61 has it by default), so the error record is what tells a
    // refusal from a stored -1.
    EXPECT_EQ(winlib_get(row.index), -1) << row.name;
    EXPECT_EQ(winlib_state.last_error, ERR_SETTING_INDEX) << row.name;
    EXPECT_EQ(winlib_state.error_operation, OP_WINLIB_GET) << row.name;
  }
}

TEST_F(Settings, RestoreBringsBackEverySavedValue) {
  winlib_set(SET_BORDER_STYLE, 256);  // a change made before the save stays
  // Copied by value, so the comparison below does not depend on the saved place after the restore
  // has freed it.
  WinlibSettings saved = *winlib_save_settings();
  winlib_set(SET_BORDER_STYLE, -1);
  winlib_set(SET_BORDER_ATTR, 0x1F);
  winlib_set(SET_WINDOW_ATTR, 0x17);
  winlib_set(SET_SHOW_NOW, 0);
  winlib_set(SET_SHADOW, 3);
  EXPECT_EQ(winlib_restore_settings(saved), 0);
  for (int i = 0; i < SETTINGS_COUNT; ++i) {
    EXPECT_EQ(winlib_settings.values[i], saved.values[i]) << "setting " << i;
  }
  EXPECT_EQ(winlib_get(SET_BORDER_STYLE), 256);
}

TEST_F(Settings, SavesNestAndEachRestoreGivesBackItsOwnCopy) {
  // A dialog saves, changes and restores; a message box inside it does the
  // same. The outer copy must still hold the table from before the dialog.
  const WinlibSettings* outer = winlib_save_settings();
  EXPECT_EQ(outer->values[SET_SHOW_NOW], 1);
  winlib_set(SET_SHOW_NOW, 0);
  winlib_set(SET_WINDOW_ATTR, 0x70);
  const WinlibSettings* inner = winlib_save_settings();
  EXPECT_NE(inner, outer);
  EXPECT_EQ(inner->values[SET_SHOW_NOW], 0);
  winlib_set(SET_BORDER_STYLE, -1);
  winlib_set(SET_WINDOW_ATTR, 0x17);
  EXPECT_EQ(outer->values[SET_SHOW_NOW], 1) << "the inner save left the outer copy alone";
  EXPECT_EQ(outer->values[SET_WINDOW_ATTR], 112);

  // Goes back to the dialog's values, not to the defaults: 0x70 and no immediate showing, with the
  // border style the dialog never touched at 0.
  winlib_restore_settings(*inner);
  EXPECT_EQ(winlib_get(SET_SHOW_NOW), 0);
  EXPECT_EQ(winlib_get(SET_WINDOW_ATTR), 0x70);
  EXPECT_EQ(winlib_get(SET_BORDER_STYLE), 0);
  winlib_restore_settings(*outer);
  for (int i = 0; i < SETTINGS_COUNT; ++i) {
    EXPECT_EQ(winlib_settings.values[i], WINLIB_SETTING_DEFAULTS.values[i]) << "setting " << i;
  }
  // The places are given back: the next save after the restores is the outer
  // place again.
  EXPECT_EQ(winlib_save_settings(), outer);
  // Pairs with the save made inside the check above.
  winlib_restore_settings(*outer);
}

// More saves than there are places must still return a copy of the table as it is now, so each
// round stores a different value and reads it back. Only the later places may be reused; the
// outermost copy keeps 112.
TEST_F(Settings, SavesBeyondTheDepthWithoutRestoresKeepWorking) {
  const WinlibSettings* first = winlib_save_settings();
  for (int i = 0; i < 40; ++i) {
    winlib_set(SET_WINDOW_ATTR, i);
    EXPECT_EQ(winlib_save_settings()->values[SET_WINDOW_ATTR], i);
  }
  EXPECT_EQ(first->values[SET_WINDOW_ATTR], 112) << "the first copy is never reused";
  // One restore for each of the 41 saves, the first and the 40 in the loop. Passing the live table
  // leaves its values alone while the places are given back.
  for (int i = 0; i < 41; ++i) winlib_restore_settings(winlib_settings);
}

}  // namespace
