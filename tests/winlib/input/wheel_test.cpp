// The mouse wheel: a notch scrolls the window under the pointer by three rows
// (its view, through its scroll bar too), as far as its content or, for a
// window that scrolls at its bottom, its cursor's row goes; the notch never
// reaches the program as a key.
#include "tests/winlib/input/events_fixture.h"

namespace {

using Wheel = EventsTest;

constexpr std::uint16_t END_KEY = 'z';

// Every code next_event gives before the end key.
std::vector<int> events_until_end(HeadlessFrontEnd& front) {
  front.idle(3).key(END_KEY);
  std::vector<int> codes;
  InputEvent e;
  for (int code = next_event(&e); code != END_KEY; code = next_event(&e)) {
    if (!is_mouse_code(code)) codes.push_back(code);
  }
  return codes;
}

struct WheelCase {
  const char* name;
  int start_top;
  std::vector<std::uint16_t> notches;
  int column, row;  // where the pointer is
  int top;          // the view's first row afterwards
};

TEST_F(Wheel, ANotchScrollsTheWindowUnderThePointerByThreeRows) {
  constexpr std::uint16_t UP = PC_KEY_WHEEL_UP, DOWN = PC_KEY_WHEEL_DOWN;
  // The view at (10, 5), 20 x 6, over 20 x 20 rows: its top goes from 0 to 14.
  const WheelCase cases[] = {
      {"one notch down", 0, {DOWN}, 15, 7, 3},
      {"two down, one up", 0, {DOWN, DOWN, UP}, 15, 7, 3},
      {"up at the top stays", 0, {UP}, 15, 7, 0},
      {"up from row 2 stops at the top", 2, {UP}, 15, 7, 0},
      {"down stops at the last row", 12, {DOWN}, 15, 7, 14},
      {"over the scroll bar", 0, {DOWN}, 30, 7, 3},
      {"outside the window", 0, {DOWN}, 50, 20, 0},
  };
  for (const WheelCase& c : cases) {
    SetUp();
    Window* view = bordered(10, 5, 20, 6, 20, 20);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(scrollbar_create(view, 1, nullptr), nullptr) << c.name;
    window_scroll_view(view, SCROLL_DOWN, c.start_top);
    ASSERT_EQ(mouse_init(), 0);  // the driver's reset puts the pointer in the middle
    move_to(c.column, c.row);
    for (std::uint16_t notch : c.notches) front.key(notch).idle(2);
    EXPECT_EQ(events_until_end(front), std::vector<int>{}) << c.name << ": no key for a notch";
    EXPECT_EQ(window_get_info(view, 1), c.top) << c.name;
    TearDown();
  }
}

TEST_F(Wheel, ALogStopsAtItsLastWrittenRowAndAWindowWithoutMoreContentStays) {
  winlib_set(SET_SCROLL, 1);
  Window* log = bordered(10, 5, 20, 6, 20, 400);
  ASSERT_NE(log, nullptr);
  for (int i = 0; i < 8; ++i) window_printf(log, "line %d\n", i);
  window_scroll_view(log, SCROLL_UP, window_get_info(log, 1));
  Window* plain_window = bordered(40, 5, 20, 6, 20, 6);
  ASSERT_NE(plain_window, nullptr);
  ASSERT_EQ(mouse_init(), 0);
  move_to(15, 7);
  front.key(PC_KEY_WHEEL_DOWN).idle(2).key(PC_KEY_WHEEL_DOWN).idle(2);
  front.mouse_move_to_cell(45, 7).idle(2).key(PC_KEY_WHEEL_DOWN).idle(2);
  EXPECT_EQ(events_until_end(front), std::vector<int>{});
  // Eight lines and the cursor's row after them in a view of six: the top
  // stops at 3, where the output itself left the view.
  EXPECT_EQ(window_get_info(log, 1), 3);
  EXPECT_EQ(window_get_info(plain_window, 1), 0);
}

}  // namespace
