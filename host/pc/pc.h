// The emulated PC: the memory, ports, BIOS video services, DOS console and
// clock functions, timer tick and mouse driver that the window library was
// written against. The library touches them exactly where a DOS program
// touches the hardware: segment:offset memory access, port access and
// interrupt calls with a register block. A front end (the terminal presenter,
// or the headless one for tests) feeds the keyboard and the mouse and shows
// the screen.
//
// There is one machine per process; every function here works on it. Nothing
// here is thread-safe: the program is single-threaded, and so is the machine
// (timer ticks run inside service calls, never asynchronously).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Far pointers and the address space.

// A segment:offset address. Linear address = seg * 16 + off.
struct FarPtr {
  std::uint16_t off = 0;
  std::uint16_t seg = 0;
};

constexpr FarPtr far_ptr(std::uint16_t seg, std::uint16_t off) {
  return FarPtr{off, seg};
}
constexpr std::uint32_t far_linear(FarPtr p) {
  return static_cast<std::uint32_t>(p.seg) * 16u + p.off;
}
constexpr bool far_is_null(FarPtr p) {
  return p.seg == 0 && p.off == 0;
}
constexpr bool far_same_segment(FarPtr a, FarPtr b) {
  return a.seg == b.seg;
}
constexpr bool far_equal(FarPtr a, FarPtr b) {
  return a.seg == b.seg && a.off == b.off;
}
// The pointer moved on by n bytes within its segment (the offset wraps at 64K).
constexpr FarPtr far_add(FarPtr p, std::uint16_t n) {
  return FarPtr{static_cast<std::uint16_t>(p.off + n), p.seg};
}

// Every segment:offset pair lies inside: FFFF:FFFF is 10FFEFh.
constexpr std::uint32_t PC_MEMORY_SIZE = 0x110000;

// Segments of the areas the library knows.
constexpr std::uint16_t SEG_BIOS_DATA = 0x0040;
constexpr std::uint16_t SEG_GRAPHICS = 0xA000;  // EGA/VGA planes, through the graphics controller
constexpr std::uint16_t SEG_MONO = 0xB000;      // mono text, Hercules page 0
constexpr std::uint16_t SEG_COLOUR = 0xB800;    // colour text, Hercules page 1

// BIOS data area offsets (segment 0040h) that the library and the BIOS use.
constexpr std::uint16_t BDA_VIDEO_MODE = 0x49;      // 8 bits: current video mode
constexpr std::uint16_t BDA_COLUMNS = 0x4A;         // 16 bits: text columns
constexpr std::uint16_t BDA_PAGE_SIZE = 0x4C;       // 16 bits: bytes per page
constexpr std::uint16_t BDA_PAGE_OFFSET = 0x4E;     // 16 bits: offset of the active page
constexpr std::uint16_t BDA_CURSOR_POS = 0x50;      // 8 words: column (low) and row (high) per page
constexpr std::uint16_t BDA_CURSOR_SHAPE = 0x60;    // 16 bits: end line (low), start line (high)
constexpr std::uint16_t BDA_ACTIVE_PAGE = 0x62;     // 8 bits
constexpr std::uint16_t BDA_CRTC_BASE = 0x63;       // 16 bits: 3D4h or 3B4h
constexpr std::uint16_t BDA_MODE_SELECT = 0x65;     // 8 bits: bit 5 = blink
constexpr std::uint16_t BDA_TIMER_TICKS = 0x6C;     // 32 bits: ticks since midnight
constexpr std::uint16_t BDA_TIMER_ROLLOVER = 0x70;  // 8 bits
constexpr std::uint16_t BDA_ROWS_MINUS_1 = 0x84;    // 8 bits: text rows - 1
constexpr std::uint16_t BDA_CHAR_HEIGHT = 0x85;     // 16 bits: scan lines per character

// ---------------------------------------------------------------------------
// Memory access. Reads and writes of A000h:0000h-FFFFh go through the EGA/VGA
// graphics controller and sequencer (planes, latches, write modes). Every
// other address is plain memory; B000h and B800h hold the text screens and the
// Hercules pages. Writes to video memory are counted and reported to the front
// end (PcFrontEnd::screen_changed).
std::uint8_t pc_peek8(FarPtr p);
std::uint16_t pc_peek16(FarPtr p);  // little-endian, bytes at linear a and a+1
void pc_poke8(FarPtr p, std::uint8_t value);
void pc_poke16(FarPtr p, std::uint16_t value);

