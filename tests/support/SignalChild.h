#pragma once

#include <QFile>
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

// Whether a running child has its own handler for `signal` (the kernel's
// SigCgt mask): a program that is up and listening may not have installed
// its handlers yet, and a signal sent before that ends it by the default
// action, with nothing saved or given up.
inline bool catchesSignal(const QProcess &child, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(child.processId()));
    if (child.processId() <= 0 || !status.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (signal - 1) & 1U) != 0;
        }
    }
    return false;
}
