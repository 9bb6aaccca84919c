// The plain key read behind hook slot 3's default.
//
// Stand-in for the input module: its key_read (key queue, hot keys) replaces
// this file.
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

namespace {
// One byte of DOS console input without waiting (function 06h, DL = FFh), or
// -1 when no key is there.
int poll_console_byte() {
  RegisterBlock regs;
  regs.ax = 0x0600;
  regs.dx = 0x00FF;
  drv_dos_call(regs);
  if (regs.flags & FLAG_ZERO) return -1;
  return reg_lo(regs.ax);
}

int wait_console_byte() {
  int byte;
  while ((byte = poll_console_byte()) < 0) {
  }
  return byte;
}
}  // namespace

int key_read() {
  int byte = wait_console_byte();
  if (byte != 0) return byte;
  // A 0 byte introduces an extended key: its scan code follows.
  return wait_console_byte() << 8;
}
