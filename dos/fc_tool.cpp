// FC [switches] file1 file2.
#include <cctype>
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
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Reads the whole file; false when it cannot be opened or read.
bool read_file(const std::string& name, std::string& data) {
  std::FILE* f = dos_open_file(name, "rb");
  if (!f) return false;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool binary_extension(const std::string& name) {
  std::string base = path_name_part(name);
  std::size_t dot = base.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = upper(base.substr(dot));
  return ext == ".EXE" || ext == ".COM" || ext == ".SYS" || ext == ".OBJ" || ext == ".LIB" ||
         ext == ".BIN";
}

}  // namespace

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
        options.buffer_lines = std::stoi(sw.substr(2).substr(0, 6));
        line_switch = true;
      } else if (sw == "N") {
        options.numbers = true;
        line_switch = true;
      } else if (sw == "A") {
        options.abbreviate = true;
        line_switch = true;
      } else if (sw == "C") {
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
  if (options.buffer_lines < options.resync_lines) options.buffer_lines = options.resync_lines;
  options.binary = binary_switch || (!line_switch && binary_extension(files[0]));
  std::string data[2];
  for (int k = 0; k < 2; ++k) {
    if (!read_file(files[k], data[k])) {
      std::fprintf(io.err, "FC: cannot open %s - No such file or directory\n", files[k].c_str());
      return 2;
    }
  }
  std::string out;
  int status = fc_compare(data[0], data[1], files[0], files[1], options, out);
  std::fwrite(out.data(), 1, out.size(), io.out);
  std::fflush(io.out);
  return status;
}
