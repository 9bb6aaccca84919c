// The machine as a whole: reset, configuration, counts, the front end and the
// screen as the active display shows it.
#include "host/pc/machine.h"

#include <algorithm>
#include <thread>

namespace {

// A local static is built on first use, so the machine exists even when code that runs before main
// asks for it, as the startup object below does.
Machine& make_machine() {
  static Machine m;
  return m;
}

// The program's machine keeps host time; tests reset it to virtual time.
struct Startup {
  Startup() {
    PcConfig config;
    config.virtual_time = false;
    pc_reset(config);
  }
} startup;

}  // namespace

Machine& machine() {
  return make_machine();
}

void pc_reset(const PcConfig& config) {
  Machine& m = machine();
  // The front end is the one thing carried over a reset; whoever attached it need not attach it
  // again.
  PcFrontEnd* front_end = m.front_end;
  std::fill(m.memory.begin(), m.memory.end(), std::uint8_t{0});
  for (auto& plane : m.vga.planes) plane.fill(0);
  m.config = config;
  // Held to 1-3, because the mouse driver keeps counters for three buttons.
  if (m.config.mouse_buttons < 1) m.config.mouse_buttons = 1;
  if (m.config.mouse_buttons > 3) m.config.mouse_buttons = 3;
  m.crtc_mono = CrtcState{};
  m.crtc_colour = CrtcState{};
  m.herc = HerculesState{};
  m.status_reads = 0;
  m.interrupts_enabled = true;
  m.keys.clear();
  m.pending_scan = 0;
  m.inputs_taken = 0;
  m.elapsed_ms = 0;
  m.ticks_run = 0;
  m.ticks_pending = 0;
  m.in_tick = false;
  m.clock_reads = 0;
  m.host_start = std::chrono::steady_clock::now();
  m.counts = PcCallCounts{};
  m.front_end = front_end;
  heap_reset();
  register_builtin_routines();
  const std::uint32_t ms = pc_time_of_day_ms();
  // The timer runs at 1193182 / 65536 Hz, about 18.2 ticks a second. Noon, 43200000 ms, gives
  // 786521 ticks (C0059h), stored as 0059h and then 000Ch. The product needs 64 bits: it passes 32
  // bits after a few seconds of the day.
  const auto ticks =
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms) * 1193182u / 65536000u);
  set_bda16(BDA_TIMER_TICKS, static_cast<std::uint16_t>(ticks & 0xFFFF));
  set_bda16(BDA_TIMER_TICKS + 2, static_cast<std::uint16_t>(ticks >> 16));
  bios_set_mode(m.config.adapter == PcAdapter::vga_mono ? 0x07 : 0x03);
  // Set after the mode switch, so that the configured row count is what stands in the BIOS data
  // area.
  const int rows = std::clamp<int>(m.config.rows, 12, 60);
  set_bda8(BDA_ROWS_MINUS_1, static_cast<std::uint8_t>(rows - 1));
  // 25 rows of 160 bytes take 4000 bytes and get a 4096-byte page; 50 rows take 8000 and get 8192.
  set_bda16(BDA_PAGE_SIZE, static_cast<std::uint16_t>(rows * 160 <= 0x1000 ? 0x1000 : 0x2000));
  // Must follow the mode and row setup: the driver takes its limits and the centre from
  // pc_display, which reads both.
  mouse_reset_driver();
  m.mouse.visibility = -1;
}

const PcConfig& pc_config() {
  return machine().config;
}

const PcCallCounts& pc_counts() {
  return machine().counts;
}
void pc_clear_counts() {
  machine().counts = PcCallCounts{};
}

void pc_set_front_end(PcFrontEnd* front_end) {
  machine().front_end = front_end;
}
PcFrontEnd* pc_front_end() {
  return machine().front_end;
}

void notify_screen_changed() {
  if (PcFrontEnd* f = machine().front_end) f->screen_changed();
}

void wait_for_input() {
  Machine& m = machine();
  ++m.counts.waits;
  if (m.front_end != nullptr) m.front_end->wait_input(PC_POLL_WAIT_MS);
  // Time passed during the wait, so ticks that fell due run before the program gets control back.
  run_due_ticks();
}

void PcFrontEnd::wait_time(unsigned ms) {
  pc_default_wait_time(ms);
}

