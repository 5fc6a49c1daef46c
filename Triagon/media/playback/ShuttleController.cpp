/*
 * Drives one player through J/K/L presses. It keeps direction, speed step and time as properties
 * that emit on change. Forward play sets the player's rate. Reverse play pauses the player and
 * lets a 30 Hz timer seek backwards by a fixed step each tick. The player's own time signal feeds
 * currentTime while it is attached, and detach() or shuttleStop() return everything to the stopped
 * state.
 */
#include "media/playback/ShuttleController.h"

#include "media/playback/VideoPlayer.h"

#include <algorithm>
#include <cmath>

ShuttleController::ShuttleController(QObject *parent) : QObject(parent)
{
    m_reverseTimer.setTimerType(Qt::PreciseTimer);
    // The interval is integer milliseconds, so 33 ms, which is about 30 ticks a second.
    m_reverseTimer.setInterval(1000 / 30);
    connect(&m_reverseTimer, &QTimer::timeout, this, &ShuttleController::reverseTick);
}

ShuttleController::~ShuttleController()
{
    m_reverseTimer.stop();
    // The player is shared and may outlive this controller, so its time signal must stop reaching
    // it.
    disconnect(m_timeConnection);
}

void ShuttleController::setCurrentTime(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    // The exact comparison keeps repeated reports of the same time from emitting.
    if (m_currentTime == seconds)
        return;
    m_currentTime = seconds;
    Q_EMIT currentTimeChanged(seconds);
}

void ShuttleController::setPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged(playing);
}

void ShuttleController::setDirection(int direction)
{
    if (m_playbackDirection == direction)
        return;
    m_playbackDirection = direction;
    Q_EMIT playbackDirectionChanged(direction);
}

void ShuttleController::setSpeedIndex(int index)
{
    // Out-of-range indices are clamped: pressing L again at 8× stays at index 3.
    index = std::clamp(index, 0, static_cast<int>(speedLevels.size()) - 1);
    if (m_speedIndex == index)
        return;
    m_speedIndex = index;
    Q_EMIT speedIndexChanged(index);
}

void ShuttleController::attach(std::shared_ptr<VideoPlayer> player, double duration, double frameRate)
{
    detach();
    m_player = std::move(player);
    m_duration = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    // A non-finite duration becomes 0, and a non-finite or non-positive frame rate becomes 30.
    m_frameRate = (std::isfinite(frameRate) && frameRate > 0) ? frameRate : 30.0;
    if (m_player) {
        // The player reports its time at the same 30 Hz the reverse timer uses.
        m_player->setTimeInterval(1000 / 30);
        m_timeConnection = connect(m_player.get(), &VideoPlayer::timeChanged, this, &ShuttleController::setCurrentTime);
    }
}

void ShuttleController::detach()
{
    // Stopping before the reset pauses the old player and clears its backward step, which could
    // not be done after the reset.
    shuttleStop();
    disconnect(m_timeConnection);
    m_timeConnection = {};
    m_player.reset();
    m_duration = 0;
    setCurrentTime(0);
}

void ShuttleController::shuttleForward()
{
    if (!m_player)
        return;
    stopReverseTimer();
    // A second press in the same direction raises the speed; coming from stop or reverse starts at
    // 1×.
    if (m_playbackDirection == 1) {
        setSpeedIndex(m_speedIndex + 1);
    } else {
        setDirection(1);
        setSpeedIndex(0);
    }
    m_player->setRate(currentSpeed());
    setPlaying(true);
}

void ShuttleController::shuttleReverse()
{
    if (!m_player)
        return;
    // Reverse never uses a negative rate: the paused player is moved only by the timer's seeks.
    m_player->pause();
    if (m_playbackDirection == -1) {
        setSpeedIndex(m_speedIndex + 1);
    } else {
        setDirection(-1);
        setSpeedIndex(0);
    }
    setPlaying(true);
    // The timer restarts on every press, so the step picks up the new speed index.
    startReverseTimer();
}

void ShuttleController::shuttleStop()
{
    if (m_player)
        m_player->pause();
    stopReverseTimer();
    setDirection(0);
    setSpeedIndex(0);
    setPlaying(false);
}

void ShuttleController::resumeCarriedSpeed()
{
    if (!carriedSpeedIndex || !m_player)
        return;
    const int index = std::clamp(*carriedSpeedIndex, 0, static_cast<int>(speedLevels.size()) - 1);
    // The carried index is consumed here, so only the next shuttle to call this resumes it.
    carriedSpeedIndex.reset();
    stopReverseTimer();
    setDirection(1);
    setSpeedIndex(index);
    m_player->setRate(currentSpeed());
    setPlaying(true);
}

void ShuttleController::startReverseTimer()
{
    stopReverseTimer();
    // The step is fixed when the timer starts; a change of speed restarts it.
    m_reverseStep = currentSpeed() / 30.0;
    if (m_player)
        m_player->setBackwardStep(m_reverseStep, 1000.0 / m_reverseTimer.interval());
    m_reverseTimer.start();
}

void ShuttleController::stopReverseTimer()
{
    // The step is cleared only when reverse was running, so stopping from forward or stopped posts
    // nothing to the player.
    if (m_player && m_reverseTimer.isActive())
        m_player->setBackwardStep(0);
    m_reverseTimer.stop();
}

void ShuttleController::reverseTick()
{
    if (!m_player)
        return;
    // Each tick starts from the player's own time, so that no queue of seeks
    // builds up behind a slow decoder.
    const double t = m_player->currentTime() - m_reverseStep;
    // Written as !(t > 0) so that a NaN also lands at 0 and stops.
    if (!(t > 0)) {
        m_player->seek(0);
        setCurrentTime(0);
        shuttleStop();
        return;
    }
    // The tolerance is half a frame either side: at 25 fps, 0.02 s, so any frame that close to t
    // is accepted rather than an exact decode.
    const double tolerance = (1.0 / m_frameRate) * 0.5;
    m_player->seek(t, {}, tolerance, tolerance);
    // The shown time follows the request at once; the player's own currentTime() also returns the
    // requested time while the seek is pending.
    setCurrentTime(t);
}
