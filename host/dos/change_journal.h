// What changed in directories between two looks, as the kernel reports it.
// Private to host/dos (see dos_change_follow in dos.h).
#pragma once

// Follows the directory open as `fd` from now on, while the journal is on:
// called before its names and entries are read ahead on a worker, so that
// whatever changes in it after that read is reported. Any thread.
void change_journal_follow_fd(int fd, unsigned long long dev, unsigned long long ino);