// Block operations on linear ranges [far_linear(p), far_linear(p) + n). Each
// returns false, and does nothing, when the range leaves the address space.
// pc_copy copies as memmove does (overlap safe), byte by byte through the
// adapters where a side is video memory.
bool pc_read_block(FarPtr src, void* dst, std::size_t n);
bool pc_write_block(FarPtr dst, const void* src, std::size_t n);
bool pc_copy(FarPtr dst, FarPtr src, std::size_t n);
bool pc_fill(FarPtr dst, std::uint8_t value, std::size_t n);
bool pc_fill16(FarPtr dst, std::uint16_t value, std::size_t count);  // count words

// Direct access to plain memory for fast buffer work (cell buffers on the far
// heap). nullptr when the range leaves the address space or touches video
// memory (A0000h-BFFFFh): video memory is reached only through the functions
// above.
std::uint8_t* pc_plain_ptr(FarPtr p, std::size_t n);

// ---------------------------------------------------------------------------
// Heaps. Both model DOS memory with budgets, unlimited by default, which tests
// lower to make allocation fail.

// Far heap: paragraph-aligned blocks (offset 0) from free conventional memory
// (0800h-9FFFh) and upper memory that is not video memory (C800h-EFFFh). Size
// 0 gives a block of one paragraph. Returns a null FarPtr when the block does
// not fit the budget or the free memory. The budget is charged with the
// rounded-up size in bytes (a multiple of 16).
FarPtr pc_far_alloc(std::uint16_t size);
// Releases a block given out by pc_far_alloc; returns false (and does nothing)
// for any other pointer, a block freed already included.
bool pc_far_free(FarPtr block);
void pc_set_far_budget(std::size_t bytes);  // SIZE_MAX: no limit
std::size_t pc_far_in_use();                // bytes charged now
std::size_t pc_far_blocks();                // blocks allocated now

// Near heap: accounting only. The library allocates its records with ordinary
// C++ and charges the near budget with their size: pc_near_alloc returns
// false (charging nothing) when the budget would be exceeded, and the caller
// then fails with its "near memory exhausted" code; pc_near_free gives the
// bytes back.
bool pc_near_alloc(std::size_t bytes);
void pc_near_free(std::size_t bytes);
void pc_set_near_budget(std::size_t bytes);  // SIZE_MAX: no limit
std::size_t pc_near_in_use();

// ---------------------------------------------------------------------------
// Ports.
//   3DAh (in)       CGA/VGA status: bit 0 (display disabled / retrace) changes
//                   on every read; bit 3 (vertical retrace) every 8th read.
//   3BAh (in)       mono/Hercules status: bit 0 as 3DAh, bit 7 vertical sync.
//   3B4h/3B5h       mono and Hercules CRTC index/data (out 16 bits to 3B4h:
//                   index in the low byte, value in the high byte).
//   3D4h/3D5h       colour CRTC index/data, likewise. Registers 0Ah/0Bh (cursor
//                   start/end) and 0Eh/0Fh (cursor location) are what the
//                   display shows.
//   3B8h (out)      Hercules mode control: bit 1 graphics, bit 3 video on,
//                   bit 5 blink, bit 7 page 1 (B800h). Once graphics are
//                   allowed (3BFh bit 0) the Hercules card is the display
//                   shown, in graphics or in mono text at B000h, until a BIOS
//                   mode switch.
//   3BFh (out)      Hercules configuration: bit 0 allow graphics, bit 1 allow
//                   page 1.
//   3C4h/3C5h       sequencer index/data; register 2 is the map mask.
//   3CEh/3CFh       graphics controller index/data: 0 set/reset, 1 enable
//                   set/reset, 2 colour compare, 3 rotate and function select
//                   (bits 3-4: 0 replace, 1 AND, 2 OR, 3 XOR), 4 read map
//                   select, 5 mode (bits 0-1 write mode 0-3, bit 3 read mode),
//                   6 miscellaneous, 7 colour don't care, 8 bit mask.
// Other ports read as FFh and ignore writes.
std::uint8_t pc_in8(std::uint16_t port);
std::uint16_t pc_in16(std::uint16_t port);  // low byte from port, high byte from port + 1
void pc_out8(std::uint16_t port, std::uint8_t value);
void pc_out16(std::uint16_t port, std::uint16_t value);  // low byte to port, high to port + 1

