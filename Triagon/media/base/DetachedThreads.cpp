#include "media/base/DetachedThreads.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct State
{
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    bool waitRegistered = false;
};

State &state()
{
    // Never destroyed: a thread let go may still end while the process
    // ends, after exit() has destroyed what has static storage.
    static State *const shared = new State;
    return *shared;
}

// A normal end of the application (not the program's, which ends at once
// when threads are still out) gives them the time to end that a call that
// returns needs.
void waitAtApplicationEnd()
{
    DetachedThreads::waitUntilNone(10000);
}

} // namespace

void DetachedThreads::started()
{
    State &s = state();
    bool registerWait = false;
    {
        std::lock_guard lock(s.mutex);
        ++s.running;
        registerWait = !s.waitRegistered && QCoreApplication::instance();
        s.waitRegistered = s.waitRegistered || registerWait;
    }
    if (registerWait)
        qAddPostRoutine(waitAtApplicationEnd);
}

void DetachedThreads::ended()
{
    State &s = state();
    // Told under the lock: a waiter that sees the count reach 0 returns only
    // once this thread has let go of the lock, never while it is still
    // inside the broadcast.
    std::lock_guard lock(s.mutex);
    --s.running;
    s.ended.notify_all();
}

void DetachedThreads::start(std::function<void()> work)
{
    started();
    try {
        std::thread([work = std::move(work)]() mutable {
            work();
            work = nullptr;
            ended();
        }).detach();
    } catch (...) {
        // No thread was made: nothing is out.
        ended();
        throw;
    }
}

int DetachedThreads::running()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    return s.running;
}

bool DetachedThreads::waitUntilNone(int milliseconds)
{
    State &s = state();
    std::unique_lock lock(s.mutex);
    return s.ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [&s] { return s.running == 0; });
}
