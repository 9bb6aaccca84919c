// The mouse driver (int 33h) and the front end's side of the mouse.
#include <algorithm>
#include <cstring>

#include "host/pc/machine.h"

namespace {

// The bytes a saved mouse state holds.
struct SavedMouse {
  // Holds position, limits, visibility and buttons; press counts and motion counters are not part
  // of a saved state. The fields take 16 of the 64 bytes the program is told to reserve.
  std::int16_t x, y, x_min, x_max, y_min, y_max, visibility;
  std::uint16_t buttons;
};
constexpr std::uint16_t STATE_SIZE = 64;
static_assert(sizeof(SavedMouse) <= STATE_SIZE);

void clamp_position() {
  MouseDriverState& s = machine().mouse;
  s.x = std::clamp(s.x, s.x_min, s.x_max);
  s.y = std::clamp(s.y, s.y_min, s.y_max);
}

// The bounds may come in either order: 500 and 100 give 100..500, as std::clamp needs the lower
// one first. lo and hi refer to the driver's own limits, so they must be stored before
// clamp_position pulls the pointer inside them.
void set_range(int& lo, int& hi, std::int16_t a, std::int16_t b) {
  lo = std::min<int>(a, b);
  hi = std::max<int>(a, b);
  clamp_position();
}

void press_info(RegisterBlock& r, bool press) {
  MouseDriverState& s = machine().mouse;
  const unsigned b = r.bx;
  // A reference, not a copy: events fed during the wait below show up in the count reported
  // afterwards.
  auto& counts = press ? s.press_count : s.release_count;
  // Waits only when there is nothing to report for this button and no other mouse input has come
  // since the last poll.
  if (b < 3 && counts[b] == 0 && !s.news) wait_for_input();
  s.news = false;
  r.ax = s.buttons;
  if (b >= 3) {
    r.bx = 0;
    return;
  }
  r.bx = counts[b];
  // One read is one piece of input taken, however many presses it reports.
  if (counts[b] != 0) ++machine().inputs_taken;
  counts[b] = 0;
  // The last position is given even when the count is 0.
  r.cx = static_cast<std::uint16_t>(press ? s.press_x[b] : s.release_x[b]);
  r.dx = static_cast<std::uint16_t>(press ? s.press_y[b] : s.release_y[b]);
}

}  // namespace

void mouse_reset_driver() {
  Machine& m = machine();
  MouseDriverState& s = m.mouse;
  const PcDisplay d = pc_display();
  // Replacing the whole state also drops press counts, motion and news. The limits are inclusive,
  // so a width of 640 gives 0..639.
  s = MouseDriverState{};
  s.x_max = d.mouse_width - 1;
  s.y_max = d.mouse_height - 1;
  s.x = d.mouse_width / 2;
  s.y = d.mouse_height / 2;
}

