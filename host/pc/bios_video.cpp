// BIOS video services (int 10h) over the emulated adapters.
#include "host/pc/machine.h"

namespace {

struct ModeInfo {
  std::uint8_t mode;
  bool text;
  std::uint8_t columns;
  std::uint8_t rows;
  std::uint8_t char_height;
  // Distance in bytes between two display pages; 0x1000 has room for the 80 * 25 * 2 = 4000 bytes
  // of a text page.
  std::uint16_t page_size;
};

constexpr ModeInfo MODES[] = {
    {0x00, true, 40, 25, 16, 0x0800},  {0x01, true, 40, 25, 16, 0x0800},
    {0x02, true, 80, 25, 16, 0x1000},  {0x03, true, 80, 25, 16, 0x1000},
    {0x07, true, 80, 25, 16, 0x1000},  {0x0D, false, 40, 25, 8, 0x2000},
    {0x0E, false, 80, 25, 8, 0x4000},  {0x10, false, 80, 25, 14, 0x8000},
    {0x11, false, 80, 30, 16, 0xA000}, {0x12, false, 80, 30, 16, 0xA000},
};

// Null for a mode not in the table: text_mode() then answers false, and bios_set_mode() drops the
// request.
const ModeInfo* find_mode(std::uint8_t mode) {
  for (const ModeInfo& info : MODES)
    if (info.mode == mode) return &info;
  return nullptr;
}

bool text_mode() {
  const ModeInfo* info = find_mode(machine().bios_mode);
  return info != nullptr && info->text;
}

// A linear address is segment * 16. The segment depends on bios_mode, so a mode change has to be
// stored before this is called.
std::uint32_t text_base() {
  return (machine().bios_mode == 7 ? SEG_MONO : SEG_COLOUR) * 16u;
}

// The word has the row in its high byte and the column in its low byte; `page & 7` keeps the index
// within the eight stored positions.
std::uint16_t cursor_of(std::uint8_t page) {
  return bda16(static_cast<std::uint16_t>(BDA_CURSOR_POS + 2 * (page & 7)));
}

// Linear address of the cell under the cursor of a page.
std::uint32_t cell_linear(std::uint8_t page, std::uint16_t pos) {
  const std::uint32_t columns = bda16(BDA_COLUMNS);
  const std::uint32_t index = reg_hi(pos) * columns + reg_lo(pos);
  // Two bytes a cell, wrapped within 32 KB from text_base(). Page 1, row 2, column 5 with 80
  // columns and a page size of 0x1000: cell 165, so offset 4096 + 330 = 4426.
  return text_base() +
         ((page & 7) * static_cast<std::uint32_t>(bda16(BDA_PAGE_SIZE)) + 2 * index) % 0x8000u;
}

// Copies the BIOS data area's view of the active page into the CRTC registers, so it has to follow
// a change of cursor position, shape or active page that should show. The CRTC counts in cells,
// not bytes, hence the division by 2: page offset 0x1000 gives start 0x0800, and row 1, column 3
// of 80 then gives cursor location 0x0853.
void load_crtc_cursor() {
  CrtcState& c = active_crtc();
  const std::uint8_t page = bda8(BDA_ACTIVE_PAGE);
  const std::uint16_t pos = cursor_of(page);
  const std::uint16_t start = static_cast<std::uint16_t>(bda16(BDA_PAGE_OFFSET) / 2);
  const std::uint16_t loc =
      static_cast<std::uint16_t>(start + reg_hi(pos) * bda16(BDA_COLUMNS) + reg_lo(pos));
  c.regs[0x0C] = reg_hi(start);
  c.regs[0x0D] = reg_lo(start);
  c.regs[0x0E] = reg_hi(loc);
  c.regs[0x0F] = reg_lo(loc);
  const std::uint16_t shape = bda16(BDA_CURSOR_SHAPE);
  c.regs[0x0A] = reg_hi(shape);
  c.regs[0x0B] = reg_lo(shape);
  notify_screen_changed();
}

// Repeats one cell `count` times from the page's cursor, which stays where it is. The run goes on
// past the end of a row, and a count of 0 writes nothing. Without `with_attr` the attributes in
// memory are kept.
void write_cells(std::uint8_t page, std::uint16_t cell, std::uint16_t count, bool with_attr) {
  if (!text_mode()) return;
  Machine& m = machine();
  const std::uint16_t pos = cursor_of(page);
  std::uint32_t a = cell_linear(page, pos);
  const std::uint32_t base = text_base();
  for (std::uint16_t i = 0; i < count; ++i) {
    raw_poke8(a, reg_lo(cell));
    if (with_attr) raw_poke8(a + 1, reg_hi(cell));
    m.counts.video_writes += with_attr ? 2 : 1;
    // Wraps the offset, not the address: after offset 0x7FFE comes 0.
    a = base + ((a - base + 2) % 0x8000u);
  }
  notify_screen_changed();
}

// Copies in rising order, so a cell is read before it is overwritten. With 80 by 25, cells 80 to
// 1999 move to 0 to 1919, and 1920 to 1999 become spaces with attribute 7. Reporting the screen
// change is left to the caller.
void scroll_up_page(std::uint8_t page) {
  const std::uint32_t columns = bda16(BDA_COLUMNS);
  const std::uint32_t rows = bda8(BDA_ROWS_MINUS_1) + 1u;
  const std::uint32_t start =
      text_base() + (page & 7) * static_cast<std::uint32_t>(bda16(BDA_PAGE_SIZE));
  for (std::uint32_t i = 0; i + columns < rows * columns; ++i)
    raw_poke16(start + 2 * i, raw16(start + 2 * (i + columns)));
  for (std::uint32_t i = (rows - 1) * columns; i < rows * columns; ++i)
    raw_poke16(start + 2 * i, 0x0720);
}

// Works on a copy of the cursor: the character moves it, the page scrolls if it left the last row,
// and then it is stored back. Does nothing outside text modes.
void teletype(std::uint8_t page, std::uint8_t ch) {
  if (!text_mode()) return;
  std::uint16_t pos = cursor_of(page);
  int col = reg_lo(pos), row = reg_hi(pos);
  const int columns = bda16(BDA_COLUMNS);
  const int rows = bda8(BDA_ROWS_MINUS_1) + 1;
  switch (ch) {
    case 0x07:
      break;
    case 0x08:
      // Backspace moves the cursor without erasing, and at column 0 it does not go back to the row
      // above.
      if (col > 0) --col;
      break;
    case 0x0A:
      ++row;
      break;
    case 0x0D:
      col = 0;
      break;
    default:
      // Only the character byte is written, so the cell keeps the attribute it had.
      raw_poke8(cell_linear(page, pos), ch);
      ++machine().counts.video_writes;
      if (++col >= columns) {
        col = 0;
        ++row;
      }
      break;
  }
  // Reached by a line feed or by wrapping at the right edge: with 25 rows, row 25 scrolls the page
  // and puts the cursor back on row 24.
  if (row >= rows) {
    scroll_up_page(page);
    row = rows - 1;
  }
  set_bda16(static_cast<std::uint16_t>(BDA_CURSOR_POS + 2 * (page & 7)),
            reg_word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)));
  if (page == bda8(BDA_ACTIVE_PAGE)) load_crtc_cursor();
  notify_screen_changed();
}

