// drv_copy_cells: every screen write of the library, in every display mode.
#include "winlib/input/driver_internal.h"

namespace {

// A cell takes two bytes. The cast keeps the low 16 bits of the distance, so cell 0x8000 would
// land on the base again.
FarPtr cell_at(FarPtr base, std::uint32_t i) {
  return far_add(base, static_cast<std::uint16_t>(2 * i));
}

// Copies n words forwards, one at a time (an overlapping copy upwards repeats
// the first words, as the word move it stands for does).
void copy_words(FarPtr dst, FarPtr src, std::uint16_t n) {
  // Linear addresses are compared because two different segment and offset pairs can name the same
  // memory.
  const std::uint32_t d = far_linear(dst), s = far_linear(src);
  const std::uint32_t bytes = 2u * n;
  // True when either range runs past the end of its segment. With offset 0xFFF0 and 16 cells,
  // 0xFFF0 + 32 is 0x10010, so the copy goes word by word, with each offset computed in 16 bits.
  const bool wraps = dst.off + bytes > 0x10000u || src.off + bytes > 0x10000u;
  if (!wraps && (d <= s || d >= s + bytes)) {
    pc_copy(dst, src, bytes);
    return;
  }
  // Reached on a wrap or when the destination starts inside the source. With the destination one
  // cell above the source, A B C D and n = 3 become A A A A, because each cell is read after the
  // previous write.
  for (std::uint32_t i = 0; i < n; ++i) pc_poke16(cell_at(dst, i), pc_peek16(cell_at(src, i)));
}

// The shadow uses the same offsets as the screen, so a screen offset indexes it directly.
FarPtr shadow_cell(std::uint16_t screen_off, std::uint32_t i) {
  return far_ptr(driver_state.shadow_seg, static_cast<std::uint16_t>(screen_off + 2 * i));
}

// Compares a new cell with the shadow; true when it is unchanged.
bool same_as_shadow(std::uint16_t screen_off, std::uint32_t i, std::uint16_t cell) {
  // Without a shadow this answers false, which makes the writers draw every cell.
  return driver_state.shadow_seg != 0 && pc_peek16(shadow_cell(screen_off, i)) == cell;
}

// Callers that skip unchanged cells must run this after drawing. Run earlier, it would make every
// cell look unchanged and nothing would reach the screen.
void update_shadow(FarPtr dst, FarPtr src, std::uint16_t n) {
  if (driver_state.shadow_seg != 0) copy_words(far_ptr(driver_state.shadow_seg, dst.off), src, n);
}

// Bit 0 of the status port is set while the display is not fetching video memory. The first loop
// lets a period already under way pass, so the second catches the start of a fresh one. Returns
// with interrupts disabled; the caller must call pc_sti after its one access.
void wait_retrace() {
  while (pc_in8(0x3DA) & 0x01) {
  }
  pc_cli();
  while (!(pc_in8(0x3DA) & 0x01)) {
  }
}

void write_sync(FarPtr dst, FarPtr src, std::uint16_t n) {
  drv_hide_pointer();
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint16_t cell = pc_peek16(cell_at(src, i));
    if (driver_state.shadow_seg != 0) {
      if (same_as_shadow(dst.off, i, cell)) continue;
      // The shadow is updated cell by cell here, so this writer needs no update_shadow call at the
      // end.
      pc_poke16(shadow_cell(dst.off, i), cell);
    }
    wait_retrace();
    pc_poke16(cell_at(dst, i), cell);
    pc_sti();
  }
  drv_show_pointer();
}

// Used when there is no shadow to read from. Only the video read has to fall in the retrace
// period, so the store to the destination waits until interrupts are on again.
void read_sync(FarPtr dst, FarPtr src, std::uint16_t n) {
  drv_hide_pointer();
  for (std::uint32_t i = 0; i < n; ++i) {
    wait_retrace();
    const std::uint16_t cell = pc_peek16(cell_at(src, i));
    pc_sti();
    pc_poke16(cell_at(dst, i), cell);
  }
  drv_show_pointer();
}

