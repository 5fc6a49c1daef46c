/*
 * Plays a VideoPlayerWorker forwards and paces its frames by a clock. startPlayback sets the rate
 * and a wall-clock base at the frame on show, and at rate 1 it also starts sound. playbackStep is
 * called again and again with the worker's mutex held. Each call decodes ahead, then drops a late
 * frame, waits for a frame's time or shows the frame and reports its time. The clock counts the
 * sound sink's played frames while sound is active, else wall time scaled by the rate with held
 * time left out. When the sound runs dry, the wall clock takes over from the same media time.
 */
#include "media/playback/VideoPlayerWorker.h"

#include "app/Loggers.h"
#include "media/sound/AudioDeviceSink.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

// Playback of a VideoPlayerWorker: frames paced by the sound's clock (rate 1
// with sound) or by the wall clock, late frames dropped.

namespace {
// While playing late, show a frame at least this often even if it is late.
constexpr qint64 latePresentIntervalMs = 150;
// Sound is played at this format; the device converts if it must.
constexpr int playbackSampleRate = 48000;
constexpr int playbackChannels = 2;
// topUpAudio keeps 0.25 × 48000 = 12000 frames queued.
constexpr double audioQueueSeconds = 0.25;
} // namespace

void VideoPlayerWorker::startPlayback(double rate)
{
    noteNotBackwards();
    if (!ensureOpen(OpenFor::Seek))
        return;
    // Nothing shown yet: land on the first frame so that m_shownSeconds is a real start time.
    if (!m_hasShown && !land(0, 0, 0, true))
        return;
    if (m_shownIsLast) {
        // At the end already: nothing to play.
        const double seconds = m_shownSeconds;
        report([seconds](VideoPlayer *player) { player->onReachedEnd(seconds); });
        return;
    }
    m_rate = rate;
    m_playing = true;
    m_framePending = false;
    m_playCursor = FrameCache::unknown;
    // The wall clock is based first, so playback still runs if the sound cannot start.
    rebase(m_shownSeconds);
    // Only exactly rate 1 plays sound; any other rate is paced by the wall clock alone.
    if (rate == 1)
        startAudio(m_shownSeconds);
}

void VideoPlayerWorker::stopPlayback()
{
    m_playing = false;
    m_rate = 0;
    m_framePending = false;
    m_playCursor = FrameCache::unknown;
    stopAudio();
}

void VideoPlayerWorker::rebase(double mediaSeconds)
{
    m_clockBase = mediaSeconds;
    m_clockStart = m_wallClock.nsecsElapsed();
    // Later discounts count only held time after this point.
    m_heldSeen = m_watch->heldMs();
}

void VideoPlayerWorker::discountHeldReads()
{
    const qint64 held = m_watch->heldMs();
    if (!m_audioActive)
        m_clockStart += (held - m_heldSeen) * 1000000;
    m_heldSeen = held;
}

double VideoPlayerWorker::clock() const
{
    if (m_audioActive && m_sink)
        return m_audioBase + double(m_sink->playedFrames()) / playbackSampleRate;
    // A base of 3 s after 0.5 s of wall time at rate 2 gives 4 s.
    return m_clockBase + double(m_wallClock.nsecsElapsed() - m_clockStart) / 1e9 * m_rate;
}

