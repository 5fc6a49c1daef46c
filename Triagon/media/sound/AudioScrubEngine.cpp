/*
 * Plays short, faded slices of a clip's decoded sound. playSnippet maps a time to a window. When
 * that window is not cached, it queues a decode and returns, so a later hover plays it. Decodes
 * run on detached threads and come back to the engine's thread through windowLoaded, with at most
 * maxDecodes at once; the others wait in order. cacheBuffer stores windows and evicts whole clips
 * from the front of m_cacheOrder, first by count and then by byte budget.
 */
#include "media/sound/AudioScrubEngine.h"

#include "app/Loggers.h"
#include "media/base/DetachedThreads.h"
#include "media/sound/AudioDeviceSink.h"
#include "media/decode/AudioStreamDecoder.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

// The device sink gets a 0.5 s queue, far more than one 0.08 s snippet.
AudioScrubEngine::AudioScrubEngine(QObject *parent)
    : AudioScrubEngine(std::make_unique<AudioDeviceSink>(sampleRate, channelCount, 0.5), defaultCacheBytes, parent)
{
}

AudioScrubEngine::AudioScrubEngine(std::unique_ptr<PcmSink> output, qint64 cacheBytes, QObject *parent)
    : QObject(parent), m_output(std::move(output)), m_cacheBudget(std::max<qint64>(0, cacheBytes))
{
    init();
}

AudioScrubEngine::~AudioScrubEngine()
{
    // Never waits: a decode whose read a disk holds ends by itself.
    m_link->cut();
    // Releases the sink explicitly, before the remaining members are destroyed.
    m_output.reset();
}

void AudioScrubEngine::init()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // A monotonic clock: the wall clock may jump (time zone, NTP), which
    // would hold the throttle shut or open.
    m_clock = [timer] { return double(timer->nsecsElapsed()) / 1e9; };
    QString error;
    // A failed start is logged only by the first failing caller in the process; playSnippet tries
    // start again on later snippets.
    if (!m_output->start(&error) && AudioDeviceSink::claimFailureLog())
        qCCritical(audioLogger, "Failed to start scrub audio engine: %s", qUtf8Printable(error));
}

void AudioScrubEngine::setClock(std::function<double()> clock)
{
    // An empty function is ignored, so the current clock stays.
    if (clock)
        m_clock = std::move(clock);
}

bool AudioScrubEngine::isCached(const QString &path) const
{
    return m_bufferCache.contains(path);
}

int AudioScrubEngine::windowFor(const ClipAudio *clip, double seconds) const
{
    // NaN, infinity and negative times all map to window 0.
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    const double index = std::floor(seconds / windowSeconds);
    // Capped so that a huge time cannot overflow int. For example, 95 s gives floor(95 / 30) = 3,
    // which becomes 2 if the clip's lastWindow is 2.
    int window = index > 1e6 ? 1000000 : int(index);
    if (clip && clip->lastWindow)
        window = std::min(window, *clip->lastWindow);
    return window;
}

void AudioScrubEngine::preloadBuffer(const QString &path)
{
    if (m_bufferCache.contains(path) || m_loadingTasks.contains(path))
        return;
    load(path, 0);
}

void AudioScrubEngine::load(const QString &path, int window)
{
    // Only one decode runs per clip. A request for another window of a clip that is loading is
    // dropped, not queued; the next hover asks again.
    if (m_loadingTasks.contains(path))
        return;
    if (const auto clip = m_bufferCache.constFind(path); clip != m_bufferCache.constEnd() && clip->windows.count(window))
        return;
    // The clip is marked as loading even while it waits for a free decode, so queued requests also
    // block duplicates; m_decodesStarted counts those too.
    m_loadingTasks.insert(path, window);
    ++m_decodesStarted;
    if (m_freeDecodes == 0) {
        m_decodesWaiting.emplace_back(path, window);
        return;
    }
    --m_freeDecodes;
    startDecode(path, window);
}

void AudioScrubEngine::startDecode(const QString &path, int window)
{
    DetachedThreads::start([link = m_link, self = this, path, window] {
        std::optional<Decoded> decoded;
        // Once the link is cut, the decode is skipped. The cancel flag lets a read that has
        // already started stop early.
        if (!link->isCut())
            decoded = loadWindow(path, window, link->cancelFlag());
        link->handBack([&] {
            QMetaObject::invokeMethod(
                self,
                [self, path, window, decoded = std::move(decoded)]() mutable { self->windowLoaded(path, window, std::move(decoded)); },
                Qt::QueuedConnection);
        });
    });
}

