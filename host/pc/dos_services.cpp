// DOS functions (int 21h): console input, vectors, date and time.
#include <ctime>

#include "host/pc/machine.h"

namespace {

constexpr std::size_t TYPE_AHEAD = 64;

// The second byte of an extended key counts as ready too: the queue may already be empty while
// that byte is still owed.
bool key_ready() {
  const Machine& m = machine();
  return m.pending_scan != 0 || !m.keys.empty();
}

// The next byte of console input; the caller knows one is there.
std::uint8_t take_byte() {
  Machine& m = machine();
  // Counts bytes, not keys, so an extended key adds 2 by the time both of its bytes are taken.
  ++m.inputs_taken;
  if (m.pending_scan != 0) {
    const std::uint8_t scan = m.pending_scan;
    m.pending_scan = 0;
    return scan;
  }
  // F1 is queued as 3B00h: its low byte is 0, so this call returns 0 and keeps 3Bh in
  // pending_scan, which the next call returns before it looks at the queue.
  const std::uint16_t code = m.keys.front();
  m.keys.pop_front();
  if (reg_lo(code) != 0) return reg_lo(code);
  m.pending_scan = reg_hi(code);
  return 0;
}

// A wait may end without a key, so readiness is tested again after each one; take_byte must not
// run on an empty queue.
std::uint8_t wait_byte() {
  while (!key_ready()) wait_for_input();
  return take_byte();
}

// Console output: the screen belongs to the window library, so only the bell
// (character 7) is passed on, for the front end to ring.
void console_output(std::uint8_t ch) {
  if (ch == 0x07 && pc_front_end() != nullptr) pc_front_end()->bell();
}

void direct_console(RegisterBlock& r) {
  if (reg_lo(r.dx) != 0xFF) {
    console_output(reg_lo(r.dx));
    return;
  }
  // One short wait at most, then a second test, since the wait itself may have brought a key. A
  // program polling in a loop so does not spin.
  if (!key_ready()) wait_for_input();
  if (key_ready()) {
    // AL alone cannot tell "no key" from the first byte of an extended key, as both are 0; the
    // zero flag makes the difference.
    set_lo(r.ax, take_byte());
    r.flags = static_cast<std::uint16_t>(r.flags & ~FLAG_ZERO);
  } else {
    set_lo(r.ax, 0);
    r.flags |= FLAG_ZERO;
  }
}

// Looks without taking: the byte stays for the next input call.
void input_status(RegisterBlock& r) {
  if (!key_ready()) wait_for_input();
  set_lo(r.ax, key_ready() ? 0xFF : 0x00);
}

void local_now(std::tm& out, unsigned& hundredths) {
  const Machine& m = machine();
  // Under virtual time the date stands still and only the time of day moves, so results repeat.
  // 45296780 ms gives 12:34:56 and 78 hundredths.
  if (m.config.virtual_time) {
    const std::uint32_t ms = pc_time_of_day_ms();
    out = std::tm{};
    out.tm_year = 100;  // 1 January 2000, a Saturday
    out.tm_mon = 0;
    out.tm_mday = 1;
    out.tm_wday = 6;
    out.tm_hour = static_cast<int>(ms / 3600000u);
    out.tm_min = static_cast<int>(ms / 60000u % 60u);
    out.tm_sec = static_cast<int>(ms / 1000u % 60u);
    hundredths = ms / 10u % 100u;
    return;
  }
  const std::uint32_t ms = pc_time_of_day_ms();
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  out = t != nullptr ? *t : std::tm{};
  // std::time counts whole seconds, so the hundredths come from the machine's own clock.
  hundredths = ms / 10u % 100u;
}

}  // namespace

bool pc_push_key(std::uint16_t code) {
  Machine& m = machine();
  if (code == 0 || m.keys.size() >= TYPE_AHEAD) return false;
  m.keys.push_back(code);
  return true;
}

std::size_t pc_keys_pending() {
  const Machine& m = machine();
  // An extended key counts as 1 both while queued and after its leading 0 was taken, when only its
  // scan code is left.
  return m.keys.size() + (m.pending_scan != 0 ? 1 : 0);
}

bool pc_mouse_events_pending() {
  const MouseDriverState& s = machine().mouse;
  for (int b = 0; b < 3; ++b)
    if (s.press_count[b] != 0 || s.release_count[b] != 0) return true;
  return false;
}

bool pc_input_pending() {
  return key_ready() || pc_mouse_events_pending();
}

std::uint64_t pc_inputs_taken() {
  return machine().inputs_taken;
}

void dos_services(RegisterBlock& r) {
  Machine& m = machine();
  const std::uint8_t ah = reg_hi(r.ax);
  // Carry is cleared up front, so a function reports success unless its case sets the flag again.
  r.flags = static_cast<std::uint16_t>(r.flags & ~FLAG_CARRY);
  switch (ah) {
    case 0x01:
    case 0x07:
    case 0x08:
      set_lo(r.ax, wait_byte());
      break;
    case 0x02:
      console_output(reg_lo(r.dx));
      break;
    case 0x06:
      direct_console(r);
      break;
    case 0x0B:
      input_status(r);
      break;
    case 0x0C: {
      m.keys.clear();
      m.pending_scan = 0;
      const std::uint8_t then = reg_lo(r.ax);
      if (then == 0x01 || then == 0x06 || then == 0x07 || then == 0x08) {
        // AX 0C08h becomes 0800h and the function runs as if called directly. 0Ch is not among the
        // accepted numbers, so the call nests one level deep. For 06h, DL still chooses between
        // input and output.
        r.ax = reg_word(then, 0);
        dos_services(r);
      }
      break;
    }
    case 0x25:
      pc_set_vector(reg_lo(r.ax), far_ptr(r.ds, r.dx));
      break;
    case 0x35: {
      const FarPtr v = pc_get_vector(reg_lo(r.ax));
      r.es = v.seg;
      r.bx = v.off;
      break;
    }
    case 0x2A: {
      std::tm t{};
      unsigned hundredths = 0;
      local_now(t, hundredths);
      // tm_year counts from 1900 and tm_mon from 0: year 100, month 0 gives CX 2000 and DH 1.
      r.cx = static_cast<std::uint16_t>(t.tm_year + 1900);
      r.dx =
          reg_word(static_cast<std::uint8_t>(t.tm_mon + 1), static_cast<std::uint8_t>(t.tm_mday));
      set_lo(r.ax, static_cast<std::uint8_t>(t.tm_wday));
      break;
    }
    case 0x2C: {
      // Read again and again with nothing else between: a delay loop.
      if (m.clock_reads >= 2) wait_for_time();
      // Read once, so that all four fields belong to the same moment.
      const std::uint32_t ms = pc_time_of_day_ms();
      r.cx = reg_word(static_cast<std::uint8_t>(ms / 3600000u),
                      static_cast<std::uint8_t>(ms / 60000u % 60u));
      r.dx = reg_word(static_cast<std::uint8_t>(ms / 1000u % 60u),
                      static_cast<std::uint8_t>(ms / 10u % 100u));
      break;
    }
    case 0x30:
      r.ax = 0x1606;  // DOS 6.22
      r.bx = 0;
      r.cx = 0;
      break;
    default:
      r.ax = 1;  // invalid function
      r.flags |= FLAG_CARRY;
      break;
  }
}
