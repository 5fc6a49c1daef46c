#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

// The calling thread's time on a processor and waiting for one
// (schedstat), and the pages it read back from the disk.
struct ThreadSchedule
{
    qint64 runningNs = 0;
    qint64 waitingNs = 0;
    qint64 majorFaults = 0;

    static ThreadSchedule now();
};

// How late a 5 ms timer comes on the thread that makes the watch: the
// longest the thread was away from its event loop while the watch ran,
// with how much of that stretch it ran and how much it waited for a
// processor, the longest it was blocked (neither running nor waiting for a
// processor: a lock, the disk), and the most it ran on a processor between
// two turns of its loop (its own work, whatever else the machine does).
class LoopWatch
{
public:
    LoopWatch();
    // Ends the watch; the stretch under way when it ends counts too.
    void stop();

    qint64 longestAwayMs = 0;
    ThreadSchedule longestAwaySchedule; // running and waiting of that stretch
    qint64 longestBlockedMs = 0;
    qint64 longestBlockedFaults = 0; // pages read back from the disk meanwhile
    qint64 longestRunningNs = 0;
    int stretchesOver100Ms = 0;

private:
    void tick();

    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    ThreadSchedule m_atTick;
};
