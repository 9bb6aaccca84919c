// Video ports: CGA and mono status, the two CRTCs, the Hercules mode and
// configuration switches, the EGA/VGA sequencer and graphics controller.
#include "host/pc/machine.h"

namespace {

// The retrace bit changes on every read, vertical retrace every eighth read,
// so that a loop waiting for either edge ends at once.
std::uint8_t status_byte(bool mono) {
  Machine& m = machine();
  // The mono and colour ports advance the same counter, so a read of one also moves the other's
  // bits on.
  const std::uint32_t n = ++m.status_reads;
  std::uint8_t v = (n & 1) ? 0x01 : 0x00;
  // Set for n = 8 to 15, clear for 16 to 23, and so on.
  const bool vertical = (n / 8) & 1;
  if (mono) {
    if (vertical) v |= 0x80;
  } else if (vertical) {
    v |= 0x08;
  }
  return v;
}

void crtc_write(CrtcState& c, bool data, std::uint8_t value) {
  if (!data) {
    // The mask keeps the index at 0 to 31, the only bound on regs here and in pc_in8: 0x2E selects
    // register 0x0E.
    c.index = value & 0x1F;
    return;
  }
  c.regs[c.index] = value;
  notify_screen_changed();
}

}  // namespace

// Picks by current mode, while the port functions pick by port number, so a program can still load
// the CRTC that is not active.
CrtcState& active_crtc() {
  Machine& m = machine();
  if (m.herc.active || m.bios_mode == 7) return m.crtc_mono;
  return m.crtc_colour;
}

std::uint8_t pc_in8(std::uint16_t port) {
  Machine& m = machine();
  ++m.counts.port_reads;
  switch (port) {
    case 0x3DA:
      return status_byte(false);
    case 0x3BA:
      return status_byte(true);
    case 0x3B4:
      return m.crtc_mono.index;
    case 0x3B5:
      return m.crtc_mono.regs[m.crtc_mono.index];
    case 0x3D4:
      return m.crtc_colour.index;
    case 0x3D5:
      return m.crtc_colour.regs[m.crtc_colour.index];
    case 0x3C4:
      return m.vga.seq_index;
    case 0x3C5:
      // The index is stored unmasked, so it is checked at each use: past the end, reads give 0xFF
      // and writes are dropped.
      return m.vga.seq_index < m.vga.seq.size() ? m.vga.seq[m.vga.seq_index] : 0xFF;
    case 0x3CE:
      return m.vga.gc_index;
    case 0x3CF:
      return m.vga.gc_index < m.vga.gc.size() ? m.vga.gc[m.vga.gc_index] : 0xFF;
    default:
      return 0xFF;
  }
}

std::uint16_t pc_in16(std::uint16_t port) {
  // The low port must be read first, since reading a status port changes what the next read
  // returns.
  const std::uint8_t lo = pc_in8(port);
  return static_cast<std::uint16_t>(lo | (pc_in8(static_cast<std::uint16_t>(port + 1)) << 8));
}

void pc_out8(std::uint16_t port, std::uint8_t value) {
  Machine& m = machine();
  ++m.counts.port_writes;
  switch (port) {
    case 0x3B4:
    case 0x3B5:
      crtc_write(m.crtc_mono, port == 0x3B5, value);
      break;
    case 0x3D4:
    case 0x3D5:
      crtc_write(m.crtc_colour, port == 0x3D5, value);
      break;
    case 0x3B8:
      m.herc.mode = value;
      // Only configuration bit 0 lets the mode switch turn Hercules on; nothing in this function
      // turns it off.
      if (m.herc.config & 0x01) m.herc.active = true;
      notify_screen_changed();
      break;
    case 0x3BF:
      m.herc.config = value;
      if (value & 0x01) m.herc.active = true;
      notify_screen_changed();
      break;
    case 0x3C4:
      m.vga.seq_index = value;
      break;
    case 0x3C5:
      if (m.vga.seq_index < m.vga.seq.size()) m.vga.seq[m.vga.seq_index] = value;
      break;
    case 0x3CE:
      m.vga.gc_index = value;
      break;
    case 0x3CF:
      if (m.vga.gc_index < m.vga.gc.size()) m.vga.gc[m.vga.gc_index] = value;
      break;
    default:
      break;
  }
}

void pc_out16(std::uint16_t port, std::uint16_t value) {
  // Low byte first, so that an index and its data fit one call: 0x0402 to port 0x3C4 selects
  // sequencer register 2, then stores 4 in it.
  pc_out8(port, static_cast<std::uint8_t>(value & 0xFF));
  pc_out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void pc_cli() {
  machine().interrupts_enabled = false;
}

void pc_sti() {
  Machine& m = machine();
  m.interrupts_enabled = true;
  // Inside a tick the pending ones stay counted, so ticks do not nest through this call.
  if (m.ticks_pending > 0 && !m.in_tick) {
    std::uint32_t n = m.ticks_pending;
    // Cleared before the loop, so that a tick counted while pc_tick runs is kept for later and a
    // nested call cannot replay these.
    m.ticks_pending = 0;
    while (n-- > 0) pc_tick();
  }
}
