// What changed in directories between two looks, as the kernel reports it.
// Private to host/dos (see dos_change_follow in dos.h).
#pragma once

#include <cstdint>
#include <string_view>

// Follows the directory open as `fd` from now on, while the journal is on:
// called before its names and entries are read ahead on a worker, so that
// whatever changes in it after that read is reported. Any thread.
void change_journal_follow_fd(int fd, unsigned long long dev, unsigned long long ino);

// A count that moves each time the journal begins to follow a directory:
// taken before a directory is looked at, it tells later whether the journal
// was following it already. Any thread.
std::uint64_t change_journal_serial();
// True when the journal has followed the directory `dev`:`ino` without a gap
// since before `serial` was taken and no change has come for `name` (whatever
// its case): what was read of the entry since then still stands. Any thread.
bool change_journal_unchanged(unsigned long long dev, unsigned long long ino, std::uint64_t serial,
                              std::string_view name);
