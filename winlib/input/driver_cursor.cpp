// The software text cursor of graphics modes, drawn by inverting video memory,
// and its optional blink handler on the timer tick.
#include "winlib/input/driver_internal.h"

namespace {

// Derives the block's line count and video offset from shape and position. Call it only while the
// block is erased: erasing inverts at the stored offset, so moving that first would leave the old
// block on the screen.
void place_block() {
  DriverState& d = driver_state;
  // An impossible shape gives zero lines, which draw() takes as nothing to show. Start 12 and end
  // 13 give two lines.
  if (d.cur_start > d.cell_height || d.cur_end < d.cur_start)
    d.cur_lines = 0;
  else
    d.cur_lines = static_cast<std::uint16_t>(d.cur_end + 1 - d.cur_start);
  if (d.mode == MODE_HERCULES) {
    const std::uint32_t y = static_cast<std::uint32_t>(d.cur_row) * d.cell_height + d.cur_start;
    d.cur_offset = static_cast<std::uint16_t>((y / 4) * d.columns + (y % 4) * 0x2000 + d.cur_col);
  } else {
    d.cur_offset = static_cast<std::uint16_t>(
        d.cur_col + d.cur_row * d.bytes_per_line * d.cell_height + d.cur_start * d.bytes_per_line);
  }
}

// Drawing the block twice erases it.
void invert_block() {
  const DriverState& d = driver_state;
  if (d.mode < MODE_HERCULES) return;
  // Keeps a timer tick from running the blink handler halfway through the block or between the
  // register writes.
  pc_cli();
  std::uint16_t offset = d.cur_offset;
  if (d.mode == MODE_HERCULES) {
    for (std::uint16_t i = 0; i < d.cur_lines; ++i) {
      const FarPtr p = far_ptr(d.seg_mono, offset);
      pc_poke8(p, static_cast<std::uint8_t>(pc_peek8(p) ^ 0xFF));
      offset = hercules_next_line(offset);
    }
  } else {
    pc_out16(0x3CE, 0x0205);  // write mode 2
    pc_out16(0x3CE, 0x1803);  // XOR
    pc_out16(0x3CE, 0xFF08);  // every bit
    for (std::uint16_t i = 0; i < d.cur_lines; ++i) {
      const FarPtr p = far_ptr(d.seg_graphics, offset);
      // Loads the latches that the XOR works on; without it the write would combine with stale
      // pixels.
      pc_peek8(p);
      pc_poke8(p, 0xFF);
      offset = static_cast<std::uint16_t>(offset + d.bytes_per_line);
    }
    pc_out16(0x3CE, 0x0005);
    pc_out16(0x3CE, 0x0003);
  }
  pc_sti();
}

// The cur_drawn flag must match what is on the screen, because a second inversion would remove the
// block instead of drawing it.
void draw() {
  DriverState& d = driver_state;
  if (d.cur_drawn || d.cur_lines == 0) return;
  invert_block();
  d.cur_drawn = 1;
}

void erase() {
  DriverState& d = driver_state;
  if (!d.cur_drawn) return;
  invert_block();
  d.cur_drawn = 0;
}

// Limits a line to the last one of the cell: 20 in a cell of 14 lines becomes 13.
std::uint16_t clamp_line(std::uint16_t line) {
  const std::uint16_t height = driver_state.cell_height;
  return line >= height ? static_cast<std::uint16_t>(height - 1) : line;
}

void blink_handler(RegisterBlock& r) {
  pc_sti();
  DriverState& d = driver_state;
  // While drv_cursor is at work or the cursor is frozen, the tick leaves both block and countdown
  // alone.
  if (!d.busy && !d.cur_frozen) {
    if (d.blink_countdown <= 1) {
      invert_block();
      d.cur_drawn ^= 1;
      const std::uint16_t reload = d.cur_drawn ? d.blink_on_ticks : d.blink_off_ticks;
      // The count is for the phase just entered. A reload of 3 is counted down on two ticks and
      // flips on the third; 0 is raised to 1.
      d.blink_countdown = reload > 0 ? reload : 1;
    } else {
      --d.blink_countdown;
    }
  }
  // Passed on at every tick, blinking or not, so earlier users of the timer keep running.
  pc_call_far(d.old_timer_vector, r);
}

int blink_on(std::uint16_t shown, std::uint16_t hidden) {
  DriverState& d = driver_state;
  // A saved vector doubles as the sign that blinking is on, so a second call fails instead of
  // saving this handler as its own predecessor.
  if (!far_is_null(d.old_timer_vector)) return -1;
  d.blink_on_ticks = shown;
  d.blink_off_ticks = hidden;
  RegisterBlock r;
  // DOS function 35h returns the current 1Ch vector in ES:BX. It must be saved before 25h installs
  // the new one, because the handler chains through it.
  r.ax = 0x351C;
  drv_dos_call(r);
  d.old_timer_vector = far_ptr(r.es, r.bx);
  const FarPtr handler = pc_register_routine(blink_handler);
  r = RegisterBlock{};
  r.ax = 0x251C;
  r.ds = handler.seg;
  r.dx = handler.off;
  drv_dos_call(r);
  d.blink_countdown = 1;
  return 0;
}

int blink_off() {
  DriverState& d = driver_state;
  if (far_is_null(d.old_timer_vector)) return -1;
  pc_cli();
  RegisterBlock r;
  r.ax = 0x251C;
  r.ds = d.old_timer_vector.seg;
  r.dx = d.old_timer_vector.off;
  drv_dos_call(r);
  // Cleared only after the old vector is back in place; the handler would otherwise chain through
  // a null pointer.
  d.old_timer_vector = FarPtr{};
  pc_sti();
  // Blinking may have stopped in its hidden phase, so the block is drawn again; draw() does
  // nothing if it is already there.
  draw();
  return 0;
}

}  // namespace

