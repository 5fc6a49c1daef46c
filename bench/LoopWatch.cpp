/*
 * Times how long this thread stays away from its event loop, using a precise 5 ms timer, and
 * splits each stretch into running, waiting for a processor, and blocked. ThreadSchedule::now
 * snapshots /proc/thread-self; each tick diffs against the previous snapshot and keeps the maxima.
 */
#include "LoopWatch.h"

#include <QFile>
#include <QList>

#include <algorithm>

ThreadSchedule ThreadSchedule::now()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // The first two schedstat fields are nanoseconds run and nanoseconds waited; an unreadable
    // file gives all zeros.
    const QList<QByteArray> fields = stat.readAll().split(' ');
    ThreadSchedule schedule = fields.size() < 2 ? ThreadSchedule{} : ThreadSchedule{fields[0].toLongLong(), fields[1].toLongLong()};
    QFile threadStat(QStringLiteral("/proc/thread-self/stat"));
    if (threadStat.open(QIODevice::ReadOnly)) {
        // After the command's closing parenthesis: state is field 3, majflt field 12.
        const QByteArray line = threadStat.readAll();
        // The last ')' is used because the command name may itself hold spaces or parentheses; +2
        // skips ") ", so rest[9] is field 12.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 9)
            schedule.majorFaults = rest[9].toLongLong();
    }
    return schedule;
}

LoopWatch::LoopWatch()
{
    m_ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
    m_atTick = ThreadSchedule::now();
    m_sinceTick.start();
    m_ticker.start(5);
}

void LoopWatch::stop()
{
    if (!m_ticker.isActive())
        return;
    tick();
    m_ticker.stop();
}

void LoopWatch::tick()
{
    const qint64 away = m_sinceTick.restart();
    const ThreadSchedule now = ThreadSchedule::now();
    const qint64 runningNs = now.runningNs - m_atTick.runningNs;
    const qint64 waitingNs = now.waitingNs - m_atTick.waitingNs;
    // For example, 40 ms away, 10 ms running and 5 ms waiting gives 25 ms blocked.
    const qint64 blockedNs = away * 1000000 - runningNs - waitingNs;
    if (blockedNs / 1000000 > longestBlockedMs) {
        longestBlockedMs = blockedNs / 1000000;
        longestBlockedFaults = now.majorFaults - m_atTick.majorFaults;
    }
    if (away > longestAwayMs) {
        longestAwayMs = away;
        longestAwaySchedule = {runningNs, waitingNs, now.majorFaults - m_atTick.majorFaults};
    }
    longestRunningNs = std::max(longestRunningNs, runningNs);
    if (away > 100)
        ++stretchesOver100Ms;
    // Replacing the snapshot makes the next tick count only its own stretch.
    m_atTick = now;
}
