#include "app/ui/ProcessEnd.h"

#include "app/Loggers.h"
#include "app/ui/LogFile.h"
#include "media/base/DetachedThreads.h"

#include <cstdio>
#include <unistd.h>

int ProcessEnd::afterApplication(int status)
{
    // The session is given up already, so this wait holds no one up.
    DetachedThreads::waitUntilNone(letGoPatienceMs);
    if (const int waiting = DetachedThreads::running(); waiting > 0) {
        // Nothing is left to save.
        qCInfo(sessionLogger, "%d media reader(s) still wait on a disk; ending without them", waiting);
        LogFile::uninstall();
        std::fflush(nullptr);
        ::_exit(status);
    }
    LogFile::uninstall();
    return status;
}
