#pragma once

#include "media/base/MediaFileInput.h"
#include "support/TestMedia.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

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
    explicit StallingDisk(QString folder) : m_state(std::make_shared<State>(std::move(folder)))
    {
        MediaFileInput::setCallHook([state = m_state](const QString &path) { return state->call(path); });
    }
    // A reader still inside a call (or about to make one) keeps what the
    // call touches: the disk may go before it.
    ~StallingDisk()
    {
        answer();
        MediaFileInput::setCallHook({});
    }
    StallingDisk(const StallingDisk &) = delete;
    StallingDisk &operator=(const StallingDisk &) = delete;

    void stall()
    {
        std::unique_lock lock(m_state->mutex);
        m_state->stalled = true;
    }
    // Answers again: stalled calls go on.
    void answer()
    {
        std::unique_lock lock(m_state->mutex);
        m_state->stalled = false;
        m_state->changed.notify_all();
    }
    // Every call fails with `error` from now on (stalled ones too); 0 heals it.
    void fail(int error)
    {
        std::unique_lock lock(m_state->mutex);
        m_state->error = error;
        m_state->changed.notify_all();
    }

    // A call under the folder, for a hook that names no path (the disk
    // questions' hook, say): it stalls and fails as the disk does.
    std::function<void()> pathlessHook() const
    {
        return [state = m_state] { state->call(state->folder); };
    }

    // Calls inside the disk now, waiting.
    int stalledCalls() const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->waiting;
    }
    // Calls made on the application's (the window's) thread.
    int callsOnWindowThread() const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->windowCalls;
    }

private:
    struct State
    {
        explicit State(QString under) : folder(std::move(under)) {}

        int call(const QString &path)
        {
            if (!path.startsWith(folder))
                return 0;
            std::unique_lock lock(mutex);
            if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
                ++windowCalls;
            if (!stalled || error != 0)
                return error;
            QDeadlineTimer guard(guardMs);
            ++waiting;
            while (stalled && error == 0) {
                if (changed.wait_for(lock, guard.remainingTimeAsDuration()) == std::cv_status::timeout)
                    break;
            }
            --waiting;
            return error;
        }

        const QString folder;
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool stalled = false;
        int error = 0;
        int waiting = 0;
        int windowCalls = 0;
    };
    const std::shared_ptr<State> m_state;
};

// A clip on such a disk: a copy of the 4 s test pattern in a folder of its own.
struct DiskFootage
{
    QTemporaryDir dir;
    QString path = TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), dir.path());
    StallingDisk disk{dir.path()};
};
