#include "state_fixture.h"

namespace {

struct AttrRow {
  int a, b, c, d;
  int expected;
};

TEST(MakeAttr, ComposesColoursBrightAndBlink) {
  constexpr AttrRow rows[] = {
      {3, 0, 1, 0, 0x0B},                        // bright cyan on black
      {0, 7, 0, 0, 0x70},                        // black on grey
      {15, 1, 0, 1, 0x9F},                       // white on blue, blinking
      {1, 0, 2, 0, 0x01},                        // only 1 counts as set
      {1, 0, 0, -1, 0x01}, {7, 15, 0, 0, 0xF7},  // a bright background uses bit 7
      {15, 0, 1, 0, 0x0F},  // bright on a bright foreground stays in the foreground
      {0, 0, 1, 1, 0x88},
  };
  for (const AttrRow& r : rows) {
    EXPECT_EQ(make_attr(r.a, r.b, r.c, r.d), r.expected)
        << "make_attr(" << r.a << ", " << r.b << ", " << r.c << ", " << r.d << ")";
  }
}

TEST(MakeMonoAttr, ReverseWinsOverUnderline) {
  constexpr AttrRow rows[] = {
      {1, 0, 0, 1, 0x70},  // reverse, underline: reverse wins
      {0, 1, 1, 0, 0x8F},  // bright, blinking
      {0, 0, 0, 0, 0x07},  // normal
      {0, 0, 0, 1, 0x01},  // underline
      {0, 1, 0, 1, 0x09},  // bright underline
      {1, 1, 1, 0, 0xF8},  // reverse bright blinking
      {2, 2, 2, 2, 0x07},  // only 1 counts as set
  };
  for (const AttrRow& r : rows) {
    EXPECT_EQ(make_mono_attr(r.a, r.b, r.c, r.d), r.expected)
        << "make_mono_attr(" << r.a << ", " << r.b << ", " << r.c << ", " << r.d << ")";
  }
}

using Errors = StateFixture;

TEST_F(Errors, RecordAtLoad) {
  EXPECT_EQ(winlib_state.operation, 0);
  EXPECT_EQ(winlib_state.last_error, 0);
  EXPECT_EQ(winlib_state.error_operation, -1);
}

TEST_F(Errors, SetErrorRecordsTheCodeAndTheRunningOperation) {
  begin_operation(OP_WINDOW_MOVE);
  EXPECT_EQ(set_error(ERR_OFF_SCREEN), 0);
  EXPECT_EQ(winlib_state.last_error, ERR_OFF_SCREEN);
  EXPECT_EQ(winlib_state.error_operation, OP_WINDOW_MOVE);
  EXPECT_EQ(winlib_state.operation, OP_WINDOW_MOVE);
}

TEST_F(Errors, SuccessDoesNotClearTheLastError) {
  EXPECT_EQ(winlib_set(SETTINGS_COUNT, 1), -1);
  EXPECT_EQ(winlib_get(SET_WINDOW_ATTR), 112);
  EXPECT_EQ(winlib_state.operation, OP_WINLIB_GET) << "the operation is recorded on entry";
  EXPECT_EQ(winlib_state.last_error, ERR_SETTING_INDEX);
  EXPECT_EQ(winlib_state.error_operation, OP_WINLIB_SET);
  // A later failure replaces both.
  EXPECT_EQ(winlib_get(-1), -1);
  EXPECT_EQ(winlib_state.error_operation, OP_WINLIB_GET);
}

}  // namespace
