// Temporary files of copies, named so that a later copy can tell whose they
// are: ".~keldar.PID.N.NAME.tmp". Private to host/dos.
#pragma once

#include <string>

// The name of this process's temporary file for `name`, attempt `attempt`.
std::string temporary_name(const std::string& name, unsigned attempt);
// True when the name looks like a temporary file of a copy (a cheap first test).
bool may_be_leftover(const char* name);
// Removes the entry `name` of the directory `dir` when it is a temporary file
// of a copy whose process is gone: a regular file of this user. True when it
// was removed. A temporary whose process lives is never removed.
bool remove_if_leftover(int dir, const char* name);
// Removes every such leftover of the directory, once per directory and process.
void sweep_leftovers(int dir);
