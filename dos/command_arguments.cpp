// The arguments of an internal command: its names and its switches.
#include <cstdio>
#include <string>
#include <vector>

#include "dos/tools.h"

// Sorts the arguments into names and switches, stopping with a message at the first unknown
// switch, then checks that there are between one and max_names names.
bool command_arguments(const std::vector<std::string>& args,
                       std::initializer_list<std::string_view> allowed, std::size_t max_names,
                       ToolIO io, CommandArguments& out) {
  out = CommandArguments{};
  for (const std::string& a : args) {
    if (a.empty() || a[0] != '/') {
      out.names.push_back(a);
      continue;
    }
    // Switches are compared and stored in upper case, so `allowed` and the argument of has() must
    // be upper case too.
    std::string sw = upper(a);
    bool known = false;
    for (std::string_view k : allowed) known = known || sw == k;
    if (!known) {
      std::fprintf(io.err, "Invalid switch - %s\n", a.c_str());
      return false;
    }
    out.switches.push_back(sw);
  }
  if (out.names.empty()) {
    std::fprintf(io.err, "Required parameter missing\n");
    return false;
  }
  if (out.names.size() > max_names) {
    // Counting from 0, names[max_names] is the first name too many.
    std::fprintf(io.err, "Too many parameters - %s\n", out.names[max_names].c_str());
    return false;
  }
  return true;
}

bool CommandArguments::has(std::string_view sw) const {
  for (const std::string& s : switches)
    if (s == sw) return true;
  return false;
}
