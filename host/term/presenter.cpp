// The terminal presenter: the emulated PC's front end on the controlling
// terminal. It shows the text screen through the diffing writer and feeds the
// decoded keys and mouse reports to the machine.
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "host/pc/pc.h"
#include "host/term/term.h"
#include "host/term/tty.h"

namespace {

// A screen update at least this often while the program writes without
// polling for input (a long run filling the results window).
constexpr std::uint64_t BUSY_REFRESH_MS = 100;
// After this long with no input and no screen change, an empty poll sleeps up
// to IDLE_WAIT_MS instead of the machine's few milliseconds: input still ends
// the wait at once, timer ticks (55 ms) still come on time, and an idle form
// wakes the processor a fifth as often.
constexpr std::uint64_t IDLE_AFTER_MS = 1000;
constexpr unsigned IDLE_WAIT_MS = 25;
// Input read from the terminal but not yet given to the machine (a paste
// beyond the 64 keys of the type-ahead buffer, a click behind keys).
constexpr std::size_t INPUT_BACKLOG_LIMIT = 65536;
// A key that follows a click waits until the program has asked the mouse
// driver for the click, so that it cannot be read first; a program that does
// not read the mouse meanwhile gets the key after this long all the same.
constexpr std::uint64_t KEY_BEHIND_CLICK_MS = 100;
// While the program has input to take, a poll that finds nothing new returns
// at once, this many times in a row without the program taking any; then it
// waits as usual (a loop that waits for something else never spins).
constexpr int QUICK_RETURNS = 16;
static_assert(TERM_KEY_NO_GLYPH == PC_KEY_NO_GLYPH);

class TerminalPresenter : public PcFrontEnd {
 public:
  void start() {
    suspended_ = false;
    pending_.clear();
    inputs_.clear();
    mouse_used_ = false;
    read_size();
    writer_ = TermScreenWriter(80, 25);
    clear_needed_ = true;
    dirty_ = true;
    refresh();
  }

  void wait_input(unsigned max_ms) override;
  void screen_changed() override {
    dirty_ = true;
    busy_ = true;
    // Cheap most of the time: the clock is read every 16th change.
    if ((++changes_ & 0x0F) == 0 && tty_now_ms() - last_refresh_ms_ >= BUSY_REFRESH_MS) {
      refresh(false);
    }
  }

  // A delay loop (an animation step): the step just drawn is shown first.
  void wait_time(unsigned ms) override {
    if (!suspended_ && (dirty_ || clear_needed_)) refresh(false);
    pc_default_wait_time(ms);
  }
  // One bell on the terminal, between the screen's own output.
  void bell() override;

  void release_console() override;
  // `settled`: the program waits for input. A refresh in the middle of its
  // output keeps the pointer as the last settled one showed it: the driver
  // hides the pointer around every screen write, and that brief hiding is
  // not worth the terminal's bytes or a flicker.
  void refresh(bool settled = true);
  void suspend();
  void resume();
  bool suspended() const { return suspended_; }

  TermStats stats;

 private:
  void read_size() {
    if (!tty_size(term_columns_, term_rows_)) {
      term_columns_ = 80;
      term_rows_ = 25;
    }
  }
  void handle_signals();
  void take_arrived_input();
  void read_input();
  void decode_pending(bool final);
  void enqueue(const TermInput& in);
  void enqueue_key(std::uint16_t key);
  void release_inputs();
  void apply_mouse(const TermMouseReport& report);
  bool quick_return();
  void screen_size(int& columns, int& rows) const;
  bool too_small() const;
  void show_size_message(int need_columns, int need_rows);
  [[noreturn]] void terminal_lost();

