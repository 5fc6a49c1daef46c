#pragma once

#include "support/SignalChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Our slow FUSE disk (support/slowdisk/thrfs.c) over the folder `back` (THR_
// settings in `profile`, mount `options`), at `mountPoint`; stalled by
// stopping it, pulled out when it goes. Built where libfuse3 is (the test
// target then defines TRIAGON_SLOWDISK_BINARY); mounting it needs root and
// /dev/fuse.
//
// It can watch a thread (the window's, which stalls and resumes it): a call
// into the disk while it stalls waits there until it answers, so the watch
// cannot miss it. The watch then notes the wait and lets the disk go on, so
// that the test fails instead of hanging. Calls while the disk answers are
// not noted.
class SlowDisk
{
public:
    static constexpr int waitMs = 60000;

    // Why the disk cannot be mounted here; empty when it can.
    static QString unavailable()
    {
        const QString program = binary();
        if (program.isEmpty() || !QFileInfo::exists(program))
            return QStringLiteral("the slow disk was not built (no libfuse3)");
        if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0)
            return QStringLiteral("mounting FUSE needs root and /dev/fuse");
        return {};
    }

    SlowDisk(const QString &back, const QString &mountPoint, const QMap<QString, QString> &profile = {}, const QStringList &options = {})
        : m_mountPoint(mountPoint)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("THR_BACK"), back);
        for (auto setting = profile.begin(); setting != profile.end(); ++setting)
            environment.insert(setting.key(), setting.value());
        m_disk.setProcessEnvironment(environment);
        QDir().mkpath(mountPoint);
        QStringList arguments{QStringLiteral("-f")};
        for (const QString &option : options)
            arguments << QStringLiteral("-o") << option;
        m_disk.start(binary(), arguments << mountPoint);
    }
    ~SlowDisk()
    {
        m_watch = {};
        pull();
    }
    SlowDisk(const SlowDisk &) = delete;
    SlowDisk &operator=(const SlowDisk &) = delete;

    // Up, once `name` under it answers.
    bool waitUntilMounted(const QString &name) const
    {
        return QTest::qWaitFor([&] { return QFileInfo::exists(m_mountPoint + QLatin1Char('/') + name); }, waitMs);
    }
    void stall()
    {
        m_stalled = true;
        signalChild(m_disk, SIGSTOP);
    }
    void resume()
    {
        m_stalled = false;
        signalChild(m_disk, SIGCONT);
    }
    // From now on the calling thread is watched for a call that waits on the disk.
    void watchCallingThread()
    {
        const QString task = QStringLiteral("/proc/self/task/%1/").arg(::syscall(SYS_gettid));
        m_watch = std::jthread([this, task, disk = pid_t(m_disk.processId())](std::stop_token stop) {
            for (; !stop.stop_requested(); std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
                if (!m_stalled || !readAll(task + QStringLiteral("wchan")).startsWith("request_wait_answer"))
                    continue;
                std::lock_guard lock(m_waitMutex);
                if (m_wait.isEmpty())
                    m_wait = QString::fromLatin1(readAll(task + QStringLiteral("stack")));
                ::kill(disk, SIGCONT);
            }
        });
    }
    // What the watched thread first waited in, empty while it never waited on the disk.
    QString watchedThreadWait() const
    {
        std::lock_guard lock(m_waitMutex);
        return m_wait;
    }

    // Whatever still waits on it fails.
    void pull()
    {
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        m_disk.kill();
        m_disk.waitForFinished(waitMs);
    }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QString binary()
    {
#ifdef TRIAGON_SLOWDISK_BINARY
        return QStringLiteral(TRIAGON_SLOWDISK_BINARY);
#else
        return {};
#endif
    }

    QString m_mountPoint;
    QProcess m_disk;
    std::atomic<bool> m_stalled = false;
    mutable std::mutex m_waitMutex;
    QString m_wait;
    std::jthread m_watch;
};
