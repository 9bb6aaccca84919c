// Two path arguments into two sides: a directory each and one common pattern.
#include <cstdio>

#include "app/front/front.h"
#include "host/dos/dos.h"

namespace {

std::string invalid_message(std::string_view arg) {
  return "Invalid directory or file(s) '" + std::string(arg) + "'\n";
}

// A character that cannot stand in a DOS path; such an argument would not
// name a file and could not be written into a command line safely.
bool has_bad_char(std::string_view arg) {
  for (unsigned char c : arg) {
    if (c < 32 || c == '"' || c == '<' || c == '>' || c == '|') return true;
  }
  return false;
}

void trace_side(int n, std::string_view arg, const PathSpec& side) {
  std::string a(arg);
  trace("path%d=%s, p%d->full=%s, p%d->drive=%s, p%d->dir=%s,p%d->fname=%s, p%d->fext=%s\n", n,
        a.c_str(), n, side.full.c_str(), n, side.drive.c_str(), n, side.dir.c_str(), n,
        side.fname.c_str(), n, side.fext.c_str());
  trace("p%d->file=%s\n", n, side.file.c_str());
}

// A drive that is not mapped does not exist: a side on it names nothing,
// with or without a directory, and is never read as an empty directory.
bool on_mapped_drive(const std::string& full) {
  return !full.empty() && dos_drive_mapped(full[0] - 'A' + 1);
}

bool resolve_side(int n, std::string_view arg, PathSpec& side, std::string& message) {
  side = PathSpec{};
  if (has_bad_char(arg) || !dos_full_path(arg, side.full) || !on_mapped_drive(side.full)) {
    message = invalid_message(arg);
    return false;
  }
  split_into(side);
  trace_side(n, arg, side);
  return true;
}

// Whether a side names a directory; a directory gets its trailing backslash.
bool names_directory(int n, std::string_view arg, PathSpec& side) {
  if (side.fname.empty()) {
    trace("append%d TRUE since p%d->fname[0] NULL\n", n, n);
    return true;
  }
  // A name with wildcards is always a pattern: no directory can be named so,
  // and "*" matches the "." entry first.
  if (dos_has_wildcards(side.file)) return false;
  FindRecord rec;
  if (dos_find_first(side.full, ATTR_ALL_KINDS, rec) != 0) {
    side.full += '\\';
    if (n == 1) {
      trace("append1 TRUE there are no files or directory '%s'\n", side.full.c_str());
    } else {
      trace("append2 TRUE since there are no files or directory '%s'\n", side.full.c_str());
    }
    return true;
  }
  bool directory = (rec.attrib & ATTR_DIRECTORY) != 0;
  dos_find_close(rec);
  if (directory && arg.find("*.") == std::string_view::npos) {
    side.full += '\\';
    trace("append%d TRUE since subdir and not *.\n", n);
    return true;
  }
  return false;
}

}  // namespace

void split_into(PathSpec& side) {
  SplitPath parts = dos_split_path(side.full);
  side.drive = parts.drive;
  side.dir = parts.dir;
  side.fname = parts.name;
  side.fext = parts.ext;
  side.file = side.fname + side.fext;
}

int resolve_paths(std::string_view arg1, std::string_view arg2, PathSpec& side1, PathSpec& side2,
                  std::string& message) {
  if (!resolve_side(1, arg1, side1, message)) return 1;
  if (!resolve_side(2, arg2, side2, message)) return 1;

  bool append1 = names_directory(1, arg1, side1);
  bool append2 = names_directory(2, arg2, side2);

  if (append1 && append2) {
    side1.full += "*.*";
    side2.full += "*.*";
  } else if (append1) {
    side1.full += side2.file;
  } else if (append2) {
    side2.full += side1.file;
  } else if (side1.file != side2.file) {
    message = "Confusing! please specify the same files";
    return 1;
  }

  // A side longer than DOS allows cannot be searched or named in a command.
  if (side1.full.size() > DOS_MAX_PATH) {
    message = invalid_message(arg1);
    return 1;
  }
  if (side2.full.size() > DOS_MAX_PATH) {
    message = invalid_message(arg2);
    return 1;
  }

  split_into(side1);
  trace_side(1, arg1, side1);
  split_into(side2);
  trace_side(2, arg2, side2);
  return 0;
}

namespace {

char fold_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_upper(a[i]) != fold_upper(b[i])) return false;
  return true;
}

}  // namespace

std::string typed_spelling(std::string_view dos_path) {
  for (const std::string* typed : {&path1_typed, &path2_typed}) {
    std::string full;
    if (!dos_full_path(*typed, full) || full.size() < dos_path.size()) continue;
    // The path itself or one of the directories leading to it.
    bool whole_components = full.size() == dos_path.size() || full[dos_path.size()] == '\\';
    std::string_view head(full.data(), dos_path.size());
    if (whole_components && same_ignoring_case(head, dos_path)) return std::string(head);
  }
  return std::string(dos_path);
}
