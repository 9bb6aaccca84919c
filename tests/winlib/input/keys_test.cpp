// The keyboard layer: the key queue, key codes, hot keys at read time, the
// idle hook.
#include <vector>

#include "tests/winlib/input/events_fixture.h"

namespace {

using Keys = EventsTest;

TEST_F(Keys, AKeyTypedWhile64AreQueuedIsRefusedWithCode37) {
  // The keys run through the alphabet and start over, so key 26 is 'a' again and key 63 is 'l' (63
  // % 26 = 11); a lost or swapped key shows up when they are read back.
  for (int i = 0; i < KEY_QUEUE_SIZE; ++i) ASSERT_EQ(key_queue_append('a' + i % 26), 0) << i;
  EXPECT_EQ(key_queue_count(), 64);
  // Cleared first, so that the code checked below can only come from the refused append.
  winlib_state.last_error = 0;
  EXPECT_EQ(key_queue_append('z'), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_KEY_QUEUE_FULL);
  EXPECT_EQ(winlib_state.error_operation, OP_KEY_APPEND);
  // The queue keeps what it had, in order, and the refused key is gone.
  EXPECT_EQ(key_queue_count(), 64);
  EXPECT_EQ(key_read(), 'a');
  EXPECT_EQ(key_queue_count(), 63);
  EXPECT_EQ(key_queue_append('Z'), 0) << "room again after a read";
  // Starts at 1 because the 'a' of i = 0 has been read; 'Z' took the freed place behind the 63
  // keys left.
  for (int i = 1; i < KEY_QUEUE_SIZE; ++i) EXPECT_EQ(key_read(), 'a' + i % 26) << i;
  EXPECT_EQ(key_read(), 'Z');
  EXPECT_EQ(key_queue_count(), 0);
}

// With 63 keys queued one place is free, and putting a key back steps the head from 0 to 63, where
// the tail stands. Equal indexes also describe an empty queue, so the full flag has to tell the
// two apart.
TEST_F(Keys, PuttingBackWhenTheHeadMeetsTheTailMarksTheQueueFull) {
  for (int i = 0; i < KEY_QUEUE_SIZE - 1; ++i) ASSERT_EQ(key_queue_append('0' + i % 10), 0);
  ASSERT_EQ(key_unget('X'), 0);
  EXPECT_TRUE(key_queue.full) << "head met tail: full, not empty";
  EXPECT_EQ(key_queue_count(), 64);
  EXPECT_EQ(key_unget('Y'), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_KEY_QUEUE_FULL);
  EXPECT_EQ(winlib_state.error_operation, OP_KEY_UNGET);
  EXPECT_EQ(key_read(), 'X') << "the key put back comes first";
  EXPECT_EQ(key_read(), '0');
}

TEST_F(Keys, PuttingBackWrapsBelowIndexZero) {
  ASSERT_EQ(key_unget('k'), 0);
  EXPECT_EQ(key_queue.head, KEY_QUEUE_SIZE - 1);
  EXPECT_FALSE(key_queue.full);
  EXPECT_EQ(key_read(), 'k');
  EXPECT_EQ(key_queue_count(), 0);
}

struct KeyCase {
  const char* name;
  std::uint16_t pushed;
  int expected;
};

// A code with a zero low byte, such as 0x4800, comes back as the whole word. Character 255 must
// come back as 0x00FF, not sign-extended to -1.
TEST_F(Keys, KeyCodesOfOrdinaryAndExtendedKeys) {
  const KeyCase cases[] = {
      {"A", 'A', 0x0041},  {"Up", 0x4800, 0x4800},   {"F1", 0x3B00, 0x3B00},
      {"Esc", 27, 0x001B}, {"PgDn", 0x5100, 0x5100}, {"char 255", 0xFF, 0x00FF},
  };
  for (const KeyCase& c : cases) {
    pc_push_key(c.pushed);
    EXPECT_EQ(key_read(), c.expected) << c.name;
  }
  // One count for each of the six cases: Up and F1 count once, though DOS hands such a key over in
  // two bytes.
  EXPECT_EQ(winlib_state.keys_read, 6u);
}

// Outlives a single test and is not part of the fixture's reset, so each test that uses it clears
// it first.
std::vector<int> hot_calls;
void record_hot(int key) {
  hot_calls.push_back(key);
}

TEST_F(Keys, CtrlCTakenByItsHotKeyNeverReachesTheQueue) {
  hot_calls.clear();
  ASSERT_EQ(hotkey_add(KEY_CTRL_C, record_hot, nullptr), 0);
  pc_push_key('a');
  pc_push_key(KEY_CTRL_C);
  pc_push_key('b');
  // One poll moves one key: 'a' is queued while Ctrl+C and 'b' stay with DOS.
  EXPECT_EQ(key_poll(), 1);
  EXPECT_EQ(key_read(), 'a');
  // Polling reads Ctrl+C, runs its procedure and drops it.
  EXPECT_EQ(key_poll(), 0);
  EXPECT_EQ(key_queue_count(), 0) << "Ctrl+C was not queued";
  EXPECT_EQ(hot_calls, std::vector<int>{KEY_CTRL_C});
  EXPECT_EQ(key_read(), 'b');
  EXPECT_EQ(winlib_state.keys_read, 3u) << "the hot key counts as read";
}

TEST_F(Keys, ReadingAheadReachesAHotKeyBehindKeysNotYetRead) {
  hot_calls.clear();
  ASSERT_EQ(hotkey_add(KEY_CTRL_C, record_hot, nullptr), 0);
  pc_push_key('a');
  ASSERT_EQ(key_poll(), 1);  // 'a' waits in the queue for a question
  pc_push_key('b');
  pc_push_key(0x4800);
  pc_push_key(KEY_CTRL_C);
  pc_push_key('c');
  // The result is the number of keys now queued: 'a' from before, then 'b', Up and 'c'.
  EXPECT_EQ(key_read_ahead(), 4);
  EXPECT_EQ(hot_calls, std::vector<int>{KEY_CTRL_C});
  EXPECT_EQ(pc_keys_pending(), 0u) << "DOS has nothing left";
  // The keys keep their order; Ctrl+C is not among them.
  for (int expected : {int{'a'}, int{'b'}, 0x4800, int{'c'}}) EXPECT_EQ(key_read(), expected);
  EXPECT_EQ(winlib_state.keys_read, 5u);
}

// Reading ahead must go on after 'x' is refused, or the hot key behind it would never be reached.
TEST_F(Keys, ReadingAheadIntoAFullQueueStillRunsTheHotKey) {
  hot_calls.clear();
  ASSERT_EQ(hotkey_add(KEY_CTRL_C, record_hot, nullptr), 0);
  for (int i = 0; i < KEY_QUEUE_SIZE; ++i) ASSERT_EQ(key_queue_append('a' + i % 26), 0);
  pc_push_key('x');
  pc_push_key(KEY_CTRL_C);
  winlib_state.last_error = 0;
  EXPECT_EQ(key_read_ahead(), KEY_QUEUE_SIZE);
  EXPECT_EQ(hot_calls, std::vector<int>{KEY_CTRL_C});
  EXPECT_EQ(winlib_state.last_error, ERR_KEY_QUEUE_FULL) << "'x' was refused";
  for (int i = 0; i < KEY_QUEUE_SIZE; ++i) EXPECT_EQ(key_read(), 'a' + i % 26) << i;
}

TEST_F(Keys, ReadingAheadGivesQueuedKeysTheirHotKeyTurn) {
  hot_calls.clear();
  ASSERT_EQ(key_queue_append('q'), 0);
  ASSERT_EQ(key_queue_append('r'), 0);
  // Added after 'q' was queued, so only a second look at the queue itself can find it.
  ASSERT_EQ(hotkey_add('q', record_hot, nullptr), 0);
  EXPECT_EQ(key_read_ahead(), 1);
  EXPECT_EQ(hot_calls, std::vector<int>{'q'});
  EXPECT_EQ(key_read(), 'r');
}

TEST_F(Keys, KeyReadGivesTheHotKeysOfQueuedKeysTheirTurn) {
  hot_calls.clear();
  ASSERT_EQ(key_queue_append('q'), 0);
  ASSERT_EQ(key_queue_append('r'), 0);
  ASSERT_EQ(hotkey_add('q', record_hot, nullptr), 0);
  EXPECT_EQ(key_read(), 'r');
  EXPECT_EQ(hot_calls, std::vector<int>{'q'});
}

std::vector<std::uint32_t> idle_counts;
void record_idle(std::uint32_t keys, std::uint32_t mouse) {
  idle_counts.push_back(keys);
  idle_counts.push_back(mouse);
  // Polling from inside the hook does not run the hook again.
  key_poll();
}

TEST_F(Keys, AnEmptyPollCallsTheIdleHookOnceWithTheCounts) {
  idle_counts.clear();
  pc_push_key('x');
  key_read();
  // Set by hand to differ from the one key read, so swapped arguments would show.
  winlib_state.mouse_events_queued = 7;
  set_idle_hook(record_idle);
  EXPECT_EQ(key_poll(), 0);
  EXPECT_EQ(idle_counts, (std::vector<std::uint32_t>{1, 7}));
  EXPECT_EQ(set_idle_hook(nullptr), record_idle);
  EXPECT_EQ(key_poll(), 0);
  // Still the two numbers of the single call: the hook taken out is not run by the second poll.
  EXPECT_EQ(idle_counts.size(), 2u);
}

TEST_F(Keys, WaitingForAKeyLetsTheFrontEndWait) {
  // The key arrives only after 20 idle waits, so key_read has to keep waiting through the front
  // end.
  front.idle(20).key('w');
  EXPECT_EQ(key_read(), 'w');
  EXPECT_GE(front.waits(), 20u);
}

TEST_F(Keys, FlushingEmptiesTheQueueAndTheTypeAhead) {
  // '1' sits in the library's queue and the other two keys with DOS, so the flush has to empty
  // both places.
  key_queue_append('1');
  pc_push_key('2');
  pc_push_key(0x4800);
  key_flush();
  EXPECT_EQ(key_queue_count(), 0);
  EXPECT_EQ(pc_keys_pending(), 0u);
  EXPECT_EQ(key_poll(), 0) << "not even the second byte of Up is left";
}

}  // namespace
