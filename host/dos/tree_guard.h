// The run's two tree roots and opens that follow no link below them. Private
// to host/dos.
#pragma once

#include <string>

// True when the host path lies strictly below one of the run's tree roots.
bool below_tree_root(const std::string& host_path);
// True when the host directory is one of the run's tree roots or lies below one.
bool within_tree(const std::string& host_dir);

// Opens the host directory with `flags` (O_PATH or O_RDONLY; O_DIRECTORY and
// O_CLOEXEC are added). Below a tree root, no link is followed in any
// component, the directory itself included (ELOOP or ENOTDIR then); elsewhere
// the directory is opened by its path. -1 with errno on failure.
int open_dir_guarded(const std::string& host_dir, int flags);

// Opens the directory holding the last component of `host_path` as
// open_dir_guarded does (O_PATH) and gives that component's name.
int open_parent_guarded(const std::string& host_path, std::string& name);

// A guarded open of a directory, worked out on the program's thread (which
// knows the roots) and made on any thread: `rel` relative to the held root
// `at`, following no link, or by its path where it lies below no root.
struct GuardedOpen {
  int at = -1;           // a held root; -1: `rel` is a path opened as it is
  std::string rel;       // "" for the root itself
  bool missing = false;  // below a root that does not exist (ENOENT)
};
// The open of the directory holding the last component of `host_path`, as
// open_parent_guarded makes it, and that component's name.
void plan_parent_guarded(const std::string& host_path, GuardedOpen& plan, std::string& name);
// Makes the planned open (O_PATH): -1 with errno on failure. The root's
// descriptor stays open until the roots are set anew or forgotten, which
// first waits for the copies under way.
int open_planned(const GuardedOpen& plan);

// Forgets the host directories of the tree roots (a new drive map).
void tree_roots_forget_hosts();

// Whether the kernel's beneath/no-link resolution (openat2) is used where it
// exists; off walks one component at a time (tests).
void tree_guard_use_openat2(bool on);
