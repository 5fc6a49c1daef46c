#include "audiotriage/LoudnessQueue.h"

#include "library/ClipStore.h"
#include "media/base/DetachedThreads.h"
#include "media/base/ForegroundReads.h"

#include <QtConcurrent/QtConcurrentRun>

LoudnessQueue &LoudnessQueue::of(ClipStore &store)
{
    if (auto *queue = store.findChild<LoudnessQueue *>(QString(), Qt::FindDirectChildrenOnly))
        return *queue;
    return *new LoudnessQueue(&store);
}

LoudnessQueue::LoudnessQueue(QObject *parent) : QObject(parent)
{
}

LoudnessQueue::~LoudnessQueue()
{
    // Never waits: a measurement whose read a disk holds ends by itself,
    // and those behind it end at once.
    m_shared->shuttingDown = true;
}

QThreadPool &LoudnessQueue::measuringThread()
{
    // Made once and never destroyed: destroying a pool waits for its threads.
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setObjectName(QStringLiteral("LoudnessQueue"));
        return threads;
    }();
    return *pool;
}

QFuture<LoudnessAnalysis::Result> LoudnessQueue::measure(const QUuid &clipID, const QString &path)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second.isFinished())
            it = m_pending.erase(it);
        else
            ++it;
    }
    const auto pending = m_pending.constFind(clipID);
    if (pending != m_pending.constEnd() && pending->first == path)
        return pending->second;
    // Counted from now: the queue may go before the measurement starts.
    DetachedThreads::started();
    QFuture<LoudnessAnalysis::Result> future = QtConcurrent::run(&measuringThread(), [shared = m_shared, path]() mutable {
        LoudnessAnalysis::Result result{{}, LoudnessAnalysis::Outcome::Cancelled};
        if (!shared->shuttingDown) {
            // Given back before the thread takes the next job.
            std::optional<IdleIoPriority> idle;
            result = LoudnessAnalysis::measure(path, &shared->shuttingDown, [&shared, &idle] { betweenReads(*shared, idle); });
        }
        shared.reset();
        DetachedThreads::ended();
        return result;
    });
    m_pending.insert(clipID, {path, future});
    return future;
}

void LoudnessQueue::betweenReads(Shared &shared, std::optional<IdleIoPriority> &idle)
{
    const bool unattended = shared.watches.load() == 0;
    if (unattended && !idle)
        idle.emplace();
    else if (!unattended && idle)
        idle.reset();
    if (unattended)
        ForegroundReads::waitForQuiet(&shared.shuttingDown);
}

LoudnessQueue::Watch::Watch(LoudnessQueue &queue) : m_shared(queue.m_shared)
{
    ++m_shared->watches;
}

LoudnessQueue::Watch::~Watch()
{
    --m_shared->watches;
}