  TermScreenWriter writer_;
  std::vector<std::uint16_t> cells_;
  std::string out_;
  std::string pending_;  // bytes read but not yet decoded
  // Keys and mouse reports in the order they arrived, not yet given to the
  // machine.
  std::deque<TermInput> inputs_;
  std::uint64_t click_given_ms_ = 0;  // when the last press or release went to the driver
  std::uint64_t inputs_taken_ = 0;    // the machine's count at the last quick return
  int quick_returns_ = 0;
  std::uint64_t pending_since_ = 0;
  std::uint64_t last_refresh_ms_ = 0;
  std::uint32_t changes_ = 0;
  int term_columns_ = 80, term_rows_ = 25;
  bool dirty_ = true;
  bool busy_ = true;  // input or a screen change since the last wait
  std::uint64_t last_activity_ms_ = 0;
  bool clear_needed_ = true;
  bool showing_message_ = false;
  bool suspended_ = false;
  bool dropped_press_[3] = {false, false, false};  // by terminal button
  bool refused_press_[3] = {false, false, false};  // dropped while the terminal was too small
  bool pointer_settled_ = false;  // the pointer was shown at the last settled refresh
  // The pointer is shown only once the mouse was used: before, it stands
  // wherever the driver put it, over some box of the form.
  bool mouse_used_ = false;
};

TerminalPresenter presenter;
bool active = false;

void TerminalPresenter::terminal_lost() {
  // Nothing can be shown any more; put back what can be and end.
  active = false;
  pc_set_front_end(nullptr);
  tty_close();
  std::exit(1);
}

void TerminalPresenter::handle_signals() {
  if (tty_take_interrupt()) enqueue_key(0x0003);  // as Ctrl+C
  if (tty_take_continued() && !suspended_) {
    // Back from a stop: the shell may have changed the modes meanwhile.
    tty_leave();
    tty_enter();
    clear_needed_ = true;
    dirty_ = true;
  }
  if (tty_take_resize()) {
    read_size();
    clear_needed_ = true;
    dirty_ = true;
  }
}

void TerminalPresenter::screen_size(int& columns, int& rows) const {
  const PcDisplay display = pc_display();
  const bool text = display.kind == PcDisplayKind::text;
  columns = text && display.columns > 0 ? display.columns : 80;
  rows = text && display.rows > 0 ? display.rows : 25;
}

bool TerminalPresenter::too_small() const {
  int columns = 0, rows = 0;
  screen_size(columns, rows);
  return term_columns_ < columns || term_rows_ < rows;
}

void TerminalPresenter::enqueue_key(std::uint16_t key) {
  TermInput in;
  in.kind = TermInput::KEY;
  in.key = key;
  enqueue(in);
}

void TerminalPresenter::enqueue(const TermInput& in) {
  if (in.kind != TermInput::KEY && in.kind != TermInput::MOUSE) return;
  if (too_small()) {
    // The screen cannot be seen: nothing typed or clicked acts on it, and each
    // key or click says so with a bell. Ctrl+C still breaks, and a button
    // held from before may still be let go.
    if (in.kind == TermInput::KEY && in.key != 0x0003) {
      bell();
      return;
    }
    if (in.kind == TermInput::MOUSE) {
      const TermMouseReport& m = in.mouse;
      if (m.press && m.button < 3) {
        refused_press_[m.button] = true;
        bell();
        return;
      }
      const bool release_of_refused = m.release && m.button < 3 && refused_press_[m.button];
      if (m.button < 3) refused_press_[m.button] = false;
      if (!m.release || release_of_refused) return;
    }
  }
  // Ctrl+C breaks at once: it waits behind no click and no backlog.
  if (in.kind == TermInput::KEY && in.key == 0x0003) {
    if (!pc_push_key(in.key)) inputs_.push_front(in);
    return;
  }
  // Moves one after another: only the last place counts.
  if (in.kind == TermInput::MOUSE && in.mouse.motion && !inputs_.empty()) {
    TermInput& last = inputs_.back();
    if (last.kind == TermInput::MOUSE && last.mouse.motion &&
        last.mouse.button == in.mouse.button) {
      last = in;
      return;
    }
  }
  if (inputs_.size() < INPUT_BACKLOG_LIMIT) inputs_.push_back(in);
}

void TerminalPresenter::release_inputs() {
  // Keys and mouse reports reach the machine in the order they arrived: a
  // mouse report waits until the program has taken every key before it (the
  // window library asks the mouse before the keyboard), and a key waits, for
  // a while, until the program has asked for the click before it.
  while (!inputs_.empty()) {
    const TermInput& in = inputs_.front();
    if (in.kind == TermInput::KEY) {
      if (in.key != 0x0003 && pc_mouse_events_pending() &&
          tty_now_ms() - click_given_ms_ < KEY_BEHIND_CLICK_MS) {
        break;
      }
      if (!pc_push_key(in.key)) break;  // the type-ahead buffer is full
    } else {
      if (pc_keys_pending() > 0) break;
      apply_mouse(in.mouse);
    }
    inputs_.pop_front();
  }
}

void TerminalPresenter::apply_mouse(const TermMouseReport& report) {
  // The wheel: buttons 0 and 1 are a notch up and down (2 and 3 sideways).
  if (report.wheel && report.button > 1) return;
  mouse_used_ = true;
  PcDisplay display = pc_display();
  int columns = display.columns > 0 ? display.columns : 80;
  int rows = display.rows > 0 ? display.rows : 25;
  int unit_x = display.mouse_width / columns > 0 ? display.mouse_width / columns : 8;
  int unit_y = display.mouse_height / rows > 0 ? display.mouse_height / rows : 8;
  int column = report.column < columns ? report.column : columns - 1;
  int row = report.row < rows ? report.row : rows - 1;
  const int x = column * unit_x, y = row * unit_y;
  // A press where the program keeps the pointer out (its confined area) is
  // not moved onto the edge of that area: it is dropped, with its release.
  const PcMouseState limits = pc_mouse_state();
  const bool outside = x < limits.x_min || x > limits.x_max || y < limits.y_min || y > limits.y_max;
  pc_mouse_move(x, y);
  dirty_ = true;  // the pointer is drawn by the presenter
  if (report.wheel) {
    pc_push_key(report.button == 0 ? PC_KEY_WHEEL_UP : PC_KEY_WHEEL_DOWN);
    return;
  }
  // Terminal buttons 0 left, 1 middle, 2 right; the driver's 0 left, 1 right, 2 middle.
  static constexpr int PC_BUTTON[3] = {0, 2, 1};
  if (report.press && report.button < 3) {
    dropped_press_[report.button] = outside;
    if (!outside) pc_mouse_button(PC_BUTTON[report.button], true);
    click_given_ms_ = tty_now_ms();
  }
  if (report.release) {
    if (report.button < 3) {
      if (!dropped_press_[report.button]) pc_mouse_button(PC_BUTTON[report.button], false);
      dropped_press_[report.button] = false;
    } else {
      pc_mouse_set_buttons(0);  // the old encoding does not say which
      dropped_press_[0] = dropped_press_[1] = dropped_press_[2] = false;
    }
    click_given_ms_ = tty_now_ms();
  }
}

void TerminalPresenter::decode_pending(bool final) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    TermInput in;
    std::size_t used = term_decode_input(std::string_view(pending_).substr(at), final, in);
    if (used == 0) {
      if (!final) break;
      used = 1;
    }
    enqueue(in);
    at += used;
  }
  pending_.erase(0, at);
}

