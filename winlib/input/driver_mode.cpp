// Switching the display mode, and the shadow copy of the screen.
#include "winlib/input/driver_internal.h"
#include "winlib/screen/screen.h"

namespace {

// CRTC registers 0-11 of the Hercules card for graphics and for text.
constexpr std::uint8_t HERCULES_GRAPHICS_CRTC[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                     0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
constexpr std::uint8_t HERCULES_TEXT_CRTC[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                                 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

// BIOS video modes and bytes per scan line of modes 4-8.
constexpr std::uint8_t GRAPHICS_BIOS_MODE[9] = {0, 0, 0, 0, 0x0D, 0x0E, 0x10, 0x11, 0x12};
constexpr std::uint16_t GRAPHICS_LINE_BYTES[9] = {0, 0, 0, 0, 40, 80, 80, 80, 80};

void load_hercules_crtc(const std::uint8_t (&values)[12]) {
  for (std::uint8_t i = 0; i < 12; ++i) pc_out16(0x3B4, reg_word(values[i], i));
}

void free_shadow() {
  DriverState& d = driver_state;
  if (!far_is_null(d.shadow)) far_free(d.shadow);
  d.shadow = FarPtr{};
  d.shadow_seg = 0;
}

// Hercules graphics on: the page cleared, graphics allowed, the CRTC loaded.
void enter_hercules(std::uint16_t seg) {
  pc_fill16(far_ptr(seg, 0), 0, 16384);
  pc_out8(0x3BF, 0x01);
  pc_out8(0x3B8, 0x02);
  load_hercules_crtc(HERCULES_GRAPHICS_CRTC);
  pc_out8(0x3B8, 0x0A);
}

// Back to Hercules text: blank cells, text CRTC values, video on.
void leave_hercules(std::uint16_t seg) {
  pc_fill16(far_ptr(seg, 0), 0x0720, 2000);
  pc_out8(0x3B8, 0x20);
  load_hercules_crtc(HERCULES_TEXT_CRTC);
  pc_out8(0x3B8, 0x28);
}

}  // namespace

int drv_set_mode(std::uint16_t mode, std::uint16_t screen_seg, std::uint16_t want_shadow) {
  DriverState& d = driver_state;
  d.screen_seg = screen_seg;
  if (mode > MODE_LAST) return -1;
  d.graphics = 0;
  free_shadow();

  bool switched = false;  // the mode is set by the Hercules steps alone
  if (mode == MODE_BIOS) {
    const RegisterBlock r = drv_bios(0x0F00);
    d.columns = reg_hi(r.ax);
    d.bios_page = reg_hi(r.bx);
  }
  if (mode == MODE_HERCULES) {
    d.graphics = 1;
    d.columns = 90;
    enter_hercules(screen_seg);
    switched = true;
  } else if (mode == MODE_EGA_320) {
    d.columns = 40;
  } else if (mode > MODE_HERCULES) {
    d.columns = 80;
  } else if (d.mode == MODE_HERCULES) {
    leave_hercules(screen_seg);
    switched = true;
  }

  if (!switched) {
    if (mode == d.mode) {
      if (mode > MODE_HERCULES) d.graphics = 1;
    } else {
      if (mode < MODE_HERCULES && d.mode >= MODE_HERCULES) drv_bios(0x0003);
      if (mode > MODE_HERCULES) {
        d.bytes_per_line = GRAPHICS_LINE_BYTES[mode];
        drv_bios(GRAPHICS_BIOS_MODE[mode]);
        d.graphics = 1;
        if (d.pointer_on) {
          drv_mouse(0x21);
          drv_mouse(1);
        }
      }
    }
  }
  // A switch clears the screen, and with it any cursor block drawn there.
  if (switched || mode != d.mode) d.cur_drawn = 0;
  d.mode = mode;

  if (want_shadow == 0) {
    free_shadow();
    return 0;
  }
  if (mode != MODE_DIRECT && d.shadow_seg == 0) {
    const std::uint32_t cells = static_cast<std::uint32_t>(d.rows) * d.columns;
    const std::uint32_t bytes = 2 * cells + 15;
    const FarPtr block = bytes <= 0xFFFF ? far_alloc(static_cast<std::uint16_t>(bytes)) : FarPtr{};
    if (far_is_null(block)) return -1;
    d.shadow = block;
    const auto seg = static_cast<std::uint16_t>(block.seg + (block.off + 15) / 16);
    // Filled before shadow_seg is set, so a graphics screen reads as blanks.
    // The copy must mirror the screen even while output is suspended.
    const std::uint16_t suspend = d.suspend;
    d.suspend = 0;
    drv_copy_cells(far_ptr(seg, 0), far_ptr(drv_screen_segment(), 0),
                   static_cast<std::uint16_t>(cells));
    d.suspend = suspend;
    d.shadow_seg = seg;
  }
  return 0;
}
