// Run output into the results window: the text of a run is held while it
// comes quickly and written in one go every few hundredths of a second, so
// that a long listing costs one screen update per interval and one scroll of
// the content per batch instead of one per line.
#include <chrono>
#include <string>
#include <string_view>

#include "app/front/front.h"
#include "menu/menu_internal.h"
#include "winlib/controls/controls.h"

namespace {

constexpr auto BATCH_INTERVAL = std::chrono::milliseconds(60);
// Held text past this size is written out at once (without a screen update),
// so that a run that never pauses holds no more than this.
constexpr std::size_t PENDING_MOST = 256 * 1024;

bool batching = false;
std::chrono::steady_clock::time_point last_update;
int holds = 0;
std::string pending;
// The last character written filled its row to the last column: the window
// has already begun the next row, so a line feed now only ends the line.
bool row_filled = false;

bool special(char c) {
  return c == '\b' || c == '\r';
}

// Writes text that may hold backspaces and carriage returns, line by line.
void put_plain(Window* w, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '\n') {
      if (!row_filled) window_write(w, "\n");
      row_filled = false;
      ++at;
      continue;
    }
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string piece(text.substr(at, end - at));
    window_write(w, piece.c_str());
    row_filled = !special(piece.back()) && window_get_info(w, 6) == 0;
    at = end;
  }
}

}  // namespace

TextLayout lay_out_text(std::string_view text, int width, int column, bool filled) {
  TextLayout out;
  out.text.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      if (!filled) {
        out.text += c;
        ++out.rows;
        column = 0;
      }
      filled = false;
      continue;
    }
    out.text += c;
    filled = false;
    if (++column == width) {
      column = 0;
      ++out.rows;
      filled = true;
    }
  }
  out.filled = filled;
  return out;
}

std::size_t text_row_start(std::string_view text, int width, int column, int row) {
  int rows = 0;
  for (std::size_t i = 0; i < text.size() && rows < row; ++i) {
    if (text[i] == '\n' || ++column == width) {
      column = 0;
      ++rows;
      if (rows == row) return i + 1;
    }
  }
  return rows >= row ? 0 : text.size();
}

void results_put_text(Window* w, std::string_view text) {
  if (text.empty()) return;
  const ViewGeometry* g = w->geometry;
  const bool plain = text.find_first_of("\b\r") == std::string_view::npos;
  if (!plain || !g->scroll_at_bottom || winlib_get(SET_WRAP) == 0) {
    put_plain(w, text);
    return;
  }
  const int width = g->content_w, height = g->content_h;
  const int column = g->cursor_x, row = g->cursor_y;
  TextLayout layout = lay_out_text(text, width, column, row_filled);
  row_filled = layout.filled;
  // Rows the content scrolls by while the text is written: scrolled once
  // beforehand, the text then lands where it would have, without a scroll
  // per line. Text that scrolls off the top is never written at all.
  const int scrolled = row + layout.rows - (height - 1);
  if (scrolled <= 0) {
    window_write(w, layout.text.c_str());
    return;
  }
  window_scroll_region(w, 0, 0, width - 1, height - 1, SCROLL_UP,
                       scrolled < height ? scrolled : height);
  if (scrolled <= row) {
    window_set_cursor(w, column, row - scrolled);
    window_write(w, layout.text.c_str());
    return;
  }
  const std::size_t start = text_row_start(layout.text, width, column, scrolled - row);
  window_set_cursor(w, 0, 0);
  window_write(w, layout.text.c_str() + start);
}

void results_new_window() {
  pending.clear();
  row_filled = false;
}

ScreenNow::ScreenNow() {
  results_flush();
  ++holds;
}

ScreenNow::~ScreenNow() {
  --holds;
}

namespace {

void write_pending() {
  if (pending.empty()) return;
  Window* w = menu_state.results;
  if (w != nullptr && window_is_valid(w)) results_put_text(w, pending);
  pending.clear();
}

}  // namespace

void results_flush() {
  if (!batching) return;
  write_pending();
  batching = false;
  if (winlib_started()) set_screen_updates(1);
}

void results_write(const std::string& text) {
  Window* w = menu_state.results;
  if (w == nullptr || !window_is_valid(w)) return;
  std::string shown = to_cp437(text);
  std::string piece;
  piece.reserve(shown.size());
  for (char c : shown) {
    if (c == '\a') {
      menu_bell_once();
      continue;
    }
    if (c == '\0') continue;
    piece += c;
  }
  if (!menu_state.running || holds > 0) {
    // Outside a run, and while the user is asked something, every write shows.
    write_pending();
    results_put_text(w, piece);
    poll_break();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!batching) {
    batching = true;
    last_update = now;
    set_screen_updates(0);
  }
  pending += piece;
  if (now - last_update >= BATCH_INTERVAL) {
    last_update = now;
    write_pending();
    set_screen_updates(1);
    set_screen_updates(0);
  } else if (pending.size() > PENDING_MOST) {
    write_pending();
  }
  poll_break();
}
