/*
 * Holds the one process-wide budget, created on first use from the pooled player options. Seeks
 * count themselves in an atomic counter and draw frame threads from a shared allotment, without
 * taking the mutex. Open decoders live in a mutex-guarded list ordered by use: touch() moves a
 * worker to the back and asks the oldest others to release, and remove() takes a worker out once
 * it has closed.
 */
#include "media/playback/PooledDecoderBudget.h"

#include "media/playback/VideoPlayer.h"
#include "media/playback/VideoPlayerWorker.h"

#include <QThread>

#include <algorithm>

PooledDecoderBudget &PooledDecoderBudget::instance()
{
    static PooledDecoderBudget budget;
    return budget;
}

PooledDecoderBudget::PooledDecoderBudget()
    : m_limit(VideoPlayer::Options::pooledDecoderLimit()), m_threadLimit(VideoPlayer::Options::pooledThreadLimit()),
      m_seekThreads(QThread::idealThreadCount())
{
}

int PooledDecoderBudget::beginSeek(int wanted)
{
    // fetch_add returns the count before this seek, so adding one includes it: with two seeks
    // already running, contenders is 3.
    const int contenders = m_seeking.fetch_add(1) + 1;
    return m_seekThreads.takeAtOnce(wanted, contenders);
}

void PooledDecoderBudget::endSeek(int threads)
{
    m_seekThreads.give(threads);
    m_seeking.fetch_sub(1);
}

int PooledDecoderBudget::limit() const
{
    std::lock_guard lock(m_mutex);
    return m_limit;
}

void PooledDecoderBudget::setLimit(int decoders)
{
    std::lock_guard lock(m_mutex);
    // Values below 1 become 1, and the decoder just touched is always spared, so one decoder stays
    // open.
    m_limit = std::max(1, decoders);
}

int PooledDecoderBudget::threadLimit() const
{
    std::lock_guard lock(m_mutex);
    return m_threadLimit;
}

void PooledDecoderBudget::setThreadLimit(int threads)
{
    std::lock_guard lock(m_mutex);
    m_threadLimit = std::max(1, threads);
}

void PooledDecoderBudget::touch(VideoPlayerWorker *worker, int threads)
{
    std::lock_guard lock(m_mutex);
    m_open.remove_if([worker](const Open &open) { return open.worker == worker; });
    // Removing first and appending moves the worker to the most recent end, with no duplicate
    // entry; a thread count below 1 counts as 1.
    m_open.push_back(Open{worker, std::max(1, threads)});
    int decoders = 0;
    int allThreads = 0;
    for (const Open &open : m_open) {
        ++decoders;
        allThreads += open.threads;
    }
    // Walks from the least recently used end and stops once both totals fit. With a limit of 12
    // and 14 open, the two oldest other workers are asked.
    for (auto it = m_open.begin(); it != m_open.end() && (decoders > m_limit || allThreads > m_threadLimit); ++it) {
        if (it->worker == worker)
            continue;
        // Only asks: a worker closes its decoder when it is idle, and then
        // removes itself from the list.
        it->worker->requestRelease();
        // Counted as gone at once, though the worker stays listed until it removes itself, so this
        // call asks no more workers than it needs.
        --decoders;
        allThreads -= it->threads;
    }
}

void PooledDecoderBudget::remove(VideoPlayerWorker *worker)
{
    std::lock_guard lock(m_mutex);
    m_open.remove_if([worker](const Open &open) { return open.worker == worker; });
}

int PooledDecoderBudget::openCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_open.size());
}
