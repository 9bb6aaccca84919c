// DOS console input, vectors, the clock and the timer tick.
#include <vector>

#include "pc_fixture.h"

namespace {

using DosTest = PcTest;

// Checks the interrupt 21h console, clock and vector calls together with the timer tick, all on
// virtual time. The fixture's screen acts as the front end: it delivers scripted keys when the
// program polls or waits, and it counts those waits. Polls that find nothing are what move the
// clock and the script on, so the tests assert on wait counts as well as on results. The routines
// count_tick and remember are reached through interrupt vectors and report back through globals.
struct Poll {
  bool zero;
  std::uint8_t al;
};

// This outlives a single test, so a test that counts ticks sets it to zero first.
int user_ticks = 0;
void count_tick(RegisterBlock&) {
  ++user_ticks;
}

RegisterBlock last_routine_regs;
// The registers are copied before BX changes, so the copy shows what the caller passed, while
// 4321h in the caller's BX shows that changes travel back.
void remember(RegisterBlock& r) {
  last_routine_regs = r;
  r.bx = 0x4321;
}

}  // namespace

// With DL = FFh, function 06h never waits: the zero flag means no key. An AL of 0 with the flag
// clear is the first half of an extended key, so three keys take four polls and the fifth is
// empty.
TEST_F(DosTest, DirectConsoleInputGivesQueuedKeysThenNothing) {
  ASSERT_TRUE(pc_push_key('A'));
  ASSERT_TRUE(pc_push_key(0x4800));  // Up: 0, then its scan code
  ASSERT_TRUE(pc_push_key(0x0D));
  const std::vector<Poll> expected = {
      {false, 'A'}, {false, 0}, {false, 0x48}, {false, 0x0D}, {true, 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const RegisterBlock r = call(0x21, 0x0600, 0, 0, 0x00FF);
    EXPECT_EQ((r.flags & FLAG_ZERO) != 0, expected[i].zero) << "poll " << i;
    EXPECT_EQ(reg_lo(r.ax), expected[i].al) << "poll " << i;
  }
  EXPECT_EQ(screen.dos_calls(0x06), 5u);
  // Only the empty poll asked the front end to wait.
  EXPECT_EQ(screen.waits(), 1u);
}

TEST_F(DosTest, ScriptedKeysArriveWhileTheProgramPolls) {
  screen.idle(2).key('x').keys("yz");
  std::string got;
  // The idle steps use up polls without giving a key, so more than three are needed. The limit of
  // 10 ends the loop if a key never arrives.
  for (int i = 0; i < 10 && got.size() < 3; ++i) {
    const RegisterBlock r = call(0x21, 0x0600, 0, 0, 0x00FF);
    if (!(r.flags & FLAG_ZERO)) got.push_back(static_cast<char>(reg_lo(r.ax)));
  }
  EXPECT_EQ(got, "xyz");
  EXPECT_EQ(screen.actions_left(), 0u);
}

TEST_F(DosTest, InputStatusAndWaitingInput) {
  EXPECT_EQ(reg_lo(call(0x21, 0x0B00).ax), 0x00);
  pc_push_key(0x3B00);
  EXPECT_EQ(reg_lo(call(0x21, 0x0B00).ax), 0xFF);
  EXPECT_EQ(reg_lo(call(0x21, 0x0800).ax), 0x00);
  EXPECT_EQ(reg_lo(call(0x21, 0x0B00).ax), 0xFF);  // the scan code is still to come
  EXPECT_EQ(reg_lo(call(0x21, 0x0700).ax), 0x3B);
  // Function 07h waits for the script's key.
  screen.idle(3).key('q');
  EXPECT_EQ(reg_lo(call(0x21, 0x0700).ax), 'q');
  EXPECT_GE(screen.waits(), 4u);
  // 0Ch empties the type-ahead first.
  pc_push_key('a');
  pc_push_key('b');
  // AL names the input function to run after the queue is emptied, here the poll 06h, which then
  // finds nothing.
  const RegisterBlock r = call(0x21, 0x0C06, 0, 0, 0x00FF);
  EXPECT_TRUE(r.flags & FLAG_ZERO);
  EXPECT_EQ(pc_keys_pending(), 0u);
}

TEST_F(DosTest, TypeAheadHoldsSixtyFourKeys) {
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(pc_push_key('k'));
  EXPECT_FALSE(pc_push_key('k'));
  EXPECT_FALSE(pc_push_key(0));
}

TEST_F(DosTest, TimeOfDayFollowsVirtualTime) {
  RegisterBlock r = call(0x21, 0x2C00);
  EXPECT_EQ(r.cx, reg_word(12, 0));
  EXPECT_EQ(r.dx, reg_word(0, 0));
  // 61234 ms is 1 minute and 1.234 seconds. The clock goes from 12:00:00.00 to 12:01:01.23, as DL
  // counts whole hundredths.
  pc_advance_time(61234);
  r = call(0x21, 0x2C00);
  EXPECT_EQ(r.cx, reg_word(12, 1));
  EXPECT_EQ(r.dx, reg_word(1, 23));
  r = call(0x21, 0x2A00);
  EXPECT_EQ(r.cx, 2000);
  EXPECT_EQ(r.dx, reg_word(1, 1));
}

TEST_F(DosTest, UnknownFunctionsSetCarry) {
  const RegisterBlock r = call(0x21, 0x7700);
  EXPECT_TRUE(r.flags & FLAG_CARRY);
  // Error code 1 is DOS's "invalid function".
  EXPECT_EQ(r.ax, 1);
}

TEST_F(DosTest, VectorsNameRoutinesThatInterruptsCall) {
  const FarPtr routine = pc_register_routine(remember);
  // Registering the same routine again gives the same address, not a second one.
  EXPECT_TRUE(far_equal(pc_register_routine(remember), routine));
  RegisterBlock r;
  // Function 25h sets the vector named in AL from DS:DX, and 35h reads it back into ES:BX.
  r.ax = 0x2560;
  r.ds = routine.seg;
  r.dx = routine.off;
  pc_int(0x21, r);
  r = call(0x21, 0x3560);
  EXPECT_EQ(r.es, routine.seg);
  EXPECT_EQ(r.bx, routine.off);
  r = call(0x60, 0x1234, 0, 0x55);
  EXPECT_EQ(last_routine_regs.ax, 0x1234);
  EXPECT_EQ(last_routine_regs.cx, 0x55);
  EXPECT_EQ(r.bx, 0x4321);
  // A vector that names no routine does nothing.
  r = call(0x61, 0x1111, 0x2222);
  EXPECT_EQ(r.bx, 0x2222);
  pc_call_far(far_ptr(0x1234, 0x5678), r);
}

TEST_F(DosTest, TimerTicksCallTheUserTimerRoutine) {
  user_ticks = 0;
  pc_set_vector(0x1C, pc_register_routine(count_tick));
  const std::uint16_t before = pc_peek16(far_ptr(SEG_BIOS_DATA, BDA_TIMER_TICKS));
  pc_tick();
  EXPECT_EQ(user_ticks, 1);
  EXPECT_EQ(pc_peek16(far_ptr(SEG_BIOS_DATA, BDA_TIMER_TICKS)), before + 1);
  pc_advance_time(1000);  // 18.2 ticks a second
  // One second holds 18 whole ticks at 18.2 a second, on top of the one from pc_tick().
  EXPECT_EQ(user_ticks, 1 + 18);
  // Ticks wait while interrupts are disabled.
  pc_cli();
  pc_tick();
  pc_tick();
  EXPECT_EQ(user_ticks, 19);
  pc_sti();
  // Both held ticks are delivered, not merged into one: 19 + 2 = 21.
  EXPECT_EQ(user_ticks, 21);
}

TEST_F(DosTest, EmptyPollsMoveVirtualTimeThroughTheHeadlessFrontEnd) {
  const std::uint32_t start = pc_time_of_day_ms();
  for (int i = 0; i < 10; ++i) call(0x21, 0x0B00);
  EXPECT_EQ(pc_time_of_day_ms() - start, 10 * PC_POLL_WAIT_MS);
}

TEST_F(DosTest, AnExhaustedScriptEndsAWaitingProgram) {
  screen.set_idle_limit(50);
  screen.key('a');
  EXPECT_EQ(reg_lo(call(0x21, 0x0800).ax), 'a');
  // The first call used up the only key. Waiting for another would never end, so the idle limit
  // turns it into an exception.
  EXPECT_THROW(call(0x21, 0x0800), HeadlessFrontEnd::HeadlessIdle);
}

TEST_F(DosTest, CallsAreCountedPerFunction) {
  call(0x21, 0x0B00);
  call(0x21, 0x0B00);
  call(0x10, 0x0F00);
  // The dos and bios counts are indexed by the function number in AH, the ints counts by the
  // interrupt number.
  EXPECT_EQ(pc_counts().dos[0x0B], 2u);
  EXPECT_EQ(pc_counts().bios[0x0F], 1u);
  EXPECT_EQ(pc_counts().ints[0x21], 2u);
  pc_clear_counts();
  EXPECT_EQ(pc_counts().dos[0x0B], 0u);
}

TEST_F(DosTest, ADelayLoopOnTheClockLetsVirtualTimePass) {
  auto now = [] {
    const RegisterBlock r = call(0x21, 0x2C00);
    return ((reg_hi(r.cx) * 60u + reg_lo(r.cx)) * 60u + reg_hi(r.dx)) * 1000u + reg_lo(r.dx) * 10u;
  };
  // The clock reads in steps of 10 ms, so the loop ends once four steps have passed.
  const std::uint32_t deadline = now() + 40;
  int reads = 0;
  while (now() < deadline) ASSERT_LT(++reads, 1000);
  EXPECT_GE(screen.time_waits(), 40u);
  EXPECT_LE(screen.time_waits(), 50u);
  // A single read between other calls never waits.
  call(0x10, 0x0F00);
  const std::uint32_t waits = screen.time_waits();
  for (int i = 0; i < 5; ++i) {
    now();
    // A different call after each clock read breaks the run of reads, so this does not look like a
    // delay loop.
    call(0x10, 0x0F00);
  }
  EXPECT_EQ(screen.time_waits(), waits);
}
