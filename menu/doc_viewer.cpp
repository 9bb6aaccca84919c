// The documentation viewer (F9): KELDAR.DOC in a scrolling view of 73 x 18
// cells over 73 x 400, with a scroll bar and the results bar under it.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/front/front.h"
#include "host/dos/dos.h"
#include "menu/doc_reader.h"
#include "menu/menu_parts.h"
#include "winlib/input/input.h"
#include "winlib/screen/screen.h"

namespace {

constexpr int VIEW_COLUMN = 2, VIEW_ROW = 3;
constexpr int VIEW_WIDTH = 73, VIEW_HEIGHT = 18;
constexpr int CONTENT_ROWS = 400;

// Every line (or piece of a long line) of the document at the view's cursor,
// a left margin of three blanks dropped.
void write_document(Window* view, std::FILE* file) {
  char line[DOC_LINE_BUFFER];
  while (doc_read_line(file, line, sizeof line)) {
    window_write(view, doc_without_margin(line));
  }
}

// The content keeps only the rows the document filled (never fewer than the
// view): End and PgDn stop at the document's last line, not at blank rows
// below it, and the scroll bar measures the document.
void fit_to_document(Window* view) {
  const int row = window_get_info(view, 7);
  const int column = window_get_info(view, 6);
  int used = row + (column > 0 ? 1 : 0);
  if (used < VIEW_HEIGHT) used = VIEW_HEIGHT;
  if (used < CONTENT_ROWS) window_resize_content(view, VIEW_WIDTH, used);
}

}  // namespace

void doc_viewer_show() {
  const std::string path = dos_search_path("KELDAR.DOC");
  std::FILE* file = path.empty() ? nullptr : dos_open_file(path, "rb");
  if (file == nullptr) {
    report("Oops! Can't find or load KELDAR.DOC documentation file");
    return;
  }

  winlib_set(SET_WINDOW_ATTR, 0x07);
  winlib_set(SET_SHOW_NOW, 0);
  // No border, and scrolling at the bottom so that the view keeps the last
  // rows of a longer document, whatever window was opened before it.
  winlib_set(SET_BORDER_STYLE, -1);
  winlib_set(SET_SCROLL, 1);
  Window* view = window_open(VIEW_COLUMN, VIEW_ROW, VIEW_WIDTH, VIEW_HEIGHT);
  if (view == nullptr || window_resize_content(view, VIEW_WIDTH, CONTENT_ROWS) != 0) {
    std::fclose(file);
    fatal("Can't resize view window");
  }
  write_document(view, file);
  std::fclose(file);
  const int top = window_get_info(view, 1);
  if (top > 0) window_scroll_view(view, SCROLL_UP, top);
  fit_to_document(view);

  if (scrollbar_create(view, 1, scrollbar_mouse) == nullptr) fatal("Can't create scrollbar");
  window_show(view);
  winlib_set(SET_SHOW_NOW, 1);

  results_bar_run(view);
  window_close(view);
}
