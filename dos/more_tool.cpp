// MORE: standard input to standard output, a screen at a time.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/tools.h"
#include "host/dos/dos.h"

namespace {

constexpr int CTRL_Z = 0x1a;
constexpr int CTRL_C = 0x03;

int write_status(ToolIO io) {
  if (std::fflush(io.out) == 0 && !std::ferror(io.out)) return 0;
  std::fputs("Write error\n", io.err);
  return 1;
}

// No terminal to page on: everything up to the first Ctrl+Z, straight through.
int copy_through(ToolIO io) {
  char buffer[65536];
  for (;;) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, io.in);
    if (n == 0) break;
    const void* stop = std::memchr(buffer, CTRL_Z, n);
    std::size_t keep = stop ? static_cast<std::size_t>(static_cast<const char*>(stop) - buffer) : n;
    if (std::fwrite(buffer, 1, keep, io.out) != keep) break;
    if (stop) break;
  }
  return write_status(io);
}

}  // namespace

int more_tool(const std::vector<std::string>& args, ToolIO io) {
  (void)args;  // DOS MORE takes no file names; input comes by < or |
  if (!dos_stream_is_terminal(io.out) || !dos_tty_open()) return copy_through(io);
  MorePager pager;
  dos_tty_size(pager.rows, pager.cols);
  bool paging = true;
  int c;
  while ((c = std::fgetc(io.in)) != EOF && c != CTRL_Z) {
    if (paging && more_pause_before(pager, static_cast<unsigned char>(c))) {
      std::fflush(io.out);
      std::fputs("-- More --", io.err);
      std::fflush(io.err);
      int key = dos_tty_read_key();
      std::fputs("\r\n\r\n", io.err);
      std::fflush(io.err);
      if (key == CTRL_C) {
        dos_tty_close();
        dos_end_by_interrupt();
      }
      // The terminal went away: no more stops, no hang.
      if (key < 0) paging = false;
    }
    std::fputc(c, io.out);
  }
  dos_tty_close();
  return write_status(io);
}
