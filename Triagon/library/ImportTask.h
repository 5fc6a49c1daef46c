#pragma once

#include "library/model/Clip.h"

#include <QList>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

struct ImportProbeRun;

// One import under way, from the items it was given to the clips it added:
// a folder to walk, files to take as they are, or chosen items still to be
// sorted into those. Lives on the GUI thread; only `cancelled` is shared
// with the work it runs off that thread.
struct ImportTask
{
    // Files probed at once, and the size of the batches in which the clips
    // join the session.
    static constexpr qsizetype batchSize = 16;

    QUuid id;
    quint64 serial = 0; // the order imports were asked for
    QUuid generation;
    std::optional<QUrl> folder;
    QList<QUrl> files;
    // Items still to be sorted into folders and files (addChosenURLs).
    QList<QUrl> unsorted;
    bool tookFiles = false; // the walk (if any) is over and its files are known
    QList<QUrl> newURLs;
    std::shared_ptr<ImportProbeRun> run;
    std::vector<bool> probed; // per batch: every file of it has been probed
    qsizetype nextBatch = 0;  // the next batch to join the session
    bool landing = false;     // the next batch's turn is posted to the event loop
    bool probersEnded = false;
    QList<Clip> added;
    bool finished = false;
    // Shared with the walk and the probes, which stop early once it is set.
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);

    // Cancelled, or begun in a session that has been replaced since.
    bool isOutdated(const QUuid &sessionGeneration) const { return cancelled->load() || generation != sessionGeneration; }
};
