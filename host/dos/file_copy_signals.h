// Signals during a file copy: a signal that would end the process first
// removes the named temporary file; one the process handles itself, or Ctrl+C
// under dos_catch_interrupt, stops the copy so that it can clean up.
#pragma once

// Installs the copy's handlers for the lifetime of the guard and puts the
// previous ones back (a signal that stopped the copy is then raised again for
// them).
class CopySignalGuard {
 public:
  CopySignalGuard();
  ~CopySignalGuard();
  CopySignalGuard(const CopySignalGuard&) = delete;
  CopySignalGuard& operator=(const CopySignalGuard&) = delete;
};

// The named temporary file to remove on a fatal signal (nullptr: none).
void copy_signals_remember(const char* temp_path);

// Makes dos_copy_file use a named temporary file even where the file system
// offers unnamed ones (for tests of that path).
void copy_force_named_temporary(bool on);
bool copy_named_temporary_forced();

// True while the copy's handlers ignore SIGXFSZ where its action was the
// default: a program started meanwhile is to get the default back.
bool copy_signals_xfsz_replaced();

// True while a run holds the copy's handlers (dos_copy_signals_hold).
bool copy_signals_held();
