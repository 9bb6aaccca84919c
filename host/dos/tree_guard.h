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

// Forgets the host directories of the tree roots (a new drive map).
void tree_roots_forget_hosts();

// Whether the kernel's beneath/no-link resolution (openat2) is used where it
// exists; off walks one component at a time (tests).
void tree_guard_use_openat2(bool on);
