#pragma once

#include "media/base/MediaFileInput.h"
#include "support/TestMedia.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>

// A disk under the test's control, for the calls of the media files on it
// (their look-up and open, every read): it answers, stops answering (a USB
// disk spinning up, a share that hangs) until the test lets it go on, or
// fails every call with an error (a disk pulled out: ENOTCONN; a file
// removed: ENOENT). The media layer's own reads go through it
// (MediaFileInput's hook); everything else about the files is real.
// A stalled call goes on by itself after `guardMs`, so that code under test
// that waits for it fails the test instead of hanging it.
class StallingDisk
{
public:
    static constexpr int guardMs = 20000;

    // Calls of paths under `folder` go through this disk.
    explicit StallingDisk(QString folder) : m_folder(std::move(folder))
    {
        MediaFileInput::setCallHook([this](const QString &path) { return call(path); });
    }
    ~StallingDisk()
    {
        answer();
        MediaFileInput::setCallHook({});
    }
    StallingDisk(const StallingDisk &) = delete;
    StallingDisk &operator=(const StallingDisk &) = delete;

    void stall()
    {
        QMutexLocker lock(&m_mutex);
        m_stalled = true;
    }
    // Answers again: stalled calls go on.
    void answer()
    {
        QMutexLocker lock(&m_mutex);
        m_stalled = false;
        m_changed.wakeAll();
    }
    // Every call fails with `error` from now on (stalled ones too); 0 heals it.
    void fail(int error)
    {
        QMutexLocker lock(&m_mutex);
        m_error = error;
        m_changed.wakeAll();
    }

    // Calls inside the disk now, waiting.
    int stalledCalls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_waiting;
    }
    // Calls made on the application's (the window's) thread.
    int callsOnWindowThread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_windowCalls;
    }

private:
    int call(const QString &path)
    {
        if (!path.startsWith(m_folder))
            return 0;
        QMutexLocker lock(&m_mutex);
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            ++m_windowCalls;
        if (!m_stalled || m_error != 0)
            return m_error;
        QDeadlineTimer guard(guardMs);
        ++m_waiting;
        while (m_stalled && m_error == 0) {
            if (!m_changed.wait(&m_mutex, guard))
                break;
        }
        --m_waiting;
        return m_error;
    }

    const QString m_folder;
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_stalled = false;
    int m_error = 0;
    int m_waiting = 0;
    int m_windowCalls = 0;
};

// A clip on such a disk: a copy of the 4 s test pattern in a folder of its own.
struct DiskFootage
{
    QTemporaryDir dir;
    QString path = TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), dir.path());
    StallingDisk disk{dir.path()};
};