// Returns -1 for an unknown operation or when another call is in progress. The busy flag also
// holds off the blink handler, and the Release object clears it on every return path.
int drv_cursor(std::uint16_t op, std::uint16_t a, std::uint16_t b) {
  DriverState& d = driver_state;
  if (op == 0 || op > CUR_BLINK_OFF || d.busy) return -1;
  d.busy = 1;
  struct Release {
    ~Release() { driver_state.busy = 0; }
  } release;

  // These operations take the block off while cur_offset still describes where it was drawn, and
  // remember whether it was showing.
  if (op == CUR_SET_SHAPE || op == CUR_SET_POS || op == CUR_SHOW || op == CUR_HIDE ||
      op == CUR_FREEZE) {
    d.cur_was_visible = d.cur_drawn;
    erase();
  }
  switch (op) {
    case CUR_SET_SHAPE:
      d.cur_end = clamp_line(b);
      // A start carrying the hidden flag is stored unclamped, since clamping would lose the flag.
      d.cur_start = (a & CUR_HIDDEN) ? a : clamp_line(a);
      place_block();
      d.cur_frozen = 0;
      draw();
      return 0;
    case CUR_GET_SHAPE:
      return static_cast<std::uint16_t>((d.cur_start << 8) | (d.cur_end & 0xFF));
    case CUR_SET_POS:
      d.cur_col = a;
      d.cur_row = b;
      place_block();
      // A move does not reveal a cursor that was not showing.
      if (d.cur_was_visible) draw();
      return 0;
    case CUR_GET_POS:
      return static_cast<std::uint16_t>((d.cur_row << 8) | (d.cur_col & 0xFF));
    case CUR_SHOW:
      d.cur_start = static_cast<std::uint16_t>(d.cur_start & ~CUR_HIDDEN);
      place_block();
      draw();
      return 0;
    case CUR_HIDE:
      d.cur_start |= CUR_HIDDEN;
      place_block();
      return 0;
    case CUR_FREEZE:
      d.cur_frozen = 1;
      return 0;
    case CUR_THAW:
      d.cur_frozen = 0;
      if (d.cur_was_visible) draw();
      return 0;
    case CUR_BLINK_ON:
      return blink_on(a, b);
    default:
      return blink_off();
  }
}