// Runs of equal cells on one row, each one BIOS call; the BIOS cursor is set
// once per run.
void write_bios(FarPtr dst, FarPtr src, std::uint16_t n) {
  const DriverState& d = driver_state;
  // The fallback keeps the division below from dividing by zero when no column count is set.
  const std::uint32_t columns = d.columns > 0 ? d.columns : 80;
  std::uint32_t i = 0;
  while (i < n) {
    const std::uint16_t cell = pc_peek16(cell_at(src, i));
    if (same_as_shadow(dst.off, i, cell)) {
      ++i;
      continue;
    }
    // Turns the byte offset into a screen position: offset 170 with i = 0 is cell 85, which on 80
    // columns is row 1, column 5.
    const std::uint32_t index = dst.off / 2u + i;
    const std::uint32_t row = index / columns, col = index % columns;
    drv_bios(0x0200, reg_word(d.bios_page, 0), 0,
             reg_word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)));
    // A run ends at the row's edge, since the cursor was set for this row only. Five equal cells
    // from column 78 of 80 go out as a run of 2 and a run of 3. Cells inside a run are not checked
    // against the shadow; writing them again changes nothing.
    std::uint32_t run = 1;
    while (i + run < n && col + run < columns && pc_peek16(cell_at(src, i + run)) == cell) ++run;
    drv_bios(reg_word(0x09, reg_lo(cell)), reg_word(d.bios_page, reg_hi(cell)),
             static_cast<std::uint16_t>(run));
    // BIOS function 09h leaves the cursor where it was, so the next run sets its own position.
    i += run;
  }
  update_shadow(dst, src, n);
}

// BIOS function 08h reads at the cursor and returns the character in AL and the attribute in AH,
// which is already the layout of a cell. The cursor therefore has to be set for every cell.
void read_bios(FarPtr dst, FarPtr src, std::uint16_t n) {
  const DriverState& d = driver_state;
  const std::uint32_t columns = d.columns > 0 ? d.columns : 80;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t index = src.off / 2u + i;
    drv_bios(0x0200, reg_word(d.bios_page, 0), 0,
             reg_word(static_cast<std::uint8_t>(index / columns),
                      static_cast<std::uint8_t>(index % columns)));
    pc_poke16(cell_at(dst, i), drv_bios(0x0800, reg_word(d.bios_page, 0)).ax);
  }
}

// Glyphs lie one after another, one byte per scan line: with a cell height of 14, character 65
// starts at byte 910.
FarPtr glyph_of(FarPtr table, std::uint8_t ch) {
  return far_add(table, static_cast<std::uint16_t>(ch * driver_state.cell_height));
}

void write_hercules(FarPtr dst, FarPtr src, std::uint16_t n) {
  const DriverState& d = driver_state;
  const std::uint32_t columns = d.columns > 0 ? d.columns : 90;
  drv_hide_pointer();
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint16_t cell = pc_peek16(cell_at(src, i));
    if (same_as_shadow(dst.off, i, cell)) continue;
    const std::uint32_t index = dst.off / 2u + i;
    const std::uint32_t row = index / columns, col = index % columns;
    const std::uint32_t y = row * d.cell_height;
    // Scan lines are spread over four banks 0x2000 apart, with 90 bytes to a line. For row 1,
    // column 3 and a cell height of 14, y is 14, so the offset is 3 * 90 + 2 * 0x2000 + 3 = 16657.
    auto offset = static_cast<std::uint16_t>((y / 4) * 90 + (y % 4) * 0x2000 + col);
    const std::uint8_t attr = reg_hi(cell);
    // Monochrome attributes: low bits 001 mean underline, and all three background bits set mean
    // reverse video.
    const bool underline = (attr & 0x07) == 0x01;
    const std::uint8_t invert = (attr & 0x70) == 0x70 ? 0xFF : 0x00;
    const FarPtr glyph = glyph_of(d.font, reg_lo(cell));
    for (std::uint16_t line = 0; line < d.cell_height; ++line) {
      std::uint8_t bits = pc_peek8(far_add(glyph, line));
      // The underline replaces the last scan line before inversion, so in reverse video it shows
      // as a dark line.
      if (underline && line + 1 == d.cell_height) bits = 0xFF;
      pc_poke8(far_ptr(dst.seg, offset), bits ^ invert);
      offset = hercules_next_line(offset);
    }
  }
  drv_show_pointer();
  update_shadow(dst, src, n);
}

// One word write sets both ports: the low byte selects the register and the high byte is its
// value.
void set_graphics_register(std::uint8_t index, std::uint8_t value) {
  pc_out16(0x3CE, reg_word(value, index));
}

