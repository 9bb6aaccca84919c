// TYPE name: the file up to its first Ctrl+Z.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/tools.h"
#include "host/dos/dos.h"

// Checks the name and its attributes before opening the file, so a refused name puts nothing on
// the output, then copies block by block up to the first 0x1A byte. A read error is reported at
// once, a write error only after the file is closed and the output flushed.
int type_command(const std::vector<std::string>& args, ToolIO io) {
  CommandArguments given;
  if (!command_arguments(args, {}, 1, io, given)) return 1;
  const std::string& name = given.names[0];
  if (dos_has_wildcards(name)) {
    std::fprintf(io.err, "Invalid filename or file not found\n");
    return 1;
  }
  std::string full;
  std::uint8_t attrib = 0;
  if (!dos_full_path(name, full) || !dos_get_attrib(full, attrib) ||
      (attrib & (ATTR_DIRECTORY | ATTR_SYSTEM))) {
    std::fprintf(io.err, "File not found - %s\n", name.c_str());
    return 1;
  }
  std::FILE* f = dos_open_file(full, "rb");
  if (!f) {
    std::fprintf(io.err, "File not found - %s\n", name.c_str());
    return 1;
  }
  char buffer[65536];
  int status = 0;
  for (;;) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    if (n == 0) {
      if (std::ferror(f)) {
        std::fprintf(io.err, "Read error - %s\n", name.c_str());
        status = 1;
      }
      break;
    }
    const void* stop = std::memchr(buffer, 0x1a, n);
    // With the mark at offset 10 of a 500-byte block, 10 bytes are written; at offset 0 none are,
    // and the loop still ends.
    std::size_t keep = stop ? static_cast<std::size_t>(static_cast<const char*>(stop) - buffer) : n;
    if (std::fwrite(buffer, 1, keep, io.out) != keep) {
      status = 2;
      break;
    }
    if (stop) break;
  }
  std::fclose(f);
  // Buffered output may fail only at this point, so the flush counts as a write too.
  if (std::fflush(io.out) != 0) status = 2;
  if (status == 2) {
    // The output (a redirection's file) could not take it all.
    std::fprintf(io.err, "Write error - output of %s\n", name.c_str());
    status = 1;
  }
  return status;
}
