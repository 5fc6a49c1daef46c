#include "media/base/BackgroundThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

void BackgroundThread::lowerPriority(int nice)
{
    // The nice value the thread is known to have at least.
    thread_local int atLeast = 0;
    if (nice <= atLeast)
        return;
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current >= nice) {
        atLeast = current;
        return;
    }
    // Refused, it would be refused again: asked once.
    setpriority(PRIO_PROCESS, thread, nice);
    atLeast = std::max(nice, current);
}
