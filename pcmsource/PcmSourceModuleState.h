#pragma once
// State the PCM source module shares among all its filters while it is loaded: the first-run
// flag (false at every load; set once the first sample of any pin found its filter running) and
// the lock that serialises the pins' time stamping. Both are made when the module is loaded and
// go when it is unloaded.
//
// Threads: the flag is atomic (written by one streaming thread, read by all); the lock is a leaf.
#include <mutex>

namespace PcmSourceModuleState {
bool FirstRunDone();
void SetFirstRunDone();
std::mutex& StampingLock();
} // namespace PcmSourceModuleState