void TerminalPresenter::read_input() {
  // A resize that came with the input decides what the input may do.
  handle_signals();
  char buffer[4096];
  long n = tty_read(buffer, sizeof buffer);
  if (n < 0) terminal_lost();
  if (n == 0) return;
  pending_.append(buffer, static_cast<std::size_t>(n));
  busy_ = true;
  pending_since_ = tty_now_ms();
  decode_pending(false);
}

// What has arrived from the terminal by now, without waiting for more.
void TerminalPresenter::take_arrived_input() {
  for (int round = 0; round < 4; ++round) {
    const TtyWait woke = tty_wait(0);
    if (woke == TtyWait::lost) terminal_lost();
    if (woke == TtyWait::timeout) break;
    if (woke == TtyWait::signal) {
      handle_signals();
      continue;
    }
    read_input();
    break;
  }
  if (!pending_.empty() && tty_now_ms() >= pending_since_ + TERM_ESC_TIMEOUT_MS) {
    decode_pending(true);
  }
}

// The program has input to take: return at once, without bringing the
// screen up to date, unless it has polled many times in a row without taking
// any.
bool TerminalPresenter::quick_return() {
  if (!pc_input_pending()) return false;
  const std::uint64_t taken = pc_inputs_taken();
  if (taken != inputs_taken_) {
    inputs_taken_ = taken;
    quick_returns_ = 0;
  }
  if (quick_returns_ >= QUICK_RETURNS) return false;
  ++quick_returns_;
  return true;
}

