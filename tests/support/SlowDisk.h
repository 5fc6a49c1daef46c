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
        stopWatching();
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
        stopWatching();
        const pid_t thread = pid_t(::syscall(SYS_gettid));
        const pid_t disk = pid_t(m_disk.processId());
        m_watching = true;
        m_watch = std::thread([this, thread, disk] {
            const QString task = QStringLiteral("/proc/self/task/%1/").arg(thread);
            while (m_watching) {
                QFile wchan(task + QStringLiteral("wchan"));
                const QByteArray waitsIn = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray();
                if (m_stalled && (waitsIn.startsWith("request_wait_answer") || waitsIn.startsWith("fuse_"))) {
                    QFile stack(task + QStringLiteral("stack"));
                    const QString wait = QString::fromLatin1(stack.open(QIODevice::ReadOnly) ? stack.readAll() : waitsIn);
                    {
                        std::lock_guard lock(m_waitMutex);
                        if (m_wait.isEmpty())
                            m_wait = wait;
                    }
                    if (disk > 0)
                        ::kill(disk, SIGCONT);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    void stopWatching()
    {
        m_watching = false;
        if (m_watch.joinable())
            m_watch.join();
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
    std::thread m_watch;
    std::atomic<bool> m_watching = false;
    std::atomic<bool> m_stalled = false;
    mutable std::mutex m_waitMutex;
    QString m_wait;
};
