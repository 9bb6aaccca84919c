// Forgetting a directory index off the program's thread: its watch removed and
// its names freed by a worker. Private to host/dos.
#pragma once

#include "host/dos/dir_index.h"

// Hands over the watch `watch` on the notification queue `queue` and the names
// of a forgotten index; they are disposed of in batches, so that a few may
// wait a while. False when no worker can take them (in a child made by
// fork, or no thread could be started): the caller then does it itself.
// An event the watch still queues names a watch no index has, and is passed
// over; should the same directory be watched again before the worker removes
// this one, its new index learns of the removal from the queue like any other.
bool index_disposal_hand_over(int queue, int watch, DirNames& names);
