#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

// What the file calls of one reader are doing (the look-ups, opens and reads
// of its media files), shared by the reader's owner and the threads that
// read for it. A disk that stops answering (a USB disk spinning up, a
// network share that hangs) holds a call for seconds, and a call handed to
// the kernel cannot be taken back: the owner can only see how long the
// oldest call has waited, stop the reader's later calls, and learn that a
// call failed because the file or its volume went away.
//
// A thread reads for a watch while it holds a Bind of it; the media files'
// inputs (MediaFileInput) report to the watch of the thread they are read
// on. Thread-safe.
class ReadWatch
{
public:
    // The owner's side.
    // Every later call of the watch's readers fails at once (interrupted);
    // a call under way is left to return by itself.
    void stop() { m_stopped.store(true); }
    bool isStopped() const { return m_stopped.load(); }
    // How long the oldest call under way has waited; 0 when none is.
    qint64 waitingMs() const;
    // The error of the first call that failed because the file or its volume
    // is gone (0: none), and the file's path.
    int lostError() const { return m_lostError.load(); }
    QString lostPath() const;
    // How long, in all, the calls that a disk held (each answered after at
    // least heldCallMs) have waited: time in which a player's picture stood
    // still, which its clock does not count as played.
    static constexpr int heldCallMs = 250;
    qint64 heldMs() const { return m_heldNs.load() / 1000000; }

    // The readers' side. Binds the watch to the calling thread while it lives.
    class Bind
    {
    public:
        explicit Bind(std::shared_ptr<ReadWatch> watch);
        ~Bind();
        Bind(const Bind &) = delete;
        Bind &operator=(const Bind &) = delete;

    private:
        std::shared_ptr<ReadWatch> m_watch;
        ReadWatch *m_previous;
    };
    // The watch bound to the calling thread, or none.
    static ReadWatch *current();

    // One file call of the calling thread, timed by the thread's watch.
    class Call
    {
    public:
        Call();
        ~Call();
        Call(const Call &) = delete;
        Call &operator=(const Call &) = delete;

    private:
        ReadWatch *m_watch;
        std::multiset<qint64>::iterator m_entry;
    };

    // A call of `path` failed with `error` (an errno value): noted when the
    // error means that the file or its volume is gone.
    void noteFailure(int error, const QString &path);
    // ENOENT, ENODEV, EIO, ENOTCONN and ESTALE: the file was removed, or its
    // disk was pulled, died or its share went away.
    static bool meansGone(int error);

private:
    std::atomic_bool m_stopped{false};
    std::atomic_int m_lostError{0};
    std::atomic<qint64> m_heldNs{0};
    mutable std::mutex m_mutex;
    std::multiset<qint64> m_callsSince; // monotonic nanoseconds at each call's start
    QString m_lostPath;
};