void mouse_services(RegisterBlock& r) {
  Machine& m = machine();
  MouseDriverState& s = m.mouse;
  switch (r.ax) {
    case 0x00:
    case 0x21: {
      const std::uint16_t buttons = s.buttons;
      mouse_reset_driver();
      s.buttons = buttons;  // the buttons held stay held
      r.ax = 0xFFFF;
      r.bx = m.config.mouse_buttons;
      break;
    }
    case 0x01:
      // Hides nest: after two hides from 0 it takes two shows to bring the pointer back. The count
      // stops at 0, so surplus shows are not stored up.
      if (s.visibility < 0) ++s.visibility;
      notify_screen_changed();
      break;
    case 0x02:
      --s.visibility;
      notify_screen_changed();
      break;
    case 0x03:
      // The first poll after an event answers at once and clears the mark; a second one with
      // nothing new waits, which keeps polling loops from spinning.
      if (!s.news) wait_for_input();
      s.news = false;
      r.bx = s.buttons;
      r.cx = static_cast<std::uint16_t>(s.x);
      r.dx = static_cast<std::uint16_t>(s.y);
      break;
    case 0x04:
      // Read as signed: FFFFh is -1 and ends up at the lower limit instead of the far edge.
      s.x = static_cast<std::int16_t>(r.cx);
      s.y = static_cast<std::int16_t>(r.dx);
      clamp_position();
      notify_screen_changed();
      break;
    case 0x05:
      press_info(r, true);
      break;
    case 0x06:
      press_info(r, false);
      break;
    case 0x07:
      set_range(s.x_min, s.x_max, static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx));
      break;
    case 0x08:
      set_range(s.y_min, s.y_max, static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx));
      break;
    case 0x0B:
      // Motion to the left or up is negative and goes out in two's complement, -8 as FFF8h.
      // Reading clears the counters, so each call gives the motion since the one before.
      r.cx = static_cast<std::uint16_t>(s.mickey_x);
      r.dx = static_cast<std::uint16_t>(s.mickey_y);
      s.mickey_x = 0;
      s.mickey_y = 0;
      break;
    case 0x15:
      r.bx = STATE_SIZE;
      break;
    case 0x16: {
      SavedMouse saved{static_cast<std::int16_t>(s.x),          static_cast<std::int16_t>(s.y),
                       static_cast<std::int16_t>(s.x_min),      static_cast<std::int16_t>(s.x_max),
                       static_cast<std::int16_t>(s.y_min),      static_cast<std::int16_t>(s.y_max),
                       static_cast<std::int16_t>(s.visibility), s.buttons};
      // Zeroed first, so the bytes after the saved fields have a fixed value.
      std::uint8_t block[STATE_SIZE] = {};
      std::memcpy(block, &saved, sizeof saved);
      pc_write_block(far_ptr(r.es, r.dx), block, STATE_SIZE);
      break;
    }
    case 0x17: {
      SavedMouse saved{};
      // A block outside the address space leaves the present state untouched.
      if (!pc_read_block(far_ptr(r.es, r.dx), &saved, sizeof saved)) break;
      s.x_min = saved.x_min;
      s.x_max = saved.x_max;
      s.y_min = saved.y_min;
      s.y_max = saved.y_max;
      // Limits first, then the position, so that the clamp below uses the restored limits. The
      // saved buttons are not taken back.
      s.x = saved.x;
      s.y = saved.y;
      // Keeps the count at 0 or below, as the show function does.
      s.visibility = std::min<int>(saved.visibility, 0);
      clamp_position();
      notify_screen_changed();
      break;
    }
    default:
      break;
  }
}

void pc_mouse_move(int x, int y) {
  MouseDriverState& s = machine().mouse;
  const int old_x = s.x, old_y = s.y;
  s.x = x;
  s.y = y;
  clamp_position();
  // Mickeys: 8 per 8 units across, 16 per 8 units down, as the driver's default.
  s.mickey_x += s.x - old_x;
  // Motion is taken after clamping: from x = 636 with limit 639, a move to 650 adds 3 mickeys, and
  // pushing on against the edge adds none.
  s.mickey_y += 2 * (s.y - old_y);
  s.news = true;
  notify_screen_changed();
}

void pc_mouse_button(int button, bool down) {
  if (button < 0 || button > 2) return;
  MouseDriverState& s = machine().mouse;
  const auto bit = static_cast<std::uint16_t>(1u << button);
  const bool held = (s.buttons & bit) != 0;
  // A report that changes nothing is dropped, so a front end may repeat the state without adding
  // presses or releases.
  if (down == held) return;
  if (down) {
    s.buttons |= bit;
    ++s.press_count[button];
    s.press_x[button] = s.x;
    s.press_y[button] = s.y;
  } else {
    s.buttons = static_cast<std::uint16_t>(s.buttons & ~bit);
    ++s.release_count[button];
    s.release_x[button] = s.x;
    s.release_y[button] = s.y;
  }
  s.news = true;
}

void pc_mouse_set_buttons(std::uint16_t mask) {
  // With only the left button held, mask 4 releases left, leaves right alone and presses middle.
  for (int b = 0; b < 3; ++b) pc_mouse_button(b, (mask & (1u << b)) != 0);
}

PcMouseState pc_mouse_state() {
  const Machine& m = machine();
  const MouseDriverState& s = m.mouse;
  PcMouseState out;
  out.present = m.config.mouse_present;
  out.x = s.x;
  out.y = s.y;
  out.buttons = s.buttons;
  out.visibility = s.visibility;
  out.x_min = s.x_min;
  out.x_max = s.x_max;
  out.y_min = s.y_min;
  out.y_max = s.y_max;
  return out;
}
