#include "media/base/IdleIoPriority.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// glibc has no wrapper for these calls.
constexpr int whoProcess = 1; // IOPRIO_WHO_PROCESS: with a thread id, that thread

int getPriority()
{
    return static_cast<int>(syscall(SYS_ioprio_get, whoProcess, static_cast<int>(gettid())));
}

bool setPriority(int priority)
{
    return syscall(SYS_ioprio_set, whoProcess, static_cast<int>(gettid()), priority) == 0;
}

} // namespace

IdleIoPriority::IdleIoPriority() : m_previous(getPriority())
{
    m_applied = m_previous >= 0 && setPriority(idleClass << classShift);
}

IdleIoPriority::~IdleIoPriority()
{
    if (m_applied)
        setPriority(m_previous);
}

int IdleIoPriority::currentThreadPriority()
{
    return getPriority();
}
