#include "media/base/ForegroundReads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

struct State
{
    std::mutex mutex;
    std::condition_variable quiet;
    std::atomic<int> inFlight{0};
    // When the last foreground read ended, in steady-clock ticks; 0 before any.
    std::atomic<Clock::rep> lastEnd{0};
    std::atomic_bool pausing{true};
};

State &state()
{
    // Never destroyed: pool threads may still read it while the process ends.
    static State *const shared = new State;
    return *shared;
}

} // namespace

ForegroundReads::Token::Token()
{
    state().inFlight.fetch_add(1, std::memory_order_acq_rel);
}

ForegroundReads::Token::~Token()
{
    release();
}

void ForegroundReads::Token::release()
{
    if (!m_held.exchange(false, std::memory_order_acq_rel))
        return;
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.lastEnd.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
    if (s.inFlight.fetch_sub(1, std::memory_order_acq_rel) == 1)
        s.quiet.notify_all();
}

int ForegroundReads::inFlight()
{
    return state().inFlight.load(std::memory_order_acquire);
}

bool ForegroundReads::waitForQuiet(const std::atomic_bool *cancel)
{
    State &s = state();
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    // When the quiet after the last read ends, or none while a read is in flight.
    const auto quietFrom = [&s]() -> std::optional<Clock::time_point> {
        if (s.inFlight.load(std::memory_order_acquire) > 0)
            return std::nullopt;
        const Clock::rep ended = s.lastEnd.load(std::memory_order_acquire);
        return ended == 0 ? Clock::time_point{} : Clock::time_point(Clock::duration(ended)) + quietAfterRead;
    };
    // Called between every two packets: no lock while nothing waits.
    const auto idle = [&] {
        const std::optional<Clock::time_point> from = quietFrom();
        return !s.pausing.load(std::memory_order_relaxed) || cancelled() || (from && *from <= Clock::now());
    };
    if (idle())
        return false;
    std::unique_lock lock(s.mutex);
    while (!idle()) {
        const std::optional<Clock::time_point> from = quietFrom();
        const Clock::time_point poll = Clock::now() + std::chrono::milliseconds(50);
        s.quiet.wait_until(lock, from ? std::min(*from, poll) : poll);
    }
    return true;
}

void ForegroundReads::setPausingEnabled(bool enabled)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.pausing.store(enabled);
    s.quiet.notify_all();
}
