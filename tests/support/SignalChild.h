#pragma once

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

// Sends `signal` to a child process; -1 (ESRCH) when it is not running. A
// QProcess that has ended reports process id 0, and kill(0, …) would signal
// the test's whole process group: the test runner with it, stopped for good
// by a SIGSTOP.
inline int signalChild(const QProcess &child, int signal)
{
    const pid_t pid = pid_t(child.processId());
    if (pid <= 0) {
        errno = ESRCH;
        return -1;
    }
    return ::kill(pid, signal);
}
