#pragma once

#include <functional>

// Threads that nobody joins: media work that its owner let go, because a
// disk may hold one of its reads for as long as it likes. Each ends by
// itself once its call returns. The count tells the end of the process
// whether such work is still out: the program then ends at once (_exit)
// rather than destroy what those threads may still touch; an application
// object that is destroyed normally (tests) first waits for them a while.
//
// Thread-safe.
namespace DetachedThreads {

// A thread that will end by itself was started; ended() when it did.
void started();
void ended();
// Runs `work` on a thread of its own, counted until `work` has returned
// and what it held is destroyed. Whatever `work` reaches must outlive it
// (shared state, never its starter).
void start(std::function<void()> work);
// How many are still running.
int running();
// Waits until none runs, at most `milliseconds`; whether none runs.
bool waitUntilNone(int milliseconds);

} // namespace DetachedThreads
