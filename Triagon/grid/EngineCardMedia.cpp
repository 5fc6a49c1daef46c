/*
 * Adapts the card media interface to the session's engines. Each call turns the URL into a local
 * path and forwards it to the thumbnail generator, waveform cache, scrub player pool or audio
 * scrub engine. When that engine is absent, the call gives a neutral answer instead: an empty
 * image, ticket 0, false, nullptr or nothing at all. Times that are not finite become the first
 * frame for posters, and seeks and snippets with such times are dropped.
 */
#include "grid/EngineCardMedia.h"

#include "media/sound/AudioScrubEngine.h"
#include "media/playback/ScrubPlayerPool.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/playback/VideoPlayer.h"
#include "media/sound/WaveformCache.h"

#include <cmath>

namespace {

// A time the generator can key: a broken duration asks for the first frame.
double posterSeconds(double seconds)
{
    return std::isfinite(seconds) ? seconds : 0.0;
}

} // namespace

QImage EngineCardMedia::cachedPoster(const QUrl &url, double seconds, const QSize &size) const
{
    if (!m_engines.thumbnailGenerator)
        return QImage();
    return m_engines.thumbnailGenerator->cachedPoster(url.toLocalFile(), posterSeconds(seconds), size);
}

CardMedia::PosterTicket EngineCardMedia::requestPoster(const QUrl &url, double seconds, const QSize &size, QObject *receiver,
                                                       std::function<void(const QImage &)> done)
{
    // Ticket 0 means no request was made, and withdrawPoster turns it away without asking the
    // generator.
    if (!m_engines.thumbnailGenerator)
        return 0;
    return m_engines.thumbnailGenerator->thumbnail(url.toLocalFile(), posterSeconds(seconds), size, receiver, std::move(done));
}

bool EngineCardMedia::withdrawPoster(PosterTicket ticket)
{
    // Short-circuits on ticket 0 or a missing generator, so only a real ticket ever reaches
    // withdraw.
    return ticket && m_engines.thumbnailGenerator && m_engines.thumbnailGenerator->withdraw(ticket);
}

bool EngineCardMedia::isWaitingOnDisk(const QUrl &url) const
{
    return m_engines.thumbnailGenerator && m_engines.thumbnailGenerator->isWaitingOnDisk(url.toLocalFile());
}

void EngineCardMedia::requestPeaks(const QUrl &url, QObject *receiver, std::function<void(const QList<AudioPeak> &)> done)
{
    if (!m_engines.waveformCache)
        return;
    m_engines.waveformCache->peaks(url.toLocalFile(), receiver, std::move(done));
}

std::shared_ptr<VideoPlayer> EngineCardMedia::scrubPlayer(const QUrl &url)
{
    if (!m_engines.scrubPlayerPool)
        return nullptr;
    return m_engines.scrubPlayerPool->player(url.toLocalFile());
}

void EngineCardMedia::seek(const std::shared_ptr<VideoPlayer> &player, double seconds)
{
    // A null player or a NaN or infinite time is dropped here, so the pool only sees finite seek
    // targets.
    if (!m_engines.scrubPlayerPool || !player || !std::isfinite(seconds))
        return;
    m_engines.scrubPlayerPool->seek(player, seconds);
}

void EngineCardMedia::preloadAudio(const QUrl &url)
{
    if (m_engines.audioScrubEngine)
        m_engines.audioScrubEngine->preloadBuffer(url.toLocalFile());
}

void EngineCardMedia::playSnippet(const QUrl &url, double seconds)
{
    if (m_engines.audioScrubEngine && std::isfinite(seconds))
        m_engines.audioScrubEngine->playSnippet(url.toLocalFile(), seconds);
}

void EngineCardMedia::stopSnippets()
{
    if (!m_engines.audioScrubEngine)
        return;
    m_engines.audioScrubEngine->stopPlayback();
    // The active URL is set to an empty string after playback stops, whatever it was before.
    m_engines.audioScrubEngine->setActiveURL(QString());
}
