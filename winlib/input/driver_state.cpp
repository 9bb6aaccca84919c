// The driver's variables and its small shared helpers.
#include "winlib/input/driver_internal.h"

DriverState driver_state;
MouseState mouse_state;

RegisterBlock drv_bios(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
  return pc_int_call(0x10, ax, bx, cx, dx);
}

RegisterBlock drv_mouse(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx,
                        std::uint16_t es) {
  RegisterBlock r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.es = es;
  pc_int(0x33, r);
  return r;
}

// MODE_DIRECT names no screen segment and gives 0; the retrace-timed mode gives the colour text
// segment, and the other modes use screen_seg.
std::uint16_t drv_screen_segment() {
  const DriverState& d = driver_state;
  if (d.mode == MODE_DIRECT) return 0;
  if (d.mode == MODE_DIRECT_SYNC) return d.seg_colour_text;
  return d.screen_seg;
}

int drv_dos_call(RegisterBlock& regs) {
  pc_int(0x21, regs);
  return 0;
}

// Driver hides nest, so each call needs one matching drv_show_pointer, with pointer_on and
// graphics unchanged in between. The pair calls the driver directly and leaves
// mouse_state.visibility alone.
void drv_hide_pointer() {
  if (driver_state.pointer_on) drv_mouse(2);
  if (driver_state.graphics) drv_cursor(CUR_FREEZE);
}

void drv_show_pointer() {
  if (driver_state.pointer_on) drv_mouse(1);
  if (driver_state.graphics) drv_cursor(CUR_THAW);
}
