#pragma once

#include <functional>

namespace corvane {

namespace platform::sim {

// Runs the work on a new thread and waits for it: how the simulated desktop calls the
// program's callbacks that the system calls off the main thread (process terminations,
// workspace completions, microphone answers, classifier results). The program must hop to the
// main queue itself; the wait keeps the tests deterministic.
void runOnWorkerThread(std::function<void()> work);

} // namespace platform::sim

} // namespace corvane