// Interrupt flag (CLI/STI). Timer ticks that fall due while interrupts are
// disabled run when they are enabled again.
void pc_cli();
void pc_sti();

// ---------------------------------------------------------------------------
// Interrupts.

// The ten 16-bit words of a register block, in this order.
struct RegisterBlock {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;
};
constexpr std::uint16_t FLAG_CARRY = 0x0001;
constexpr std::uint16_t FLAG_ZERO = 0x0040;
constexpr std::uint16_t FLAG_INTERRUPT = 0x0200;

constexpr std::uint8_t reg_lo(std::uint16_t w) {
  return static_cast<std::uint8_t>(w & 0xFF);
}
constexpr std::uint8_t reg_hi(std::uint16_t w) {
  return static_cast<std::uint8_t>(w >> 8);
}
constexpr std::uint16_t reg_word(std::uint8_t hi, std::uint8_t lo) {
  return static_cast<std::uint16_t>((hi << 8) | lo);
}
inline void set_lo(std::uint16_t& w, std::uint8_t v) {
  w = static_cast<std::uint16_t>((w & 0xFF00) | v);
}
inline void set_hi(std::uint16_t& w, std::uint8_t v) {
  w = static_cast<std::uint16_t>((w & 0x00FF) | (v << 8));
}

// Issues interrupt `number`: calls the routine that the interrupt vector names
// (0000:number*4), with the registers in and out through r. At reset the
// vectors of 10h (BIOS video), 21h (DOS), 33h (mouse driver, when present) and
// 1Ch (an empty user timer routine) name the machine's own routines; every
// other vector names an empty routine (an IRET). DOS functions 25h/35h set and
// get vectors, so a program can hook any of them. Timer ticks that are due run
// first.
//
// BIOS video, int 10h (AH):
//   00h set mode AL (bit 7: keep the screen): 00h-03h text 40/80x25 colour at
//       B800h, 07h text 80x25 mono at B000h, 0Dh 320x200, 0Eh 640x200, 10h
//       640x350, 11h 640x480 2 colours, 12h 640x480 16 colours (planes at
//       A000h); any other mode is ignored. Makes the EGA/VGA the active
//       display again after the Hercules ports made the Hercules card the
//       one shown (see the ports).
//   01h cursor shape CH start (bit 5 hides it), CL end.
//   02h cursor position BH page, DH row, DL column.   03h read it back, with
//       the shape in CH/CL.
//   08h read character (AL) and attribute (AH) at the cursor of page BH.
//   09h write AL with attribute BL, CX times, at the cursor of page BH (the
//       cursor does not move; text modes only).   0Ah as 09h, character only.
//   0Eh teletype output AL (text modes).
//   0Fh get mode: AL mode, AH columns, BH active page.
//   10h AL=03h blink control: BL 0 gives 16 background colours, 1 blinking.
//   12h BL=10h EGA information: BH 0 colour/1 mono, BL 3 (256 KB), CX 9.
//   1Ah AL=00h display combination: AL 1Ah, BL active display, BH alternate.
//   1Ch video state: AL=00h size (AL 1Ch, BX blocks of 64 bytes), 01h save to
//       ES:BX, 02h restore from ES:BX.
// DOS, int 21h (AH):
//   06h DL=FFh console input without waiting: ZF clear and AL the byte when a
//       key is there (an extended key gives 0, then its scan code on the next
//       call), else ZF set and AL 0. DL other: output ignored.
//   07h, 08h console input, waiting.   0Bh input status: AL FFh or 00h.
//   0Ch flush the type-ahead, then run function AL (01h, 06h, 07h, 08h).
//   25h set vector AL to DS:DX.   35h get vector AL into ES:BX.
//   2Ah date: CX year, DH month, DL day, AL weekday.
//   2Ch time: CH hours, CL minutes, DH seconds, DL hundredths. A program
//       that reads it again and again with no other call between is waiting
//       for time: from the second read in a row on, each lets about 1 ms pass
//       (PcFrontEnd::wait_time), so delay loops never spin and end under
//       virtual time too.
// Mouse driver, int 33h (AX): 00h reset (AX FFFFh, BX buttons; pointer
//   hidden, count -1, centred, limits the whole screen), 01h show, 02h hide,
//   03h position (CX, DX) and buttons (BX), 04h set position CX, DX, 05h/06h
//   press/release information of button BX (AX buttons, BX count since the last
//   call, CX/DX position of the last one), 07h/08h horizontal/vertical limits
//   CX..DX, 0Bh motion counters (CX, DX mickeys since the last call), 15h state
//   size (BX), 16h/17h save/restore state at ES:DX, 21h software reset (AX
//   FFFFh, BX buttons). Without a mouse the vector names an empty routine, so
//   AX comes back unchanged.
void pc_int(std::uint8_t number, RegisterBlock& r);
// pc_int with AX, BX, CX and DX given (every other register 0); the registers
// as the interrupt left them.
RegisterBlock pc_int_call(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0,
                          std::uint16_t cx = 0, std::uint16_t dx = 0);

