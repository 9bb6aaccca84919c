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
constexpr std::size_t KEY_BACKLOG_LIMIT = 65536;

class TerminalPresenter : public PcFrontEnd {
 public:
  void start() {
    suspended_ = false;
    pending_.clear();
    key_backlog_.clear();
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
  void read_input();
  bool decode_pending(bool final);
  void feed(const TermInput& in);
  void push_key(std::uint16_t key);
  void show_size_message(int need_columns, int need_rows);
  [[noreturn]] void terminal_lost();

  TermScreenWriter writer_;
  std::vector<std::uint16_t> cells_;
  std::string out_;
  std::string pending_;  // bytes read but not yet decoded
  std::deque<std::uint16_t> key_backlog_;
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
  bool pointer_settled_ = false;  // the pointer was shown at the last settled refresh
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
  if (tty_take_interrupt()) push_key(0x0003);  // as Ctrl+C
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

void TerminalPresenter::push_key(std::uint16_t key) {
  // Keys beyond the 64 of the type-ahead buffer (a paste) wait here, in order.
  if (!key_backlog_.empty() || !pc_push_key(key)) {
    if (key_backlog_.size() < KEY_BACKLOG_LIMIT) key_backlog_.push_back(key);
  }
}

void TerminalPresenter::feed(const TermInput& in) {
  if (in.kind == TermInput::KEY) {
    push_key(in.key);
    return;
  }
  if (in.kind != TermInput::MOUSE) return;
  // The wheel: buttons 0 and 1 are a notch up and down (2 and 3 sideways).
  if (in.mouse.wheel && in.mouse.button > 1) return;
  PcDisplay display = pc_display();
  int columns = display.columns > 0 ? display.columns : 80;
  int rows = display.rows > 0 ? display.rows : 25;
  int unit_x = display.mouse_width / columns > 0 ? display.mouse_width / columns : 8;
  int unit_y = display.mouse_height / rows > 0 ? display.mouse_height / rows : 8;
  int column = in.mouse.column < columns ? in.mouse.column : columns - 1;
  int row = in.mouse.row < rows ? in.mouse.row : rows - 1;
  const int x = column * unit_x, y = row * unit_y;
  // A press where the program keeps the pointer out (its confined area) is
  // not moved onto the edge of that area: it is dropped, with its release.
  const PcMouseState limits = pc_mouse_state();
  const bool outside = x < limits.x_min || x > limits.x_max || y < limits.y_min || y > limits.y_max;
  pc_mouse_move(x, y);
  dirty_ = true;  // the pointer is drawn by the presenter
  if (in.mouse.wheel) {
    push_key(in.mouse.button == 0 ? PC_KEY_WHEEL_UP : PC_KEY_WHEEL_DOWN);
    return;
  }
  // Terminal buttons 0 left, 1 middle, 2 right; the driver's 0 left, 1 right, 2 middle.
  static constexpr int PC_BUTTON[3] = {0, 2, 1};
  if (in.mouse.press && in.mouse.button < 3) {
    dropped_press_[in.mouse.button] = outside;
    if (!outside) pc_mouse_button(PC_BUTTON[in.mouse.button], true);
  }
  if (in.mouse.release) {
    if (in.mouse.button < 3) {
      if (!dropped_press_[in.mouse.button]) pc_mouse_button(PC_BUTTON[in.mouse.button], false);
      dropped_press_[in.mouse.button] = false;
    } else {
      pc_mouse_set_buttons(0);  // the old encoding does not say which
      dropped_press_[0] = dropped_press_[1] = dropped_press_[2] = false;
    }
  }
}

bool TerminalPresenter::decode_pending(bool final) {
  bool fed = false;
  std::size_t at = 0;
  while (at < pending_.size()) {
    TermInput in;
    std::size_t used = term_decode_input(std::string_view(pending_).substr(at), final, in);
    if (used == 0) {
      if (!final) break;
      used = 1;
    }
    feed(in);
    fed = fed || in.kind == TermInput::KEY || in.kind == TermInput::MOUSE;
    at += used;
  }
  pending_.erase(0, at);
  return fed;
}

void TerminalPresenter::read_input() {
  char buffer[4096];
  long n = tty_read(buffer, sizeof buffer);
  if (n < 0) terminal_lost();
  if (n == 0) return;
  pending_.append(buffer, static_cast<std::size_t>(n));
  busy_ = true;
  pending_since_ = tty_now_ms();
  decode_pending(false);
}

void TerminalPresenter::wait_input(unsigned max_ms) {
  ++stats.waits;
  if (suspended_) {
    // Another program has the terminal; only time passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(max_ms));
    return;
  }
  handle_signals();
  if (dirty_ || clear_needed_) refresh();
  bool moved = false;
  while (!key_backlog_.empty() && pc_push_key(key_backlog_.front())) {
    key_backlog_.pop_front();
    moved = true;
  }
  if (moved) return;  // the program has keys to read
  std::uint64_t now = tty_now_ms();
  if (busy_ || !pending_.empty()) {
    last_activity_ms_ = now;
    busy_ = false;
  }
  if (now - last_activity_ms_ >= IDLE_AFTER_MS && max_ms < IDLE_WAIT_MS) max_ms = IDLE_WAIT_MS;
  int timeout = static_cast<int>(max_ms);
  if (!pending_.empty()) {
    // The start of a sequence: wait for its rest no longer than the Esc timeout.
    std::uint64_t deadline = pending_since_ + TERM_ESC_TIMEOUT_MS;
    if (now >= deadline) {
      decode_pending(true);
      return;
    }
    if (deadline - now < static_cast<std::uint64_t>(timeout)) {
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
  if (dirty_ || clear_needed_) refresh();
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
  int columns = text && display.columns > 0 ? display.columns : 80;
  int rows = text && display.rows > 0 ? display.rows : 25;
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
  if (text && mouse.present && pointer_settled_) {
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