void TerminalPresenter::wait_input(unsigned max_ms) {
  ++stats.waits;
  if (suspended_) {
    // Another program has the terminal; only time passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(max_ms));
    return;
  }
  handle_signals();
  // Every key that has arrived is handled before the screen is next brought
  // up to date: a burst of keys (a paste, key repeat) costs one update.
  take_arrived_input();
  release_inputs();
  if (quick_return()) return;
  if (dirty_ || clear_needed_) refresh();
  std::uint64_t now = tty_now_ms();
  if (busy_ || !pending_.empty() || !inputs_.empty()) {
    last_activity_ms_ = now;
    busy_ = false;
  }
  if (now - last_activity_ms_ >= IDLE_AFTER_MS && max_ms < IDLE_WAIT_MS) max_ms = IDLE_WAIT_MS;
  int timeout = static_cast<int>(max_ms);
  if (!pending_.empty()) {
    // The start of a sequence: wait for its rest no longer than the Esc timeout.
    std::uint64_t deadline = pending_since_ + TERM_ESC_TIMEOUT_MS;
    if (deadline > now && deadline - now < static_cast<std::uint64_t>(timeout)) {
      timeout = static_cast<int>(deadline - now);
    }
  }
  switch (tty_wait(timeout)) {
    case TtyWait::lost:
      terminal_lost();
    case TtyWait::signal:
      handle_signals();
      break;
    case TtyWait::input:
      read_input();
      break;
    case TtyWait::timeout:
      if (!pending_.empty() && tty_now_ms() >= pending_since_ + TERM_ESC_TIMEOUT_MS) {
        decode_pending(true);
      }
      break;
  }
  release_inputs();
  if (!pc_input_pending() && (dirty_ || clear_needed_)) refresh();
}

void TerminalPresenter::show_size_message(int need_columns, int need_rows) {
  out_ = "\x1b[0m\x1b[2J\x1b[?25l";
  std::string message = term_size_message(term_columns_, term_rows_, need_columns, need_rows);
  int row = 0;
  std::size_t start = 0;
  while (start < message.size() && row < term_rows_) {
    std::size_t end = message.find('\n', start);
    if (end == std::string::npos) end = message.size();
    std::string line = message.substr(start, end - start);
    // Long lines are cut into pieces as wide as the terminal.
    for (std::size_t piece = 0; piece < line.size() && row < term_rows_;
         piece += static_cast<std::size_t>(term_columns_)) {
      out_ += "\x1b[" + std::to_string(row + 1) + ";1H";
      out_ += line.substr(piece, static_cast<std::size_t>(term_columns_));
      ++row;
    }
    start = end + 1;
  }
  if (!tty_write(out_)) terminal_lost();
  stats.flushes++;
  writer_.invalidate();
}