// The bytes a video state block holds.
struct SavedState {
  // All fields are bytes, so there is no padding: 1 + 1 + 9 + 5 + 16 = 32 bytes, within the 64
  // that the size query reports.
  std::uint8_t mode;
  std::uint8_t blink;
  std::uint8_t gc[9];
  std::uint8_t seq[5];
  std::uint8_t crtc[16];
};

// AL picks the size query (0), saving (1) or restoring (2) at ES:BX. AL = 0x1C marks the call as
// answered; other subfunctions leave the registers alone.
void video_state(RegisterBlock& r) {
  Machine& m = machine();
  const FarPtr buffer = far_ptr(r.es, r.bx);
  switch (reg_lo(r.ax)) {
    case 0x00:
      set_lo(r.ax, 0x1C);
      r.bx = 1;  // one block of 64 bytes
      break;
    case 0x01: {
      SavedState s{};
      s.mode = m.bios_mode;
      s.blink = m.blink ? 1 : 0;
      for (int i = 0; i < 9; ++i) s.gc[i] = m.vga.gc[i];
      for (int i = 0; i < 5; ++i) s.seq[i] = m.vga.seq[i];
      for (int i = 0; i < 16; ++i) s.crtc[i] = active_crtc().regs[i];
      pc_write_block(buffer, &s, sizeof s);
      set_lo(r.ax, 0x1C);
      break;
    }
    case 0x02: {
      SavedState s{};
      // A buffer that cannot be read ends the call here, before a register is touched and with AL
      // still 2.
      if (!pc_read_block(buffer, &s, sizeof s)) break;
      m.blink = s.blink != 0;
      for (int i = 0; i < 9; ++i) m.vga.gc[i] = s.gc[i];
      for (int i = 0; i < 5; ++i) m.vga.seq[i] = s.seq[i];
      for (int i = 0; i < 16; ++i) active_crtc().regs[i] = s.crtc[i];
      set_lo(r.ax, 0x1C);
      notify_screen_changed();
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Bit 7 of the request asks to keep video memory: 0x83 is mode 3 without clearing. An unknown mode
// returns before anything is changed.
void bios_set_mode(std::uint8_t request) {
  Machine& m = machine();
  const std::uint8_t mode = request & 0x7F;
  const ModeInfo* info = find_mode(mode);
  if (info == nullptr) return;
  // Has to precede the clearing below, where text_base() picks the segment from it.
  m.bios_mode = mode;
  m.herc.active = false;
  m.blink = true;
  set_bda8(BDA_VIDEO_MODE, mode);
  set_bda16(BDA_COLUMNS, info->columns);
  set_bda16(BDA_PAGE_SIZE, info->page_size);
  set_bda16(BDA_PAGE_OFFSET, 0);
  for (int p = 0; p < 8; ++p) set_bda16(static_cast<std::uint16_t>(BDA_CURSOR_POS + 2 * p), 0);
  set_bda16(BDA_CURSOR_SHAPE, mode == 7 ? 0x0B0C : 0x0607);
  set_bda8(BDA_ACTIVE_PAGE, 0);
  set_bda16(BDA_CRTC_BASE, mode == 7 ? 0x3B4 : 0x3D4);
  set_bda8(BDA_MODE_SELECT, static_cast<std::uint8_t>(info->text ? 0x29 : 0x2A));
  set_bda8(BDA_ROWS_MINUS_1, static_cast<std::uint8_t>(info->rows - 1));
  set_bda16(BDA_CHAR_HEIGHT, info->char_height);
  vga_reset_registers();
  if (!(request & 0x80)) {
    if (info->text) {
      // Clears the whole 32 KB window, so the hidden pages are blank as well.
      const std::uint32_t base = text_base();
      for (std::uint32_t i = 0; i < 0x8000; i += 2) raw_poke16(base + i, 0x0720);
    } else {
      for (auto& plane : m.vga.planes) plane.fill(0);
    }
  }
  // Comes last because it reads the columns, page, position and shape stored above.
  load_crtc_cursor();
}

// Arguments and results share `r`; a function number not listed leaves it unchanged.
void bios_video(RegisterBlock& r) {
  Machine& m = machine();
  const std::uint8_t ah = reg_hi(r.ax);
  const std::uint8_t page = reg_hi(r.bx);
  switch (ah) {
    case 0x00:
      bios_set_mode(reg_lo(r.ax));
      break;
    case 0x01:
      set_bda16(BDA_CURSOR_SHAPE, r.cx);
      load_crtc_cursor();
      break;
    case 0x02:
      set_bda16(static_cast<std::uint16_t>(BDA_CURSOR_POS + 2 * (page & 7)), r.dx);
      // The position of a hidden page is just stored; function 5 passes it to the CRTC when that
      // page is shown.
      if ((page & 7) == bda8(BDA_ACTIVE_PAGE)) load_crtc_cursor();
      break;
    case 0x03:
      r.dx = cursor_of(page);
      r.cx = bda16(BDA_CURSOR_SHAPE);
      break;
    case 0x05:
      if (text_mode() && reg_lo(r.ax) < 8) {
        set_bda8(BDA_ACTIVE_PAGE, reg_lo(r.ax));
        set_bda16(BDA_PAGE_OFFSET, static_cast<std::uint16_t>(reg_lo(r.ax) * bda16(BDA_PAGE_SIZE)));
        load_crtc_cursor();
      }
      break;
    case 0x08:
      if (text_mode()) {
        // Cells lie in memory with the character first, so it lands in AL and the attribute in AH.
        r.ax = raw16(cell_linear(page, cursor_of(page)));
        m.counts.video_reads += 2;
      } else {
        r.ax = 0;
      }
      break;
    case 0x09:
      write_cells(page, reg_word(reg_lo(r.bx), reg_lo(r.ax)), r.cx, true);
      break;
    case 0x0A:
      write_cells(page, reg_lo(r.ax), r.cx, false);
      break;
    case 0x0E:
      // Writes to the active page, whatever page BH names.
      teletype(bda8(BDA_ACTIVE_PAGE), reg_lo(r.ax));
      break;
    case 0x0F:
      r.ax = reg_word(static_cast<std::uint8_t>(bda16(BDA_COLUMNS)), bda8(BDA_VIDEO_MODE));
      set_hi(r.bx, bda8(BDA_ACTIVE_PAGE));
      break;
    case 0x10:
      if (reg_lo(r.ax) == 0x03) {
        m.blink = (reg_lo(r.bx) & 1) != 0;
        const std::uint8_t select = bda8(BDA_MODE_SELECT);
        // Bit 5 of the stored mode byte mirrors the blink setting.
        set_bda8(BDA_MODE_SELECT,
                 static_cast<std::uint8_t>(m.blink ? (select | 0x20) : (select & ~0x20)));
        notify_screen_changed();
      }
      break;
    case 0x11:
      if (reg_lo(r.ax) == 0x30) {  // font information: no ROM fonts are offered
        r.es = 0;
        r.bp = 0;
        r.cx = bda16(BDA_CHAR_HEIGHT);
        set_lo(r.dx, bda8(BDA_ROWS_MINUS_1));
      }
      break;
    case 0x12:
      if (reg_lo(r.bx) == 0x10) {
        r.bx = reg_word(m.config.adapter == PcAdapter::vga_mono ? 1 : 0, 3);
        r.cx = 0x0009;
      }
      break;
    case 0x1A:
      if (reg_lo(r.ax) <= 1) {
        // AL = 1, the request to set the display code, is answered like a read but changes
        // nothing.
        if (reg_lo(r.ax) == 0) r.bx = m.config.adapter == PcAdapter::vga_mono ? 0x0007 : 0x0008;
        set_lo(r.ax, 0x1A);
      }
      break;
    case 0x1C:
      video_state(r);
      break;
    default:
      break;
  }
}
