// The headless front end: scripted input for tests and the screen read back.
#include <utility>

#include "host/pc/pc.h"

// Registers itself as the front end, so its waits drive the script; the object has to outlive the
// calls made through it.
HeadlessFrontEnd::HeadlessFrontEnd() {
  pc_set_front_end(this);
}

// Unregisters only while still current, so a front end set later is left in place.
HeadlessFrontEnd::~HeadlessFrontEnd() {
  if (pc_front_end() == this) pc_set_front_end(nullptr);
}

// Like the other script methods, this only queues: nothing happens until wait_input() reaches the
// entry.
HeadlessFrontEnd& HeadlessFrontEnd::key(std::uint16_t code) {
  script_.push_back({[code] { pc_push_key(code); }, 0});
  return *this;
}

// The whole text goes in during a single wait, so it has to fit the type-ahead queue.
HeadlessFrontEnd& HeadlessFrontEnd::keys(const std::string& text) {
  script_.push_back({[text] {
                       // Unsigned, because a negative char would widen to a code with 0xFF in its
                       // high byte.
                       for (unsigned char c : text) pc_push_key(c);
                     },
                     0});
  return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::mouse_move(int x, int y) {
  script_.push_back({[x, y] { pc_mouse_move(x, y); }, 0});
  return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::mouse_move_to_cell(int col, int row) {
  script_.push_back({[col, row] {
                       // The display is asked when the action runs, not when it is queued, so a
                       // mode set in between counts. The target is the middle of the cell: at 8
                       // units a column, column 10 gives x = 84.
                       const PcDisplay d = pc_display();
                       const int per_col = d.columns > 0 ? d.mouse_width / d.columns : 8;
                       const int per_row = d.rows > 0 ? d.mouse_height / d.rows : 8;
                       pc_mouse_move(col * per_col + per_col / 2, row * per_row + per_row / 2);
                     },
                     0});
  return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::mouse_press(int button) {
  script_.push_back({[button] { pc_mouse_button(button, true); }, 0});
  return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::mouse_release(int button) {
  script_.push_back({[button] { pc_mouse_button(button, false); }, 0});
  return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::mouse_click(int button) {
  script_.push_back({[button] {
                       pc_mouse_button(button, true);
                       pc_mouse_button(button, false);
                     },
                     0});
  return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::idle(unsigned polls) {
  // An entry with 0 polls would count as an action to run, so none is queued.
  if (polls > 0) script_.push_back({nullptr, polls});
  return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::call(std::function<void()> action) {
  script_.push_back({std::move(action), 0});
  return *this;
}

// Finished entries stay in script_, and next_ steps over them; an idle entry counts until its last
// poll.
std::size_t HeadlessFrontEnd::actions_left() const {
  return script_.size() - next_;
}

// Each wait first advances the clock, then takes at most one script step, and only once the
// program has consumed earlier input. Waits that find nothing to do are counted, so a program
// stuck waiting ends with HeadlessIdle.
void HeadlessFrontEnd::wait_input(unsigned max_ms) {
  ++waits_;
  pc_advance_time(max_ms);
  if (next_ < script_.size() && !pc_input_pending()) {
    idle_count_ = 0;
    Action& action = script_[next_];
    if (action.idle_polls > 0) {
      if (--action.idle_polls == 0) ++next_;
      return;
    }
    // Moved on before the action runs, so an action that itself waits continues with the next
    // entry instead of repeating this one.
    ++next_;
    if (action.run) action.run();
    return;
  }
  // With a limit of 3 the fourth fruitless wait in a row throws; the count is cleared first, so a
  // caller that catches it starts afresh.
  if (++idle_count_ > idle_limit_) {
    idle_count_ = 0;
    throw HeadlessIdle{};
  }
}

std::string HeadlessFrontEnd::row_text(int row) const {
  const PcDisplay d = pc_display();
  std::string text;
  for (int col = 0; col < d.columns; ++col)
    text.push_back(static_cast<char>(pc_text_cell(col, row) & 0xFF));
  return text;
}

std::uint8_t HeadlessFrontEnd::attr_at(int col, int row) const {
  return static_cast<std::uint8_t>(pc_text_cell(col, row) >> 8);
}

std::uint16_t HeadlessFrontEnd::cell_at(int col, int row) const {
  return pc_text_cell(col, row);
}

std::string HeadlessFrontEnd::screen_text() const {
  std::string text;
  const PcDisplay d = pc_display();
  for (int row = 0; row < d.rows; ++row) text += row_text(row) + '\n';
  return text;
}

// Searches row by row, so text running over a row end is not found.
bool HeadlessFrontEnd::shows(const std::string& text) const {
  const PcDisplay d = pc_display();
  for (int row = 0; row < d.rows; ++row)
    if (row_text(row).find(text) != std::string::npos) return true;
  return false;
}