void AudioScrubEngine::windowLoaded(const QString &path, int window, std::optional<Decoded> decoded)
{
    // The decode's place goes straight to the earliest waiting.
    if (m_decodesWaiting.empty()) {
        ++m_freeDecodes;
    } else {
        const auto [nextPath, nextWindow] = m_decodesWaiting.front();
        m_decodesWaiting.pop_front();
        startDecode(nextPath, nextWindow);
    }
    // The clip is unmarked before the result is cached, so a later miss on another window can
    // start its own decode.
    m_loadingTasks.remove(path);
    const bool ok = decoded && !decoded->samples.isEmpty();
    // Without samples, a result that still reports a duration records where the sound ends, but
    // only for a clip already cached. For example, 65 s gives floor((65 - 1e-6) / 30) = 2; the
    // 1e-6 makes exactly 60 s give window 1.
    if (ok) {
        cacheBuffer(path, window, std::move(*decoded));
    } else if (decoded && decoded->duration > 0) {
        // Asked past the end: remember where the sound ends.
        if (auto clip = m_bufferCache.find(path); clip != m_bufferCache.end())
            clip->lastWindow = std::max(0, int(std::floor((decoded->duration - 1e-6) / windowSeconds)));
    }
    // Also emitted when nothing was decoded (failed open, seek or read), with decoded false.
    Q_EMIT bufferLoaded(path, ok);
}

std::optional<AudioScrubEngine::Decoded> AudioScrubEngine::loadWindow(const QString &path, int window, const std::atomic_bool *cancel)
{
    FFmpegAudioFormat format;
    format.sampleRate = sampleRate;
    format.channels = channelCount;
    format.sampleType = FFmpegAudioFormat::SampleType::Float;
    // Missing channels repeat the first one: a mono clip plays at full level on both sides.
    format.mapping = FFmpegAudioFormat::ChannelMapping::Direct;
    AudioStreamDecoder decoder;
    const AudioStreamDecoder::OpenResult opened = decoder.open(path, format);
    if (opened == AudioStreamDecoder::OpenResult::Failed) {
        qCCritical(audioLogger, "Scrub audio: cannot read %s: %s", qUtf8Printable(QFileInfo(path).fileName()),
                   qUtf8Printable(decoder.errorText()));
        return std::nullopt;
    }
    // Open results other than Opened and Failed return nothing, without a log line.
    if (opened != AudioStreamDecoder::OpenResult::Opened)
        return std::nullopt;
    // From the window's start on the clip's clock, the first window too:
    // the sound is placed where the pictures are.
    if (!decoder.seek(window * windowSeconds))
        return std::nullopt;
    // One window plus its overlap: (30 + 0.1) × 44100 = 1,327,410 frames.
    const qint64 frames = qint64((windowSeconds + windowOverlapSeconds) * sampleRate);
    QByteArray data;
    data.reserve(frames * format.bytesPerFrame());
    decoder.read(data, frames, cancel);
    // The window keeps whatever read produced, even a short read; only failed() discards it.
    if (decoder.failed())
        return std::nullopt;
    Decoded decoded;
    decoded.reachesEnd = decoder.atEnd();
    decoded.duration = decoder.durationSeconds();
    // The bytes are reinterpreted as floats; trailing bytes short of one float are dropped.
    decoded.samples.resize(data.size() / qsizetype(sizeof(float)));
    std::memcpy(decoded.samples.data(), data.constData(), size_t(decoded.samples.size()) * sizeof(float));
    return decoded;
}

