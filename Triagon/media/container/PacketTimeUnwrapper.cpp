/*
 * Turns a stream's container times into one running timeline. next moves on from the last timeline
 * time by as far as the container time moved. Where that time went back or is missing, it moves by
 * the duration, else the smallest step seen, else 1 tick. follow records each packet, so a packet
 * placed elsewhere starts the chain anew.
 */
#include "media/container/PacketTimeUnwrapper.h"

namespace {

// a + b, held at the largest time where it would overflow.
qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // On overflow the sum is held at max or at min+1, so it never equals none.
    return __builtin_add_overflow(a, b, &sum) ? (b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min() + 1) : sum;
}

} // namespace

PacketTimeUnwrapper::Times PacketTimeUnwrapper::next(qint64 pts, qint64 dts, qint64 duration)
{
    const qint64 own = dts != none ? dts : pts;
    qint64 moved = 0;
    // A move counts only with both times present and not going back, so a fall back near 0 takes
    // the duration path.
    const bool movedOn = m_started && own != none && m_lastOwn != none && own >= m_lastOwn
                         && !__builtin_sub_overflow(own, m_lastOwn, &moved);
    // m_step keeps the smallest positive move: moves of 40, 40 and 20 leave it at 20.
    if (movedOn && moved > 0 && (m_step == 0 || moved < m_step))
        m_step = moved;
    Times times;
    if (!m_started)
        times.decoded = own != none ? own : 0;
    else if (movedOn)
        times.decoded = saturatedSum(m_last, moved);
    else
        times.decoded = saturatedSum(m_last, duration > 0 ? duration : m_step > 0 ? m_step : 1);
    // Shown as far after it is decoded as the container says.
    qint64 reorder = 0;
    // With pts present the reorder delay pts−own is added. If own exists but pts is missing, shown
    // stays none.
    if (own == none)
        times.shown = times.decoded;
    else if (pts != none)
        times.shown = __builtin_sub_overflow(pts, own, &reorder) ? times.decoded : saturatedSum(times.decoded, reorder);
    follow(pts, dts, times);
    return times;
}

void PacketTimeUnwrapper::follow(qint64 pts, qint64 dts, Times placed)
{
    m_started = true;
    m_lastOwn = dts != none ? dts : pts;
    m_last = placed.decoded;
}
