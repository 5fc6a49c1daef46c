#pragma once

#include "audiotriage/LoudnessAnalysis.h"
#include "media/base/IdleIoPriority.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>

class ClipStore;

// Measures the loudness of clips on a thread of its own, one clip at a
// time, for every audio triage run of one store: a run that starts while an
// earlier one is still going (its sheet was closed) waits for the clip under
// way instead of decoding a second track at the same time, and a clip asked
// for twice is measured once. Lives on the GUI thread.
//
// While no sheet watches the queue (its Audio Triage sheet was closed and the
// run goes on unattended), the measuring reads as background work: at the
// idle I/O priority, giving way between packets to every foreground read
// (ForegroundReads). A sheet that watches again brings it back to full speed
// at its next packet.
class LoudnessQueue : public QObject
{
    Q_OBJECT
    struct Shared;

public:
    // The store's queue, made as a child of the store on first use.
    static LoudnessQueue &of(ClipStore &store);

    explicit LoudnessQueue(QObject *parent = nullptr);
    // Cancels what waits and stops the measurement under way, without
    // waiting for it (a disk may hold its read): it is let go, and ends by
    // itself (DetachedThreads).
    ~LoudnessQueue() override;

    // The measurement of the clip's file: the one already waiting or under
    // way for the same clip and file, else a new one after those queued.
    QFuture<LoudnessAnalysis::Result> measure(const QUuid &clipID, const QString &path);

    // Held by a sheet that shows the queue's progress, for as long as it is up.
    class Watch
    {
    public:
        explicit Watch(LoudnessQueue &queue);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        std::shared_ptr<Shared> m_shared;
    };
    bool isWatched() const { return m_shared->watches.load() > 0; }

private:
    // What the measurements share with the queue, which may go first.
    struct Shared
    {
        std::atomic<int> watches{0};
        std::atomic_bool shuttingDown{false};
    };
    // Runs on the measuring thread between reads.
    static void betweenReads(Shared &shared, std::optional<IdleIoPriority> &idle);
    // The one thread that measures, for the whole process: never waited for.
    static QThreadPool &measuringThread();

    const std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    QHash<QUuid, QPair<QString, QFuture<LoudnessAnalysis::Result>>> m_pending;
};
