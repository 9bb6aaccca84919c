// Starting the host layer's worker threads. Private to host/dos.
#pragma once

// Starts detached threads running `run` until `started` reaches `wanted`.
// Signals are for the program's thread, where its handlers and the calls they
// interrupt are: the workers start with every signal blocked. False when a
// thread could not be started (those started go on).
bool start_worker_threads(int& started, int wanted, void (*run)());
