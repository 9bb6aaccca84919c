// Keys and mouse events come back from the event calls in the order they were
// queued, whichever queue holds them.
#include <vector>

#include "tests/winlib/input/events_fixture.h"

namespace {

using EventOrder = ScrolledWindowTest;

// The codes read_event gives until both queues are empty.
std::vector<int> read_all() {
  std::vector<int> codes;
  while (key_queue_count() > 0 || mouse_queue_count() > 0) {
    InputEvent e;
    codes.push_back(read_event(&e));
  }
  return codes;
}

TEST_F(EventOrder, AKeyReadAheadAndAClickComeBackInTheOrderTheyWereQueued) {
  move_to(12, 7);
  poll_events();
  // A check for the break key takes the key from DOS into the queue; then
  // the click comes.
  pc_push_key('n');
  ASSERT_EQ(key_poll(), 1);
  press(0);
  release(0);
  mouse_poll();
  EXPECT_EQ(read_all(), (std::vector<int>{'n', MOUSE_LEFT_PRESS, MOUSE_LEFT_RELEASE}));
  // And the other way round: the click queued first stays first.
  press(0);
  release(0);
  mouse_poll();
  pc_push_key('y');
  ASSERT_EQ(key_poll(), 1);
  EXPECT_EQ(read_all(), (std::vector<int>{MOUSE_LEFT_PRESS, MOUSE_LEFT_RELEASE, 'y'}));
}

TEST_F(EventOrder, KeysReadAheadAfterAClickComeBackAfterIt) {
  move_to(12, 7);
  poll_events();
  pc_push_key('a');
  ASSERT_EQ(key_poll(), 1);
  press(0);
  release(0);
  mouse_poll();
  pc_push_key('b');
  pc_push_key('c');
  EXPECT_EQ(key_read_ahead(), 3);
  EXPECT_EQ(read_all(), (std::vector<int>{'a', MOUSE_LEFT_PRESS, MOUSE_LEFT_RELEASE, 'b', 'c'}));
}

TEST_F(EventOrder, WhatIsPutBackComesNext) {
  pc_push_key('a');
  ASSERT_EQ(key_poll(), 1);
  move_to(12, 7);
  mouse_poll();  // a move, after the key
  InputEvent e;
  ASSERT_EQ(read_event(&e), 'a');
  ASSERT_EQ(read_event(&e), MOUSE_MOVE);
  pc_push_key('b');
  ASSERT_EQ(key_poll(), 1);
  // The move put back goes before the key queued after it was first read.
  ASSERT_EQ(hook_unget_event(&e), MOUSE_MOVE);
  EXPECT_EQ(read_all(), (std::vector<int>{MOUSE_MOVE, 'b'}));
}

}  // namespace
