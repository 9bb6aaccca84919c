// The emulated machine's state, shared by the files of host/pc.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "host/pc/pc.h"

// Linear ranges of video memory.
constexpr std::uint32_t PLANES_START = 0xA0000;
constexpr std::uint32_t PLANES_END = 0xB0000;
constexpr std::uint32_t VIDEO_END = 0xC0000;

struct VgaState {
  std::array<std::array<std::uint8_t, 0x10000>, 4> planes{};
  std::array<std::uint8_t, 4> latch{};
  std::array<std::uint8_t, 9> gc{};  // graphics controller registers 0-8
  std::uint8_t gc_index = 0;
  std::array<std::uint8_t, 5> seq{};  // sequencer registers 0-4
  std::uint8_t seq_index = 0;
};

struct CrtcState {
  std::array<std::uint8_t, 32> regs{};
  std::uint8_t index = 0;
};

struct HerculesState {
  std::uint8_t mode = 0;    // port 3B8h
  std::uint8_t config = 0;  // port 3BFh
  bool active = false;      // the Hercules card is the display the user sees
};

struct MouseDriverState {
  int x = 0, y = 0;
  std::uint16_t buttons = 0;
  int visibility = -1;
  int x_min = 0, x_max = 639, y_min = 0, y_max = 199;
  std::array<std::uint16_t, 3> press_count{}, release_count{};
  std::array<int, 3> press_x{}, press_y{}, release_x{}, release_y{};
  int mickey_x = 0, mickey_y = 0;
  bool news = false;  // input arrived since the program last polled the mouse
};

struct FarHeap {
  std::map<std::uint16_t, std::uint32_t> free;  // segment -> paragraphs
  std::map<std::uint16_t, std::uint32_t> used;
  std::size_t far_in_use = 0;
  std::size_t near_in_use = 0;
};

struct Machine {
  PcConfig config;
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(PC_MEMORY_SIZE);
  VgaState vga;
  CrtcState crtc_mono, crtc_colour;
  HerculesState herc;
  std::uint32_t status_reads = 0;
  bool interrupts_enabled = true;
  std::uint8_t bios_mode = 3;
  bool blink = true;

  std::deque<std::uint16_t> keys;
  std::uint8_t pending_scan = 0;   // second byte of an extended key, 0 if none
  std::uint64_t inputs_taken = 0;  // console bytes and mouse counts the program took

  MouseDriverState mouse;

  // Time: virtual milliseconds since reset, or the host clock's start.
  std::uint64_t elapsed_ms = 0;
  std::uint64_t ticks_run = 0;
  std::uint32_t ticks_pending = 0;  // fell due while interrupts were off
  bool in_tick = false;
  std::uint32_t clock_reads = 0;  // DOS 2Ch calls in a row with no other call between
  std::chrono::steady_clock::time_point host_start{};

  FarHeap heap;
  PcCallCounts counts;
  PcFrontEnd* front_end = nullptr;
};

Machine& machine();

// Raw access that neither counts nor goes through the adapters (the front
// ends' read-back, the BIOS's own work on text memory).
inline std::uint8_t raw8(std::uint32_t linear) {
  return machine().memory[linear];
}
inline std::uint16_t raw16(std::uint32_t linear) {
  auto& m = machine().memory;
  return static_cast<std::uint16_t>(m[linear] | (m[linear + 1] << 8));
}
inline void raw_poke8(std::uint32_t linear, std::uint8_t v) {
  machine().memory[linear] = v;
}
inline void raw_poke16(std::uint32_t linear, std::uint16_t v) {
  auto& m = machine().memory;
  m[linear] = static_cast<std::uint8_t>(v & 0xFF);
  m[linear + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint8_t bda8(std::uint16_t off) {
  return raw8(SEG_BIOS_DATA * 16u + off);
}
inline std::uint16_t bda16(std::uint16_t off) {
  return raw16(SEG_BIOS_DATA * 16u + off);
}
inline void set_bda8(std::uint16_t off, std::uint8_t v) {
  raw_poke8(SEG_BIOS_DATA * 16u + off, v);
}
inline void set_bda16(std::uint16_t off, std::uint16_t v) {
  raw_poke16(SEG_BIOS_DATA * 16u + off, v);
}

// The graphics controller's side of a planar access (offset within A000h).
std::uint8_t vga_read(std::uint16_t offset);
void vga_write(std::uint16_t offset, std::uint8_t value);
void vga_reset_registers();

void notify_screen_changed();
// The program polled and found nothing: let the front end wait.
void wait_for_input();
// The program reads the clock in a loop: let time pass.
void wait_for_time();

// Services.
void bios_video(RegisterBlock& r);
void bios_set_mode(std::uint8_t mode);
void dos_services(RegisterBlock& r);
void mouse_services(RegisterBlock& r);
void mouse_reset_driver();
void run_due_ticks();
void heap_reset();
void register_builtin_routines();

// The active CRTC (mono when a mono display or the Hercules card is shown).
CrtcState& active_crtc();