void VideoPlayerWorker::playbackStep(std::unique_lock<std::mutex> &lock)
{
    // Decoding runs unlocked so that commands can queue; every return relocks, because the
    // caller's unique_lock expects the mutex held.
    lock.unlock();
    if (m_audioActive)
        topUpAudio();
    if (!m_framePending) {
        // The decoder decodes on only if it stands on the frame last taken for playback;
        // otherwise, as after a seek, it is put back at the frame on show.
        const bool following = m_playCursor != FrameCache::unknown && m_decoder.isOpen() && m_decoder.hasFrame()
                               && m_decoder.frameTimestamp() == m_playCursor;
        if (!following && !positionDecoderAtShown()) {
            stopPlayback();
            lock.lock();
            return;
        }
        if (!decodeNext()) {
            // The end: the player pauses there by itself.
            if (m_decoder.hasFrame() && m_decoder.frameTimestamp() != m_shownTimestamp)
                showDecoderFrame();
            m_shownIsLast = true;
            const double seconds = m_shownSeconds;
            stopPlayback();
            report([seconds](VideoPlayer *player) { player->onReachedEnd(seconds); });
            lock.lock();
            return;
        }
        m_playCursor = m_decoder.frameTimestamp();
        m_framePending = true;
    }
    const double frameTime = toSeconds(m_decoder.frameTimestamp());
    discountHeldReads();
    const double now = clock();
    // A frame that ends before the clock is dropped only if one was shown within the last 150 ms,
    // so a slow decoder still shows a frame at least that often.
    if (frameTime + m_frameDuration < now && m_wallClock.elapsed() - m_lastPresentMs < latePresentIntervalMs) {
        // Late: drop it. Far behind (fast rates on a slow decoder), jump to
        // the keyframe before the clock instead of decoding every frame.
        m_framePending = false;
        if (now - frameTime > 1.0) {
            const std::optional<qint64> keyframe = keyframeAtOrBefore(toTicks(now));
            // The jump is made only to a keyframe after the current frame; otherwise decoding goes
            // on frame by frame.
            if (keyframe && *keyframe > m_decoder.frameTimestamp() && m_decoder.seekKeyframe(now)) {
                m_playCursor = m_decoder.frameTimestamp();
                m_framePending = true;
            }
        }
        lock.lock();
        return;
    }
    if (frameTime > now) {
        const double speed = m_audioActive ? 1.0 : std::max(0.01, m_rate);
        // The media gap becomes wall time: a 0.4 s gap at rate 2 waits 0.2 s. The wait is capped
        // at 0.05 s so sound is topped up and commands are seen, and the rate is floored at 0.01.
        const double wait = std::min(0.05, (frameTime - now) / speed);
        lock.lock();
        // The wait ends early on abort or on a new command.
        m_wake.wait_for(lock, std::chrono::microseconds(qint64(wait * 1e6)), [this] { return m_abort.load() || !m_commands.empty(); });
        return;
    }
    showDecoderFrame();
    m_framePending = false;
    const double seconds = m_shownSeconds;
    report([seconds](VideoPlayer *player) { player->onPlaybackTime(seconds); });
    lock.lock();
}

void VideoPlayerWorker::startAudio(double mediaSeconds)
{
    if (m_audioUnavailable || m_muted || m_decoder.format().audioStreamIndex() < 0)
        return;
    if (!m_audioOpened) {
        if (m_audio.open(m_path, playbackSampleRate, playbackChannels) != AudioStreamDecoder::OpenResult::Opened) {
            // Once set, this flag makes every later start play without sound.
            m_audioUnavailable = true;
            return;
        }
        m_audioOpened = true;
    }
    if (!m_sink) {
        auto sink = std::make_unique<AudioDeviceSink>(playbackSampleRate, playbackChannels, 1.0);
        QString error;
        if (!sink->start(&error)) {
            m_audioUnavailable = true;
            if (AudioDeviceSink::claimFailureLog())
                qCWarning(audioLogger, "No audio output, playing without sound: %s", qUtf8Printable(error));
            return;
        }
        m_sink = std::move(sink);
    }
    // Clearing drops any sound queued for an earlier position.
    m_sink->clear();
    // If the seek fails, sound stays off and the wall clock paces.
    if (!m_audio.seek(mediaSeconds))
        return;
    m_audioBase = mediaSeconds;
    m_audioActive = true;
    topUpAudio();
}

void VideoPlayerWorker::stopAudio()
{
    if (m_sink)
        m_sink->clear();
    m_audioActive = false;
}

void VideoPlayerWorker::topUpAudio()
{
    if (!m_audioActive || !m_sink)
        return;
    const qint64 wanted = qint64(audioQueueSeconds * playbackSampleRate);
    QByteArray buffer;
    while (m_sink->queuedFrames() < wanted) {
        buffer.clear();
        const qint64 frames = m_audio.read(buffer, 2048);
        if (frames <= 0) {
            // Sound still queued keeps playing and keeps the clock; the handover waits until it
            // has drained.
            if (m_sink->queuedFrames() == 0) {
                // The sound ended before the picture: the wall clock takes over.
                const double now = clock();
                stopAudio();
                // Basing the wall clock at the sound's last time lets the picture go on without a
                // jump.
                rebase(now);
            }
            return;
        }
        m_sink->write(reinterpret_cast<const float *>(buffer.constData()), frames);
    }
}
