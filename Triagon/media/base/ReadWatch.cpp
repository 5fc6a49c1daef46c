/*
 * Tracks one reader's file calls. Each Call puts its start time into a multiset under the watch's
 * mutex and takes it out when it ends, so the smallest entry gives the oldest call's wait, and
 * long calls add to the held total. Calls find their watch through a thread-local pointer that
 * Bind sets and restores.
 */
#include "media/base/ReadWatch.h"

#include <QElapsedTimer>

#include <cerrno>

namespace {

thread_local ReadWatch *t_current = nullptr;

qint64 nowNs()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference() * 1000000;
}

} // namespace

qint64 ReadWatch::waitingMs() const
{
    std::lock_guard lock(m_mutex);
    if (m_callsSince.empty())
        return 0;
    return std::max<qint64>(0, (nowNs() - *m_callsSince.begin()) / 1000000);
}

QString ReadWatch::lostPath() const
{
    std::lock_guard lock(m_mutex);
    return m_lostPath;
}

ReadWatch::Bind::Bind(std::shared_ptr<ReadWatch> watch) : m_watch(std::move(watch)), m_previous(t_current)
{
    t_current = m_watch.get();
}

ReadWatch::Bind::~Bind()
{
    t_current = m_previous;
}

ReadWatch *ReadWatch::current()
{
    return t_current;
}

ReadWatch::Call::Call() : m_watch(t_current)
{
    if (!m_watch)
        return;
    std::lock_guard lock(m_watch->m_mutex);
    // A multiset, because two calls can start in the same millisecond.
    m_entry = m_watch->m_callsSince.insert(nowNs());
}

ReadWatch::Call::~Call()
{
    if (!m_watch)
        return;
    std::lock_guard lock(m_watch->m_mutex);
    // Example: a call that took 300 ms adds 300 ms to the held total, while one that took 200 ms
    // adds nothing.
    if (const qint64 waited = nowNs() - *m_entry; waited >= qint64(heldCallMs) * 1000000)
        m_watch->m_heldNs += waited;
    m_watch->m_callsSince.erase(m_entry);
}

void ReadWatch::noteFailure(int error, const QString &path)
{
    if (!meansGone(error))
        return;
    std::lock_guard lock(m_mutex);
    int none = 0;
    // Only the first gone error is kept; the compare-exchange under the mutex keeps the error and
    // the path from the same failure.
    if (m_lostError.compare_exchange_strong(none, error))
        m_lostPath = path;
}

bool ReadWatch::meansGone(int error)
{
    return error == ENOENT || error == ENODEV || error == EIO || error == ENOTCONN || error == ESTALE;
}
