/*
 * Holds the process-wide disk hook, set and read under one mutex.
 */
#include "library/DiskQuestion.h"

#include <mutex>

namespace {

std::mutex g_hookMutex;
std::function<void()> g_hook;

} // namespace

void DiskQuestion::setHook(std::function<void()> hook)
{
    const std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

void DiskQuestion::beforeQuestion()
{
    std::function<void()> hook;
    {
        const std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    // Called outside the lock, so a hook that waits never blocks setHook.
    if (hook)
        hook();
}
