#include "library/PosterPrewarm.h"

#include "media/picture/FFmpegFrameConverter.h"
#include "media/posters/ThumbnailGenerator.h"

#include <utility>

struct PosterPrewarm::Run
{
    QList<Clip> clips;
    qsizetype next = 0;
    bool cancelled = false;
};

PosterPrewarm::PosterPrewarm(QObject &context, PosterSource posters, std::function<void()> finished)
    : m_context(context), m_posters(std::move(posters)), m_finished(std::move(finished))
{
}

qsizetype PosterPrewarm::limit(const QList<Clip> &clips, const PosterCache &cache)
{
    // Posters beyond what the cache keeps would push out the ones made
    // before them: the prewarm would evict its own work.
    qsizetype count = 0;
    qint64 bytes = 0;
    for (const Clip &clip : clips) {
        const QSize source = clip.width > 0 && clip.height > 0 ? QSize(clip.width, clip.height) : posterSize;
        const QSize fitted = FFmpegFrameConverter::fitSize(source, posterSize);
        bytes += FFmpegFrameConverter::imageBytes(fitted);
        if (count >= cache.countLimit() || bytes > cache.byteLimit())
            break;
        ++count;
    }
    return count;
}

void PosterPrewarm::restart(const QList<Clip> &clips)
{
    cancel();
    auto run = std::make_shared<Run>();
    for (const Clip &clip : clips) {
        if (!clip.isMissing)
            run->clips.append(clip);
    }
    // Without a poster generator there is nothing to make ahead of time.
    ThumbnailGenerator *generator = m_posters();
    run->clips.resize(generator ? limit(run->clips, generator->posterCache()) : 0);
    m_run = run;
    QMetaObject::invokeMethod(
        &m_context, [this, run] { next(run); }, Qt::QueuedConnection);
}

void PosterPrewarm::cancel()
{
    if (m_run) {
        m_run->cancelled = true;
        m_run.reset();
    }
}

void PosterPrewarm::next(const std::shared_ptr<Run> &run)
{
    if (run->cancelled)
        return;
    if (run->next >= run->clips.size()) {
        if (m_run == run)
            m_run.reset();
        m_finished();
        return;
    }
    const Clip &clip = run->clips[run->next++];
    const auto goOn = [this, run] {
        QMetaObject::invokeMethod(
            &m_context, [this, run] { next(run); }, Qt::QueuedConnection);
    };
    // A pipe or device is no regular file: the generator's open refuses it
    // without opening it (asked on its own thread, not here).
    const double seconds = posterTimeFraction * clip.duration;
    ThumbnailGenerator *generator = m_posters();
    // The cards on screen ask for their own posters before any made ahead
    // of time (they wait in front of background requests): a poster they
    // already have, or that is being made for them, is not asked for again.
    const bool cached = generator->posterCache().contains(ThumbnailGenerator::posterKey(clip.path(), seconds, posterSize));
    if (cached || generator->isCachedOrInFlight(clip.path(), seconds, posterSize)) {
        // Being made for a card: waited for here too, so that it is still
        // made (at the lowest priority) when the card withdraws its request.
        if (!cached)
            generator->thumbnail(
                clip.path(), seconds, posterSize, &m_context, [](const QImage &) {}, ThumbnailGenerator::Priority::Background);
        goOn();
        return;
    }
    // One poster at a time, at the lowest priority: the next request waits
    // for this one's answer. The generator caches the poster.
    generator->thumbnail(
        clip.path(), seconds, posterSize, &m_context, [this, run](const QImage &) { next(run); }, ThumbnailGenerator::Priority::Background);
}