// Interrupt routines written in C++. pc_register_routine gives a far pointer
// (in the ROM area, F000h) that names the routine; it can be stored in a
// vector with DOS function 25h. Registering the same routine twice gives the
// same pointer. pc_call_far calls the routine a pointer names (a chained
// handler calling the previous one); a pointer that names no routine does
// nothing, as an IRET.
using PcRoutine = void (*)(RegisterBlock& r);
FarPtr pc_register_routine(PcRoutine routine);
void pc_call_far(FarPtr routine, RegisterBlock& r);
FarPtr pc_get_vector(std::uint8_t number);
void pc_set_vector(std::uint8_t number, FarPtr routine);

// ---------------------------------------------------------------------------
// Time. The timer ticks 18.2 times a second: each tick adds 1 to the BIOS
// tick count (0040:006Ch) and issues int 1Ch. With host time (real use) ticks
// and the time of day follow the host clock and run inside service calls;
// with virtual time (tests) time stands still until pc_advance_time or
// pc_tick moves it.
void pc_tick();                          // one tick now; the clock does not move
void pc_advance_time(std::uint32_t ms);  // virtual time: runs the ticks that fall due
std::uint32_t pc_time_of_day_ms();       // milliseconds since midnight (local time)

// ---------------------------------------------------------------------------
// Machine configuration and reset.

enum class PcAdapter : std::uint8_t {
  vga_colour,  // VGA, colour monitor; starts in mode 3; Hercules ports also answer
  vga_mono,    // VGA, mono monitor; starts in mode 7
};

struct PcConfig {
  PcAdapter adapter = PcAdapter::vga_colour;
  std::uint8_t rows = 25;  // text rows of the starting mode (0040:0084h = rows - 1)
  bool mouse_present = true;
  std::uint8_t mouse_buttons = 2;
  bool virtual_time = true;  // false: ticks and time of day follow the host clock
  std::uint32_t start_time_ms = 12u * 3600u * 1000u;  // virtual time of day at reset
  std::size_t far_budget = SIZE_MAX;
  std::size_t near_budget = SIZE_MAX;
};

// Puts the whole machine in its power-on state: memory cleared, vectors and
// BIOS data set, the starting text mode with a blank screen (0720h cells),
// heaps empty, queues and counters cleared. The front end stays attached.
// The machine starts (before main) as pc_reset with a default PcConfig but
// host time (virtual_time false), which is what the program runs on; tests
// call pc_reset() and so get virtual time.
void pc_reset(const PcConfig& config = PcConfig{});
const PcConfig& pc_config();

// ---------------------------------------------------------------------------
// Service call counts, for tests.
struct PcCallCounts {
  std::uint32_t bios[256] = {};    // int 10h by AH
  std::uint32_t dos[256] = {};     // int 21h by AH
  std::uint32_t mouse[256] = {};   // int 33h by AL (AH = 0)
  std::uint32_t ints[256] = {};    // every pc_int by number
  std::uint64_t video_writes = 0;  // bytes written to video memory (A000h-BFFFFh)
  std::uint64_t video_reads = 0;   // bytes read from video memory
  std::uint64_t port_writes = 0;
  std::uint64_t port_reads = 0;
  std::uint32_t waits = 0;  // times the machine asked the front end to wait
};
const PcCallCounts& pc_counts();
void pc_clear_counts();

// ---------------------------------------------------------------------------
// Front ends.

