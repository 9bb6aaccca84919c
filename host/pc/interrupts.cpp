// Interrupt vectors, routines written in C++, the timer tick and the clock.
#include <sys/time.h>

#include <ctime>

#include "host/pc/machine.h"

namespace {

// Routines live in the ROM segment, four bytes apart, from this offset on.
constexpr std::uint16_t ROUTINE_SEG = 0xF000;
constexpr std::uint16_t ROUTINE_BASE = 0x1000;
constexpr std::uint32_t TICKS_PER_DAY = 0x1800B0;
constexpr std::uint32_t MS_PER_DAY = 86400000u;

// A routine's index fixes its address, so entries must not be removed or reordered once
// registered.
std::vector<PcRoutine>& routines() {
  static std::vector<PcRoutine> table;
  return table;
}

void empty_routine(RegisterBlock&) {}

// Ticks due after ms milliseconds: 1193182 / 65536 per second.
std::uint64_t ticks_after(std::uint64_t ms) {
  // Worked out from the total, so rounding does not build up: 1000 ms gives 18 ticks, 10000 ms
  // gives 182.
  return ms * 1193182u / 65536000u;
}

std::uint64_t host_elapsed_ms() {
  const auto d = std::chrono::steady_clock::now() - machine().host_start;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace

// Registering the same routine again returns its old address. The third one in the table gets
// F000:1008.
FarPtr pc_register_routine(PcRoutine routine) {
  auto& table = routines();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == routine)
      return far_ptr(ROUTINE_SEG, static_cast<std::uint16_t>(ROUTINE_BASE + 4 * i));
  table.push_back(routine);
  return far_ptr(ROUTINE_SEG, static_cast<std::uint16_t>(ROUTINE_BASE + 4 * (table.size() - 1)));
}

// An address that pc_register_routine() did not hand out is ignored, including one between two
// four-byte slots.
void pc_call_far(FarPtr routine, RegisterBlock& r) {
  if (routine.seg != ROUTINE_SEG || routine.off < ROUTINE_BASE) return;
  const std::size_t i = (routine.off - ROUTINE_BASE) / 4u;
  if ((routine.off - ROUTINE_BASE) % 4u != 0 || i >= routines().size()) return;
  routines()[i](r);
}

// A vector is four bytes, offset first and then segment: number 0x21 lies at linear address 0x84.
FarPtr pc_get_vector(std::uint8_t number) {
  const std::uint32_t a = number * 4u;
  return far_ptr(raw16(a + 2), raw16(a));
}

void pc_set_vector(std::uint8_t number, FarPtr routine) {
  const std::uint32_t a = number * 4u;
  raw_poke16(a, routine.off);
  raw_poke16(a + 2, routine.seg);
}

void register_builtin_routines() {
  Machine& m = machine();
  const FarPtr iret = pc_register_routine(empty_routine);
  // Fills all vectors first, so a call to an unused interrupt returns quietly; without a mouse,
  // 0x33 stays that way.
  for (int n = 0; n < 256; ++n) pc_set_vector(static_cast<std::uint8_t>(n), iret);
  pc_set_vector(0x10, pc_register_routine(bios_video));
  pc_set_vector(0x21, pc_register_routine(dos_services));
  if (m.config.mouse_present) pc_set_vector(0x33, pc_register_routine(mouse_services));
}

RegisterBlock pc_int_call(std::uint8_t number, std::uint16_t ax, std::uint16_t bx, std::uint16_t cx,
                          std::uint16_t dx) {
  RegisterBlock r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc_int(number, r);
  return r;
}

void pc_int(std::uint8_t number, RegisterBlock& r) {
  Machine& m = machine();
  // Counted before the call, since the routine may overwrite the function number in AX.
  ++m.counts.ints[number];
  switch (number) {
    case 0x10:
      ++m.counts.bios[reg_hi(r.ax)];
      break;
    case 0x21:
      ++m.counts.dos[reg_hi(r.ax)];
      break;
    case 0x33:
      if (reg_hi(r.ax) == 0) ++m.counts.mouse[reg_lo(r.ax)];
      break;
    default:
      break;
  }
  if (number == 0x21 && reg_hi(r.ax) == 0x2C)
    ++m.clock_reads;
  else
    m.clock_reads = 0;
  // Ticks that are due run first, so the routine sees the current timer. The vector is looked up
  // afterwards, so one that a tick replaced takes effect at once.
  run_due_ticks();
  pc_call_far(pc_get_vector(number), r);
}

void pc_tick() {
  Machine& m = machine();
  // A tick that comes while interrupts are off or another tick is running is only counted, so the
  // tick routine does not nest.
  if (!m.interrupts_enabled || m.in_tick) {
    ++m.ticks_pending;
    return;
  }
  m.in_tick = true;
  std::uint32_t ticks = static_cast<std::uint32_t>(bda16(BDA_TIMER_TICKS)) |
                        (static_cast<std::uint32_t>(bda16(BDA_TIMER_TICKS + 2)) << 16);
  // The count goes back to 0 at midnight, and the rollover byte records that a day has passed.
  if (++ticks >= TICKS_PER_DAY) {
    ticks = 0;
    set_bda8(BDA_TIMER_ROLLOVER, 1);
  }
  set_bda16(BDA_TIMER_TICKS, static_cast<std::uint16_t>(ticks & 0xFFFF));
  set_bda16(BDA_TIMER_TICKS + 2, static_cast<std::uint16_t>(ticks >> 16));
  RegisterBlock r{};
  r.flags = FLAG_INTERRUPT;
  // A destructor does this so that the flag is cleared even when the routine throws; left set, it
  // would hold back all later ticks.
  struct Clear {
    ~Clear() { machine().in_tick = false; }
  } clear;
  // Called straight through the vector, not through pc_int(), so ticks neither show in the counts
  // nor reset clock_reads.
  pc_call_far(pc_get_vector(0x1C), r);
}

void run_due_ticks() {
  Machine& m = machine();
  if (m.in_tick) return;
  const std::uint64_t elapsed = m.config.virtual_time ? m.elapsed_ms : host_elapsed_ms();
  const std::uint64_t due = ticks_after(elapsed);
  // After a long pause (a child program had the terminal) do not replay every
  // tick missed: a handful keeps the blink going.
  if (due > m.ticks_run + 18) m.ticks_run = due - 18;
  // With 100 ticks run and 500 due, the line above jumps to 482 and the loop runs the last 18.
  while (m.ticks_run < due) {
    // Counted before the call, so a tick whose routine throws is not run again.
    ++m.ticks_run;
    pc_tick();
  }
}

// Has no effect on the real clock, which moves by itself.
void pc_advance_time(std::uint32_t ms) {
  Machine& m = machine();
  if (!m.config.virtual_time) return;
  m.elapsed_ms += ms;
  run_due_ticks();
}

// Wraps at midnight in virtual time; with the host clock it is local time, at most 86399999.
std::uint32_t pc_time_of_day_ms() {
  const Machine& m = machine();
  if (m.config.virtual_time)
    return static_cast<std::uint32_t>((m.config.start_time_ms + m.elapsed_ms) % MS_PER_DAY);
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const std::time_t secs = tv.tv_sec;
  std::tm local{};
  localtime_r(&secs, &local);
  return static_cast<std::uint32_t>(
      ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + tv.tv_usec / 1000);
}
