#pragma once
// Waiting on a condition in tests: polls `done` until it holds or timeoutMs
// passes, letting Qt deliver events in between (queued signals, socket and
// process notifications). Returns whether the condition held. Main thread.
#include <functional>

namespace zvtest {

bool WaitFor(const std::function<bool()>& done, int timeoutMs, int pollMs = 10);

} // namespace zvtest
