#include "media/base/DetachedThreads.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_mutex;
std::condition_variable g_ended;
int g_running = 0;
bool g_waitRegistered = false;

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
    bool registerWait = false;
    {
        std::lock_guard lock(g_mutex);
        ++g_running;
        registerWait = !g_waitRegistered && QCoreApplication::instance();
        g_waitRegistered = g_waitRegistered || registerWait;
    }
    if (registerWait)
        qAddPostRoutine(waitAtApplicationEnd);
}

void DetachedThreads::ended()
{
    {
        std::lock_guard lock(g_mutex);
        --g_running;
    }
    g_ended.notify_all();
}

int DetachedThreads::running()
{
    std::lock_guard lock(g_mutex);
    return g_running;
}

bool DetachedThreads::waitUntilNone(int milliseconds)
{
    std::unique_lock lock(g_mutex);
    return g_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return g_running == 0; });
}
