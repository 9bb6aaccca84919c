// Thin services over the mouse driver (int 33h) and the DOS clock.
#include "winlib/input/driver_internal.h"

namespace {

// Turns a button bit into the driver's button index: 2 gives 1 and 4 gives 2. Everything else, 1
// and combined masks included, gives 0, the left button.
std::uint16_t button_number(std::uint16_t button) {
  switch (button) {
    case 2:
      return 1;
    case 4:
      return 2;
    default:
      return 0;
  }
}

// Reading clears the driver's count for that button, so a second call reports only what came after
// the first.
std::uint16_t button_info(std::uint16_t function, std::uint16_t button, std::uint16_t& count,
                          std::int16_t& x, std::int16_t& y) {
  const RegisterBlock r = drv_mouse(function, button_number(button));
  count = r.bx;
  x = static_cast<std::int16_t>(r.cx);
  y = static_cast<std::int16_t>(r.dx);
  return r.ax;
}

}  // namespace

int mou_reset() {
  const RegisterBlock r = drv_mouse(0);
  // A reset hides the pointer, so the mirrored count starts again at -1.
  mouse_state.visibility = -1;
  if (r.ax != 0xFFFF) return -1;
  return r.bx;
}

int mou_show() {
  drv_mouse(1);
  // The driver's count stops at 0, so the mirror does too: from -2 it takes two shows to reach 0,
  // and a third changes nothing.
  if (mouse_state.visibility < 0) ++mouse_state.visibility;
  return mouse_state.visibility;
}

int mou_hide() {
  drv_mouse(2);
  --mouse_state.visibility;
  return mouse_state.visibility;
}

std::uint16_t mou_read(std::int16_t& x, std::int16_t& y) {
  const RegisterBlock r = drv_mouse(3);
  x = static_cast<std::int16_t>(r.cx);
  y = static_cast<std::int16_t>(r.dx);
  return r.bx;
}

void mou_move_to_cell(std::int16_t col, std::int16_t row) {
  drv_mouse(4, 0, static_cast<std::uint16_t>(col * mouse_state.units_per_col),
            static_cast<std::uint16_t>(row * mouse_state.units_per_row));
}

void mou_move_to_pixel(std::int16_t x, std::int16_t y) {
  drv_mouse(4, 0, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
}

std::uint16_t mou_press_info(std::uint16_t button, std::uint16_t& count, std::int16_t& x,
                             std::int16_t& y) {
  return button_info(5, button, count, x, y);
}

std::uint16_t mou_release_info(std::uint16_t button, std::uint16_t& count, std::int16_t& x,
                               std::int16_t& y) {
  return button_info(6, button, count, x, y);
}

void mou_set_limits(std::int16_t x_min, std::int16_t x_max, std::int16_t y_min,
                    std::int16_t y_max) {
  // The axes are independent: -1, 639, 0, 199 leaves the horizontal range as it was and sets the
  // vertical one.
  if (x_min >= 0 && x_max >= 0)
    drv_mouse(7, 0, static_cast<std::uint16_t>(x_min), static_cast<std::uint16_t>(x_max));
  if (y_min >= 0 && y_max >= 0)
    drv_mouse(8, 0, static_cast<std::uint16_t>(y_min), static_cast<std::uint16_t>(y_max));
}

// Reading clears the driver's motion counters. The counts are signed: FFFFh in a register means
// -1.
void mou_motion(std::int16_t& dx, std::int16_t& dy) {
  const RegisterBlock r = drv_mouse(0x0B);
  dx = static_cast<std::int16_t>(r.cx);
  dy = static_cast<std::int16_t>(r.dx);
}

std::uint16_t mou_state_size() {
  return drv_mouse(0x15).bx;
}

// The buffer must hold at least mou_state_size() bytes; no length goes to the driver.
void mou_save_state(FarPtr buffer) {
  drv_mouse(0x15);
  drv_mouse(0x16, 0, 0, buffer.off, buffer.seg);
}

void mou_restore_state(FarPtr buffer) {
  drv_mouse(0x15);
  drv_mouse(0x17, 0, 0, buffer.off, buffer.seg);
}

std::uint32_t clock_ms() {
  RegisterBlock r;
  r.ax = 0x2C00;
  drv_dos_call(r);
  // CX holds hours and minutes, DX seconds and hundredths: 01:02:03.45 gives 3723 * 1000 + 45 * 10
  // = 3723450. The value restarts at 0 at midnight.
  return ((reg_hi(r.cx) * 60u + reg_lo(r.cx)) * 60u + reg_hi(r.dx)) * 1000u + reg_lo(r.dx) * 10u;
}
