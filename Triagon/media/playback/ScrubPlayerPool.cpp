/*
 * Pools scrub players by file path in a hash, with a parallel list that orders the paths by use
 * and a reverse map from player to path. A player counts as pooled only while it is in that
 * reverse map. Per path, the pool tracks whether a seek is running, the newest time requested
 * meanwhile, and the completions still waiting. A finished seek runs the completions it covers and
 * starts the pending time, if any.
 */
#include "media/playback/ScrubPlayerPool.h"

#include "media/playback/VideoPlayer.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

ScrubPlayerPool::ScrubPlayerPool(int maxPoolSize, QObject *parent) : QObject(parent), m_maxPoolSize(std::max(1, maxPoolSize))
{
}

ScrubPlayerPool::~ScrubPlayerPool()
{
    purgePlayers();
}

std::shared_ptr<VideoPlayer> ScrubPlayerPool::player(const QString &path)
{
    if (const auto it = m_pool.constFind(path); it != m_pool.constEnd()) {
        // On a hit, the path moves to the most recently used end.
        m_accessOrder.removeOne(path);
        m_accessOrder.append(path);
        return it.value();
    }
    auto created = std::make_shared<VideoPlayer>(path, VideoPlayer::Options::pooledScrub());
    m_pool.insert(path, created);
    m_accessOrder.append(path);
    m_isSeeking.insert(path, false);
    // The reverse map lets seek() find the path from a bare pointer and tell whether the player is
    // still pooled.
    m_playerURLs.insert(created.get(), path);

    // With the default size of 24, creating a 25th path evicts the path at the front of the order.
    // The evicted path's completions are dropped and never run.
    while (m_pool.size() > m_maxPoolSize && !m_accessOrder.isEmpty()) {
        const QString oldest = m_accessOrder.takeFirst();
        if (const auto it = m_pool.constFind(oldest); it != m_pool.constEnd())
            release(it.value());
        m_pool.remove(oldest);
        m_isSeeking.remove(oldest);
        m_pendingSeekTime.remove(oldest);
        m_completions.remove(oldest);
    }
    return created;
}

void ScrubPlayerPool::release(const std::shared_ptr<VideoPlayer> &player)
{
    // Removing the player from the reverse map first makes any later seek() on it, and the
    // callback of a seek still in flight, return early.
    m_playerURLs.remove(player.get());
    player->pause();
    player->close();
}

void ScrubPlayerPool::seek(const std::shared_ptr<VideoPlayer> &player, double seconds, std::function<void()> completion)
{
    seek(player.get(), seconds, std::move(completion));
}

void ScrubPlayerPool::seek(VideoPlayer *player, double seconds, std::function<void()> completion)
{
    const auto found = m_playerURLs.constFind(player);
    if (!player || found == m_playerURLs.constEnd())
        return;
    const QString path = found.value();
    // The completion is queued even when the seek is only coalesced, so it runs with the seek that
    // carries the newer time.
    if (completion)
        m_completions[path].append(std::move(completion));
    if (m_isSeeking.value(path, false)) {
        // Only the newest time is kept; earlier pending times are overwritten.
        m_pendingSeekTime.insert(path, seconds);
        return;
    }
    m_isSeeking.insert(path, true);
    m_pendingSeekTime.remove(path);

    // A non-finite or negative time becomes 0.01; for example, -3 seeks to 0.01.
    const double target = std::isfinite(seconds) ? std::max(0.01, seconds) : 0.01;
    // Only the completions already waiting belong to this seek; later ones
    // wait for the seek that carries their time.
    const int satisfied = static_cast<int>(m_completions.value(path).size());
    // Guards against the pool being destroyed before the player reports back.
    QPointer<ScrubPlayerPool> self(this);
    player->seek(target, [self, player, path, satisfied](bool) {
        if (!self)
            return;
        // The player may have been evicted and the path pooled anew meanwhile.
        const auto current = self->m_playerURLs.constFind(player);
        if (current == self->m_playerURLs.constEnd())
            return;
        self->m_isSeeking.insert(path, false);
        auto &waiting = self->m_completions[path];
        // With satisfied 2 and three completions waiting, the first two run now and the third
        // stays for the pending seek.
        QList<std::function<void()>> done = waiting.mid(0, satisfied);
        waiting.remove(0, std::min<qsizetype>(satisfied, waiting.size()));
        if (waiting.isEmpty())
            self->m_completions.remove(path);
        if (const auto pending = self->m_pendingSeekTime.constFind(path); pending != self->m_pendingSeekTime.constEnd()) {
            const double next = pending.value();
            self->m_pendingSeekTime.remove(path);
            // The pending seek starts before the callbacks run, so a callback that seeks again is
            // coalesced behind it.
            self->seek(player, next);
        }
        for (const auto &callback : done)
            callback();
    });
}

void ScrubPlayerPool::purgePlayers()
{
    // Each player is paused and closed before the maps are cleared.
    for (const auto &player : std::as_const(m_pool))
        release(player);
    m_pool.clear();
    m_accessOrder.clear();
    m_isSeeking.clear();
    m_pendingSeekTime.clear();
    m_playerURLs.clear();
    m_completions.clear();
}