void AudioScrubEngine::cacheBuffer(const QString &path, int window, Decoded decoded)
{
    ClipAudio &clip = m_bufferCache[path];
    // A replaced window's bytes are subtracted first, so m_cachedBytes stays the sum of every
    // stored window.
    if (auto old = clip.windows.find(window); old != clip.windows.end()) {
        m_cachedBytes -= old->second.samples.size() * qint64(sizeof(float));
        clip.windows.erase(old);
    }
    const qint64 bytes = decoded.samples.size() * qint64(sizeof(float));
    clip.windows.emplace(window, Window{std::move(decoded.samples), ++m_insertions, decoded.reachesEnd});
    m_cachedBytes += bytes;
    // reachesEnd always sets lastWindow. The estimate from duration only fills it while it is
    // unknown, and never below the window just stored.
    if (decoded.reachesEnd)
        clip.lastWindow = window;
    else if (decoded.duration > 0 && !clip.lastWindow)
        clip.lastWindow = std::max(window, int(std::floor((decoded.duration - 1e-6) / windowSeconds)));

    // The clip moves to the back, so the order follows the latest stored window, not the latest
    // snippet played.
    m_cacheOrder.removeAll(path);
    m_cacheOrder.append(path);

    const auto evictClip = [this](const QString &victim) {
        const auto it = m_bufferCache.find(victim);
        if (it != m_bufferCache.end()) {
            for (const auto &[index, w] : it->windows)
                m_cachedBytes -= w.samples.size() * qint64(sizeof(float));
            m_bufferCache.erase(it);
        }
        m_cacheOrder.removeAll(victim);
    };
    while (m_cacheOrder.size() > maxCacheSize)
        evictClip(m_cacheOrder.first());
    // Other clips go first. Then this clip's other windows go, oldest insertion first. The new
    // window always stays, even when it alone exceeds the budget; with a budget of 0, only it
    // remains.
    while (m_cachedBytes > m_cacheBudget && !m_cacheOrder.isEmpty()) {
        if (m_cacheOrder.first() != path) {
            evictClip(m_cacheOrder.first());
            continue;
        }
        // Only this clip is left: drop its oldest other windows.
        ClipAudio &own = m_bufferCache[path];
        auto oldest = own.windows.end();
        for (auto it = own.windows.begin(); it != own.windows.end(); ++it) {
            if (it->first != window && (oldest == own.windows.end() || it->second.inserted < oldest->second.inserted))
                oldest = it;
        }
        if (oldest == own.windows.end())
            break;
        m_cachedBytes -= oldest->second.samples.size() * qint64(sizeof(float));
        own.windows.erase(oldest);
    }
}

void AudioScrubEngine::playSnippet(const QString &path, double seconds)
{
    const double now = m_clock();
    // m_lastSnippetTime is set only when a snippet is actually written, so misses do not hold the
    // throttle shut.
    if (m_lastSnippetTime && now - *m_lastSnippetTime < minSnippetInterval)
        return;

    const auto clip = m_bufferCache.constFind(path);
    const int windowIndex = windowFor(clip == m_bufferCache.constEnd() ? nullptr : &clip.value(), seconds);
    // On a miss nothing plays. An unknown clip asked at window 0 goes through preloadBuffer; every
    // other miss loads the needed window.
    if (clip == m_bufferCache.constEnd() || !clip->windows.count(windowIndex)) {
        if (clip == m_bufferCache.constEnd() && windowIndex == 0)
            preloadBuffer(path);
        else
            load(path, windowIndex);
        return;
    }
    if (!m_output->isRunning() && !m_output->start(nullptr))
        return;
    // The previous snippet stops here, even if nothing follows.
    m_output->clear();

    const Window &window = clip->windows.at(windowIndex);
    const qint64 length = window.samples.size() / channelCount;
    const qint64 snippetFrames = qint64(snippetDuration * sampleRate);
    const double offset = std::isfinite(seconds) ? seconds - windowIndex * windowSeconds : 0.0;
    const double position = std::clamp(offset * sampleRate, -1e12, 1e12);
    qint64 start = qint64(position); // toward zero
    // The start is pulled back so a full snippet fits before the window ends. For example, a
    // 2000-frame last window against 3528 snippet frames gives min(start, -1528), raised to 0, and
    // count = 2000.
    start = std::min(start, length - snippetFrames);
    start = std::max<qint64>(start, 0);
    const qint64 count = std::min(length - start, snippetFrames);
    if (count <= 0)
        return;

    QList<float> snippet(count * channelCount);
    std::memcpy(snippet.data(), window.samples.constData() + start * channelCount, size_t(snippet.size()) * sizeof(float));
    applyFades(snippet.data(), count, channelCount, sampleRate);
    m_output->write(snippet.constData(), count);

    m_lastSnippetTime = now;
    m_activeURL = path;
}

void AudioScrubEngine::stopPlayback()
{
    if (m_output)
        m_output->clear();
}

void AudioScrubEngine::applyFades(float *interleaved, qint64 frames, int channels, int rate)
{
    if (!interleaved || channels < 1)
        return;
    // Ramp length is min(frames / 2, 220) frames at 44100 Hz, so the two ramps never overlap; a
    // single frame gets no fade.
    const qint64 fade = std::min<qint64>(frames / 2, qint64(rate * fadeDuration));
    if (fade < 1)
        return;
    for (int c = 0; c < channels; ++c) {
        for (qint64 i = 0; i < fade; ++i) {
            // Gain runs from 0 up to (fade - 1) / fade, and the same gain is applied mirrored at
            // the end, so the first and last frames are silent.
            const float gain = float(i) / float(fade);
            interleaved[i * channels + c] *= gain;
            interleaved[(frames - 1 - i) * channels + c] *= gain;
        }
    }
}