void pc_default_wait_time(unsigned ms) {
  if (machine().config.virtual_time)
    pc_advance_time(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void wait_for_time() {
  Machine& m = machine();
  if (m.front_end != nullptr)
    m.front_end->wait_time(1);
  else
    pc_default_wait_time(1);
  run_due_ticks();
}

// Worked out afresh from the registers and the BIOS data area on each call, so no cached copy can
// go stale. An active Hercules card takes precedence over the BIOS mode.
PcDisplay pc_display() {
  const Machine& m = machine();
  PcDisplay d;
  d.bios_mode = m.bios_mode;
  d.blink = m.blink;
  if (m.herc.active) {
    // The mode port asks for graphics, but the configuration port must also allow it; the second
    // page below needs its own permission bit in the same way.
    const bool graphics = (m.herc.mode & 0x02) && (m.herc.config & 0x01);
    d.video_on = (m.herc.mode & 0x08) != 0;
    d.mono = true;
    d.blink = (m.herc.mode & 0x20) != 0;
    d.text_seg = ((m.herc.mode & 0x80) && (m.herc.config & 0x02)) ? SEG_COLOUR : SEG_MONO;
    if (graphics) {
      d.kind = PcDisplayKind::hercules;
      d.width = 720;
      d.height = 348;
      d.columns = 90;
      d.rows = 348 / 14;
      d.mouse_width = 720;
      d.mouse_height = 348;
      d.cursor_visible = false;
      return d;
    }
    // The page bit matters in graphics only; text stays at B000h.
    d.text_seg = SEG_MONO;
  } else {
    switch (m.bios_mode) {
      case 0x0D:
      case 0x0E:
      case 0x10:
      case 0x11:
      case 0x12:
        d.kind = PcDisplayKind::planes;
        d.mono = m.bios_mode == 0x11;
        d.width = m.bios_mode == 0x0D ? 320 : 640;
        d.height = m.bios_mode <= 0x0E ? 200 : (m.bios_mode == 0x10 ? 350 : 480);
        d.columns = static_cast<std::uint16_t>(d.width / 8);
        d.rows = static_cast<std::uint16_t>(bda8(BDA_ROWS_MINUS_1) + 1);
        d.mouse_width = d.width;
        d.mouse_height = d.height;
        d.cursor_visible = false;
        return d;
      default:
        break;
    }
    d.mono = m.bios_mode == 7;
    d.text_seg = d.mono ? SEG_MONO : SEG_COLOUR;
  }
  // Text: the size the BIOS data area gives, within what the page can hold.
  int columns = bda16(BDA_COLUMNS);
  if (m.herc.active || columns < 1 || columns > 132) columns = 80;
  int rows = m.herc.active ? 25 : bda8(BDA_ROWS_MINUS_1) + 1;
  // The text window holds 8000h bytes at 2 bytes a cell: at most 204 rows of 80 columns, or 124 of
  // 132.
  rows = std::clamp(rows, 1, 0x8000 / (2 * columns));
  d.columns = static_cast<std::uint16_t>(columns);
  d.rows = static_cast<std::uint16_t>(rows);
  d.text_offset = m.herc.active ? 0 : bda16(BDA_PAGE_OFFSET);
  d.width = 640;
  d.height = 200;
  d.mouse_width = 640;
  d.mouse_height = rows * 8;
  const CrtcState& c = m.herc.active || m.bios_mode == 7 ? m.crtc_mono : m.crtc_colour;
  const int start = (c.regs[0x0C] << 8) | c.regs[0x0D];
  // The CRTC counts in cells, not bytes. With the page starting at 800h and the cursor at 943h the
  // difference is 323, which is row 4, column 3 at 80 columns.
  const int location = ((c.regs[0x0E] << 8) | c.regs[0x0F]) - start;
  d.cursor_start = c.regs[0x0A] & 0x1F;
  d.cursor_end = c.regs[0x0B] & 0x1F;
  const bool on_screen = location >= 0 && location < columns * rows;
  d.cursor_col = static_cast<std::uint16_t>(on_screen ? location % columns : 0);
  d.cursor_row = static_cast<std::uint16_t>(on_screen ? location / columns : 0);
  // Three things hide the cursor: a location off the page, bit 5 of the start register, or a start
  // line below the end line.
  d.cursor_visible = on_screen && !(c.regs[0x0A] & 0x20) && d.cursor_start <= d.cursor_end;
  return d;
}

std::uint16_t pc_text_cell(int col, int row) {
  const PcDisplay d = pc_display();
  if (d.kind != PcDisplayKind::text || col < 0 || row < 0 || col >= d.columns || row >= d.rows)
    return 0;
  // The offset wraps within the 32 KB text window, so a page that starts near its end continues at
  // the beginning.
  const std::uint32_t offset =
      (d.text_offset + 2u * static_cast<std::uint32_t>(row * d.columns + col)) & 0x7FFFu;
  return raw16(d.text_seg * 16u + offset);
}

std::uint8_t pc_pixel(int x, int y) {
  const Machine& m = machine();
  const PcDisplay d = pc_display();
  if (x < 0 || y < 0 || x >= d.width || y >= d.height) return 0;
  // The leftmost pixel of a byte is its highest bit: x = 10 lies in byte 1, bit 5.
  const int bit = 7 - (x & 7);
  if (d.kind == PcDisplayKind::hercules) {
    const std::uint32_t offset =
        static_cast<std::uint32_t>((y % 4) * 0x2000 + (y / 4) * 90 + x / 8);
    return (raw8(d.text_seg * 16u + offset) >> bit) & 1 ? 15 : 0;
  }
  if (d.kind != PcDisplayKind::planes) return 0;
  const std::uint32_t offset = static_cast<std::uint32_t>(y * (d.width / 8) + x / 8);
  if (offset > 0xFFFF) return 0;
  if (d.mono) return (m.vga.planes[0][offset] >> bit) & 1 ? 15 : 0;
  std::uint8_t colour = 0;
  // Plane p supplies bit p of the colour: a pixel set in planes 0 and 2 only has colour 5.
  for (int p = 0; p < 4; ++p)
    if ((m.vga.planes[p][offset] >> bit) & 1) colour |= static_cast<std::uint8_t>(1 << p);
  return colour;
}