// What the machine asks of its front end. The machine calls it only from
// inside service calls made by the program.
class PcFrontEnd {
 public:
  virtual ~PcFrontEnd() = default;
  // The program polled for input (DOS 06h/07h/08h/0Bh, mouse 03h/05h/06h) and
  // found nothing new. Wait up to max_ms for input and feed what arrives with
  // pc_push_key / pc_mouse_*; bring the screen up to date as needed. Never
  // spin; returning early when input arrives is right.
  virtual void wait_input(unsigned max_ms) = 0;
  // Video memory or the display state (mode, cursor, blink, Hercules ports)
  // changed. Called often, for every write; keep it cheap (set a flag).
  virtual void screen_changed() {}
  // The program is waiting for time to pass: it read the time of day (DOS
  // 2Ch) again with no other service call in between (a delay loop, such as
  // an animation step). Let about ms milliseconds pass without spinning. The
  // default is pc_default_wait_time; a presenter may also show the screen.
  virtual void wait_time(unsigned ms);
  // The program is about to write a last message on the console and end:
  // give the console back in its normal state, so that the message is seen.
  virtual void release_console() {}
  // The program wrote the bell (character 7) to the console (DOS 02h or 06h).
  virtual void bell() {}
};
// Virtual time: moves it on by ms. Host time: sleeps for ms.
void pc_default_wait_time(unsigned ms);
// Attaches the front end (nullptr detaches: waiting then returns at once).
void pc_set_front_end(PcFrontEnd* front_end);
PcFrontEnd* pc_front_end();
// How long one empty poll asks the front end to wait.
constexpr unsigned PC_POLL_WAIT_MS = 5;

// Input from the front end.
// A PC key code: a character (01h-FFh) in the low byte, or an extended key's
// scan code * 256 (F1 3B00h, Up 4800h). Returns false when the type-ahead
// buffer (64 keys) is full or the code is 0.
bool pc_push_key(std::uint16_t code);
// The keys a front end gives for one notch of the mouse wheel, after moving
// the pointer to where the wheel turned. No PC keyboard sends them; the window
// library turns them into scrolling of the window under the pointer.
constexpr std::uint16_t PC_KEY_WHEEL_UP = 0xB100;
constexpr std::uint16_t PC_KEY_WHEEL_DOWN = 0xB200;
// The key a front end gives for a character typed that code page 437 cannot
// hold (a CJK character, say). No PC keyboard sends it; an input field rings
// the bell on it, so that the character is not lost without a sign.
constexpr std::uint16_t PC_KEY_NO_GLYPH = 0xB300;
// Keys in the type-ahead buffer, the second byte of an extended key counted.
std::size_t pc_keys_pending();
// Input the program has not taken yet: keys (or the second byte of an
// extended key), or mouse presses and releases not yet asked for.
bool pc_input_pending();
// Mouse presses and releases the program has not asked for yet.
bool pc_mouse_events_pending();
// How many pieces of input the program has taken since reset (bytes of
// console input, and press or release counts read from the mouse driver): a
// front end tells by it whether the program is taking the input it was given.
std::uint64_t pc_inputs_taken();

// The mouse, in mouse units (the range is PcDisplay::mouse_width/height).
// Positions are clamped to the limits the program set. A button change counts
// a press or a release at the pointer's position. Buttons: 0 left, 1 right,
// 2 middle; masks: bit 0 left, bit 1 right, bit 2 middle.
void pc_mouse_move(int x, int y);
void pc_mouse_button(int button, bool down);
void pc_mouse_set_buttons(std::uint16_t mask);  // presses and releases by difference
struct PcMouseState {
  bool present = false;
  int x = 0, y = 0;
  std::uint16_t buttons = 0;
  int visibility = -1;  // the driver's show/hide count; 0 = pointer shown
  int x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};
PcMouseState pc_mouse_state();

