// Temporary files of copies, named so that a later copy can tell whose they
// are: ".~keldar.MARK.PID.N.NAME.tmp", MARK telling the running kernel and the
// PID namespace the process number belongs to. Private to host/dos.
#pragma once

#include <string>

// The name of this process's temporary file for `name`, attempt `attempt`.
std::string temporary_name(const std::string& name, unsigned attempt);
// What the temporary names of process `pid` of this machine's PID namespace
// begin with: ".~keldar.MARK.PID.".
std::string temporary_prefix(long pid);
// True when the name looks like a temporary file of a copy (a cheap first test).
bool may_be_leftover(const char* name);
// Removes the entry `name` of the directory `dir` when it is a temporary file
// of a copy made here (this kernel, this PID namespace) by a process that is
// gone: a regular file of this user. True when it was removed. A temporary
// whose process lives, one made elsewhere and a user's file that only looks
// like one are never removed; nothing is while removal is off.
bool remove_if_leftover(int dir, const char* name);
// Removes every such leftover of the directory, once per directory and process.
void sweep_leftovers(int dir);
