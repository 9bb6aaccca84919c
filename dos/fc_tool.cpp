// FC [switches] file1 file2.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dos/tools.h"
#include "host/dos/dos.h"

namespace {

void usage(ToolIO io) {
  std::fputs(
      "Usage: FC [/A] [/C] [/L] [/LBn] [/N] [/T] [/W] [/nnnn] [drive1:][path1]filename1 "
      "[drive2:][path2]filename2\n"
      "       FC /B [drive1:][path1]filename1 [drive2:][path2]filename2\n",
      io.err);
}

bool all_digits(const std::string& s) {
  // An empty string must fail here, because callers pass accepted text to std::stoi.
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The compare's status, or 2 when its report could not be written whole.
int output_status(ToolIO io, int status) {
  // The fwrite calls before this go unchecked; the flush and the stream's error flag reveal any
  // that failed.
  if (std::fflush(io.out) == 0 && !std::ferror(io.out)) return status;
  std::fputs("FC: write error\n", io.err);
  return 2;
}

// Reads the rest of the file; false on a read error.
bool read_all(std::FILE* f, std::string& data) {
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  return !std::ferror(f);
}

// Reads up to the buffer's size; fewer bytes only at the end of the file.
std::size_t read_piece(std::FILE* f, char* buffer, std::size_t size) {
  std::size_t got = 0;
  // Repeats after a short read, so that both files' pieces keep starting at the same offset.
  while (got < size) {
    std::size_t n = std::fread(buffer + got, 1, size - got, f);
    if (n == 0) break;
    got += n;
  }
  return got;
}

// A binary compare that holds only a piece of each file at a time.
int compare_binary_files(std::FILE* f[2], const std::vector<std::string>& names, ToolIO io) {
  constexpr std::size_t PIECE = 1 << 16;
  std::vector<char> a(PIECE), b(PIECE);
  std::uint64_t size[2] = {0, 0};
  bool differs = false;
  std::string out = "Comparing files " + names[0] + " and " + names[1] + "\n";
  for (;;) {
    std::size_t na = read_piece(f[0], a.data(), PIECE), nb = read_piece(f[1], b.data(), PIECE);
    if (std::ferror(f[0]) || std::ferror(f[1])) {
      std::fprintf(io.err, "FC: cannot read %s\n", names[std::ferror(f[0]) ? 0 : 1].c_str());
      return 2;
    }
    std::uint64_t offset = size[0] < size[1] ? size[0] : size[1];
    // Equal totals mean both pieces start at the same offset. Once the totals part, the shorter
    // file has ended and nothing is left to compare. With 200000 and 70000 bytes, the second round
    // compares 4464 bytes and the third none.
    if (size[0] == size[1]) differs |= fc_binary_piece({a.data(), na}, {b.data(), nb}, offset, out);
    size[0] += na;
    size[1] += nb;
    // Written each round, so the report does not pile up in memory.
    std::fwrite(out.data(), 1, out.size(), io.out);
    out.clear();
    // The longer file is read to its end because fc_binary_end needs both full sizes.
    if (na == 0 && nb == 0) break;
  }
  int status = fc_binary_end(size[0], size[1], differs, names[0], names[1], out);
  std::fwrite(out.data(), 1, out.size(), io.out);
  return output_status(io, status);
}

bool binary_extension(const std::string& name) {
  // Looks at the name part alone, so a dot in a directory name is not taken for an extension.
  std::string base = path_name_part(name);
  std::size_t dot = base.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = upper(base.substr(dot));
  return ext == ".EXE" || ext == ".COM" || ext == ".SYS" || ext == ".OBJ" || ext == ".LIB" ||
         ext == ".BIN";
}

}  // namespace

// Returns 0 for no differences, 1 for differences and 2 for bad usage or a file or output error.
// Switches and file names may come in any order.
int fc_tool(const std::vector<std::string>& args, ToolIO io) {
  FcOptions options;
  bool binary_switch = false, line_switch = false;
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (arg.empty() || arg[0] != '/') {
      files.push_back(arg);
      continue;
    }
    // Switches may stand together: /C/W.
    std::size_t pos = 0;
    // For /C/W, pos 0 and next 2 give C; then pos 2 with no further slash gives W.
    while (pos < arg.size()) {
      std::size_t next = arg.find('/', pos + 1);
      std::string sw = upper(
          arg.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
      pos = next == std::string::npos ? arg.size() : next;
      if (sw == "B") {
        binary_switch = true;
      } else if (sw == "L") {
        line_switch = true;
      } else if (sw.size() > 2 && sw.compare(0, 2, "LB") == 0 && all_digits(sw.substr(2))) {
        // Six digits at most reach std::stoi, which would throw on a number too large for int.
        options.buffer_lines = std::stoi(sw.substr(2).substr(0, 6));
        line_switch = true;
      } else if (sw == "N") {
        options.numbers = true;
        line_switch = true;
      } else if (sw == "A") {
        options.abbreviate = true;
        line_switch = true;
      } else if (sw == "C") {
        // Unlike /N or /A, this leaves line_switch alone, so /C with an .EXE as first file still
        // compares in binary.
        options.ignore_case = true;
      } else if (sw == "W") {
        options.compress_blanks = true;
      } else if (sw == "T") {
        options.keep_tabs = true;
      } else if (all_digits(sw) && sw.size() <= 4 && std::stoi(sw) > 0) {
        options.resync_lines = std::stoi(sw);
        line_switch = true;
      } else {
        std::fprintf(io.err, "FC: Invalid switch\n");
        usage(io);
        return 2;
      }
    }
  }
  if (files.size() != 2) {
    usage(io);
    return 2;
  }
  // Keeps the search window at least as long as the run of lines that must match.
  if (options.buffer_lines < options.resync_lines) options.buffer_lines = options.resync_lines;
  // /B wins over every line switch. With neither kind given, the first file's extension decides;
  // the second's is not looked at.
  options.binary = binary_switch || (!line_switch && binary_extension(files[0]));
  std::FILE* files_open[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    // Only files: a directory, a device or a FIFO is never read (nor waited on).
    std::uint8_t attrib = 0;
    bool is_file = dos_get_attrib(files[k], attrib) && !(attrib & (ATTR_DIRECTORY | ATTR_SYSTEM));
    files_open[k] = is_file ? dos_open_file(files[k], "rb") : nullptr;
    if (!files_open[k]) {
      // On the second pass the first file is already open and must be closed before leaving.
      if (files_open[0]) std::fclose(files_open[0]);
      std::fprintf(io.err, "FC: cannot open %s - No such file or directory\n", files[k].c_str());
      return 2;
    }
  }
  if (options.binary) {
    int status = compare_binary_files(files_open, files, io);
    std::fclose(files_open[0]);
    std::fclose(files_open[1]);
    return status;
  }
  // A text compare holds both files whole, since resynchronising looks ahead in each.
  std::string data[2];
  for (int k = 0; k < 2; ++k) {
    bool ok = read_all(files_open[k], data[k]);
    std::fclose(files_open[k]);
    files_open[k] = nullptr;
    if (!ok) {
      // File k is closed by now; when the first fails, the second is still open.
      if (k == 0) std::fclose(files_open[1]);
      std::fprintf(io.err, "FC: cannot open %s - No such file or directory\n", files[k].c_str());
      return 2;
    }
  }
  std::string out;
  int status = fc_compare(data[0], data[1], files[0], files[1], options, out);
  // Writes by length, so a zero byte in a text line does not cut the report short.
  std::fwrite(out.data(), 1, out.size(), io.out);
  return output_status(io, status);
}