// The screen as the active display shows it.
enum class PcDisplayKind : std::uint8_t {
  text,      // cells (character, attribute) at text_seg
  planes,    // EGA/VGA graphics: pixels from the four planes
  hercules,  // Hercules graphics 720x348: pixels from the page at text_seg
};
struct PcDisplay {
  PcDisplayKind kind = PcDisplayKind::text;
  std::uint8_t bios_mode = 3;  // the mode the BIOS set (not the 0040:0049h byte)
  bool video_on = true;        // false: the screen is dark
  bool mono = false;           // mono text (attributes as underline/bold/reverse) or 2 colours
  bool blink = true;           // attribute bit 7 blinks (true) or brightens the background
  std::uint16_t text_seg = SEG_COLOUR;      // text cells, or the Hercules page
  std::uint16_t text_offset = 0;            // offset of the shown page within text_seg
  std::uint16_t columns = 80, rows = 25;    // text modes
  std::uint16_t width = 640, height = 200;  // pixels in graphics modes (text: 640x200)
  std::uint16_t cursor_col = 0, cursor_row = 0;
  std::uint8_t cursor_start = 6, cursor_end = 7;
  bool cursor_visible = true;  // text modes: start line without bit 5 and on the screen
  int mouse_width = 640, mouse_height = 200;  // the whole screen in mouse units
};
PcDisplay pc_display();
// A text cell of the shown page: character in the low byte, attribute high.
std::uint16_t pc_text_cell(int col, int row);
// A pixel of a graphics screen: colour 0-15 (mode 11h: 0 or 15; Hercules: 0 or
// 15). 0 outside the screen or in text modes.
std::uint8_t pc_pixel(int x, int y);
// The mouse pointer is not drawn into video memory: a front end shows it (at
// the pointer's cell) when pc_mouse_state().visibility is 0.

// ---------------------------------------------------------------------------
// The headless front end, for tests: scripted input fed one action per empty
// poll, the screen read back as text and attributes or pixels, and the call
// counts of the machine.
class HeadlessFrontEnd : public PcFrontEnd {
 public:
  HeadlessFrontEnd();            // attaches itself
  ~HeadlessFrontEnd() override;  // detaches itself

  // Script. Actions run in order, one each time the program polls and finds
  // nothing while no earlier input is still waiting to be taken
  // (pc_input_pending), so each action sees the program's answer to the one
  // before. Each wait also moves virtual time on by the wait asked for.
  HeadlessFrontEnd& key(std::uint16_t code);
  HeadlessFrontEnd& keys(const std::string& text);  // all characters at once (type-ahead)
  HeadlessFrontEnd& mouse_move(int x, int y);
  HeadlessFrontEnd& mouse_move_to_cell(int col,
                                       int row);  // centre of a text cell, 8 units per cell
  HeadlessFrontEnd& mouse_press(int button);
  HeadlessFrontEnd& mouse_release(int button);
  HeadlessFrontEnd& mouse_click(int button);             // a press and a release in one action
  HeadlessFrontEnd& idle(unsigned polls);                // that many empty polls with no action
  HeadlessFrontEnd& call(std::function<void()> action);  // test code at this point
  std::size_t actions_left() const;

  // When the script is empty and the program has polled this many times more
  // without input, wait_input throws HeadlessIdle (a test never hangs).
  void set_idle_limit(unsigned polls) { idle_limit_ = polls; }
  struct HeadlessIdle {};

  // The screen.
  std::string row_text(int row) const;  // characters of a text row
  std::uint8_t attr_at(int col, int row) const;
  // Every text row, each ended by '\n' (for failure messages and searches).
  std::string screen_text() const;
  // True when some row holds the text.
  bool shows(const std::string& text) const;
  std::uint16_t cell_at(int col, int row) const;
  std::uint8_t pixel_at(int x, int y) const { return pc_pixel(x, y); }
  std::uint32_t screen_changes() const { return screen_changes_; }

  // Counts.
  std::uint32_t bios_calls(std::uint8_t ah) const { return pc_counts().bios[ah]; }
  std::uint32_t dos_calls(std::uint8_t ah) const { return pc_counts().dos[ah]; }
  std::uint32_t mouse_calls(std::uint8_t function) const { return pc_counts().mouse[function]; }
  std::uint32_t waits() const { return waits_; }
  std::uint32_t time_waits() const { return time_waits_; }
  std::uint32_t bells() const { return bells_; }

  void wait_input(unsigned max_ms) override;
  void screen_changed() override { ++screen_changes_; }
  void bell() override { ++bells_; }
  void wait_time(unsigned ms) override {
    ++time_waits_;
    pc_default_wait_time(ms);
  }

 private:
  struct Action {
    std::function<void()> run;
    unsigned idle_polls = 0;
  };
  std::vector<Action> script_;
  std::size_t next_ = 0;
  unsigned idle_limit_ = 100000;
  unsigned idle_count_ = 0;
  std::uint32_t screen_changes_ = 0;
  std::uint32_t waits_ = 0;
  std::uint32_t time_waits_ = 0;
  std::uint32_t bells_ = 0;
};