void TerminalPresenter::refresh(bool settled) {
  if (!active || suspended_ || !tty_entered()) return;
  last_refresh_ms_ = tty_now_ms();
  dirty_ = false;
  PcDisplay display = pc_display();
  bool text = display.kind == PcDisplayKind::text;
  int columns = 0, rows = 0;
  screen_size(columns, rows);
  if (columns != writer_.columns() || rows != writer_.rows()) {
    writer_ = TermScreenWriter(columns, rows);
    clear_needed_ = true;
  }
  if (term_columns_ < columns || term_rows_ < rows) {
    if (!showing_message_ || clear_needed_) show_size_message(columns, rows);
    showing_message_ = true;
    clear_needed_ = false;
    return;
  }
  out_.clear();
  if (showing_message_ || clear_needed_) {
    // A larger terminal shows the screen at its top-left on a cleared rest.
    out_ = "\x1b[0m\x1b[2J";
    writer_.invalidate();
    showing_message_ = false;
    clear_needed_ = false;
  }
  cells_.assign(static_cast<std::size_t>(columns * rows), 0x0720);
  if (text && display.video_on) {
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        cells_[static_cast<std::size_t>(row * columns + column)] = pc_text_cell(column, row);
      }
    }
  } else if (!text) {
    static const char NOTE[] = "Graphics display mode: not shown on a text terminal";
    for (int i = 0; NOTE[i] != 0 && i < columns; ++i) {
      cells_[static_cast<std::size_t>(12 * columns + 14 + i)] =
          static_cast<std::uint16_t>(0x0700 | static_cast<unsigned char>(NOTE[i]));
    }
  }
  // The mouse pointer, where the driver shows it: the cell's colours inverted.
  PcMouseState mouse = pc_mouse_state();
  if (settled) pointer_settled_ = mouse.present && mouse.visibility == 0;
  if (text && mouse.present && pointer_settled_ && mouse_used_) {
    int unit_x = display.mouse_width / columns > 0 ? display.mouse_width / columns : 8;
    int unit_y = display.mouse_height / rows > 0 ? display.mouse_height / rows : 8;
    int column = mouse.x / unit_x;
    int row = mouse.y / unit_y;
    if (column >= 0 && row >= 0 && column < columns && row < rows) {
      cells_[static_cast<std::size_t>(row * columns + column)] ^= 0x7700;
    }
  }
  writer_.set_screen(cells_.data());
  TermColourMode mode;
  mode.blink_enabled = display.blink;
  mode.monochrome = display.mono;
  mode.bright_colours = tty_capabilities().colours >= 16;
  writer_.set_colour_mode(mode);
  writer_.set_cursor_shapes(tty_capabilities().cursor_shapes);
  writer_.set_cursor(display.cursor_col, display.cursor_row, text && display.cursor_visible,
                     display.cursor_start, display.cursor_end);
  writer_.flush(out_);
  if (out_.empty()) return;
  if (!tty_write(out_)) terminal_lost();
  stats.flushes++;
}

void TerminalPresenter::bell() {
  if (!active || suspended_ || !tty_entered()) return;
  if (!tty_write("\a")) terminal_lost();
}

void TerminalPresenter::release_console() {
  term_stop();
}

void TerminalPresenter::suspend() {
  if (suspended_) return;
  refresh();
  tty_leave();
  suspended_ = true;
}

void TerminalPresenter::resume() {
  if (!suspended_) return;
  suspended_ = false;
  tty_enter();
  tty_take_continued();
  // An interrupt typed while the command ran was the command's.
  tty_take_interrupt();
  read_size();
  clear_needed_ = true;
  refresh();
}

}  // namespace

std::string term_size_message(int columns, int rows, int need_columns, int need_rows) {
  return "The terminal is too small: " + std::to_string(columns) + " x " + std::to_string(rows) +
         ".\nThe screen needs " + std::to_string(need_columns) + " columns and " +
         std::to_string(need_rows) + " rows.\nEnlarge the terminal to go on.";
}

bool term_start(std::string& error) {
  if (active) return true;
  if (!tty_open(error)) return false;
  // The keys as the terminal in use sends them, before the built-in table.
  term_set_key_table(term_terminfo_key_table());
  tty_enter();
  active = true;
  presenter.stats = TermStats{};
  presenter.start();
  pc_set_front_end(&presenter);
  return true;
}

void term_stop() {
  if (!active) return;
  active = false;
  if (pc_front_end() == &presenter) pc_set_front_end(nullptr);
  tty_close();
}

bool term_active() {
  return active;
}

void term_suspend() {
  if (active) presenter.suspend();
}

void term_resume() {
  if (active) presenter.resume();
}

void term_refresh() {
  if (active) presenter.refresh();
}

TermStats term_stats() {
  TermStats stats = presenter.stats;
  stats.bytes_written = tty_bytes_written();
  return stats;
}