// Each character: the glyph's pixels in the foreground colour through the bit
// mask, then the rest in the background colour, in write mode 2.
void write_planes(FarPtr dst, FarPtr src, std::uint16_t n) {
  const DriverState& d = driver_state;
  const std::uint32_t columns = d.columns > 0 ? d.columns : 80;
  drv_hide_pointer();
  // Write mode 2 takes the pixel colour from the data byte, and function 0 replaces pixels instead
  // of combining them.
  set_graphics_register(5, 2);
  set_graphics_register(3, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint16_t cell = pc_peek16(cell_at(src, i));
    if (same_as_shadow(dst.off, i, cell)) continue;
    const std::uint32_t index = dst.off / 2u + i;
    const std::uint32_t row = index / columns, col = index % columns;
    auto offset = static_cast<std::uint16_t>(row * d.bytes_per_line * d.cell_height + col);
    std::uint8_t foreground = reg_hi(cell) & 0x0F;
    const std::uint8_t background = reg_hi(cell) >> 4;
    FarPtr table = d.font;
    // With a bold font loaded, the intensity bit selects the font and is removed from the colour.
    // Attribute 0x1F then draws colour 7 in bold glyphs on background 1.
    if (d.has_bold_font && (foreground & 0x08)) {
      foreground &= 0x07;
      table = d.bold_font;
    }
    const FarPtr glyph = glyph_of(table, reg_lo(cell));
    for (std::uint16_t line = 0; line < d.cell_height; ++line) {
      const std::uint8_t bits = pc_peek8(far_add(glyph, line));
      const FarPtr video = far_ptr(d.seg_graphics, offset);
      set_graphics_register(8, bits);
      // The read loads the latches, which supply the pixels that the bit mask excludes from the
      // write.
      pc_peek8(video);
      pc_poke8(video, foreground);
      set_graphics_register(8, static_cast<std::uint8_t>(~bits));
      // Read again so that the latches hold the foreground just drawn; otherwise the background
      // write would put the old pixels back over it.
      pc_peek8(video);
      pc_poke8(video, background);
      offset = static_cast<std::uint16_t>(offset + d.bytes_per_line);
    }
  }
  // Restores the full bit mask, write mode 0 and plain replacement, so that later video writes do
  // not inherit this routine's settings.
  set_graphics_register(8, 0xFF);
  set_graphics_register(5, 0);
  set_graphics_register(3, 0);
  drv_show_pointer();
  update_shadow(dst, src, n);
}

void read_shadow_or_blank(FarPtr dst, FarPtr src, std::uint16_t n) {
  if (driver_state.shadow_seg != 0) {
    copy_words(dst, far_ptr(driver_state.shadow_seg, src.off), n);
    return;
  }
  // A graphics screen cannot be read back.
  pc_fill16(dst, 0x0720, n);
}

}  // namespace

// Chooses the route by comparing segments with drv_screen_segment(): copies that do not touch the
// screen segment are plain memory copies, the rest depend on the mode. When both ends are on the
// screen, the write route is taken.
void drv_copy_cells(FarPtr dst, FarPtr src, std::uint16_t count) {
  const DriverState& d = driver_state;
  // Suspension drops every copy, including those between two memory buffers.
  if (d.suspend == OUTPUT_SUSPENDED || count == 0) return;
  const std::uint16_t screen = drv_screen_segment();
  const bool to_screen = screen != 0 && dst.seg == screen;
  const bool from_screen = screen != 0 && src.seg == screen;
  // MODE_DIRECT always comes this way because its screen segment is 0. The destination may thus be
  // visible video memory, hence the hidden pointer.
  if (!to_screen && !from_screen) {
    drv_hide_pointer();
    copy_words(dst, src, count);
    drv_show_pointer();
    return;
  }
  switch (d.mode) {
    case MODE_DIRECT_SYNC:
      if (to_screen) {
        write_sync(dst, src, count);
      } else if (d.shadow_seg != 0) {
        // Reading the shadow is an ordinary memory copy and needs no wait for the retrace.
        copy_words(dst, far_ptr(d.shadow_seg, src.off), count);
      } else {
        read_sync(dst, src, count);
      }
      return;
    case MODE_BIOS:
      if (to_screen) {
        write_bios(dst, src, count);
      } else if (d.shadow_seg != 0) {
        copy_words(dst, far_ptr(d.shadow_seg, src.off), count);
      } else {
        read_bios(dst, src, count);
      }
      return;
    case MODE_HERCULES:
      if (to_screen)
        write_hercules(dst, src, count);
      else
        read_shadow_or_blank(dst, src, count);
      return;
    // The planar graphics modes; MODE_DIRECT has already returned above.
    default:
      if (to_screen)
        write_planes(dst, src, count);
      else
        read_shadow_or_blank(dst, src, count);
      return;
  }
}
