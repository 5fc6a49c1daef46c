#include "library/ClipImporter.h"

#include "app/Loggers.h"
#include "library/CollectVideoFiles.h"
#include "library/ConcurrentGroup.h"
#include "library/LocalFileName.h"
#include "library/MediaAvailability.h"
#include "library/StandardizedURL.h"
#include "library/model/ClipEditor.h"
#include "library/model/UndoAction.h"
#include "library/model/FileName.h"
#include "media/base/BackgroundThread.h"
#include "media/base/DetachedThreads.h"
#include "media/base/PoolWork.h"
#include "media/container/MediaProbe.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>

// The probes of one import. probeBatchSize probers pull the files in list
// order, one at a time, so that at most that many probes run at once; each
// prober that completes the last file of a batch posts that batch to the
// GUI thread. The probers keep going while earlier batches are appended, so
// that one slow file holds up only its own batch's turn, not the probing.
struct ImportProbeRun
{
    explicit ImportProbeRun(QList<QUrl> files) : urls(std::move(files)) {}

    // Read by every prober at once, so never through a writable handle: that
    // would make each of them detach the list, which it still shares with the
    // import task, while the others read it.
    const QList<QUrl> urls;
    std::vector<Clip> clips;
    std::unique_ptr<std::atomic<qsizetype>[]> unprobedInBatch;
    std::atomic<qsizetype> next{0};
    std::atomic<int> probers{0};
};

ClipImporter::ClipImporter(ClipEditor &editor, PosterSource posters, QObject *parent)
    : QObject(parent), m_editor(editor),
      m_probe([](const QUrl &url, const std::atomic_bool *cancelled) { return probeClip(url, cancelled); }),
      m_dates(editor, *m_probePool, *this, m_link, [this] { Q_EMIT recordingDatesFinished(); }),
      m_prewarm(*this, std::move(posters), [this] { Q_EMIT prewarmFinished(); })
{
    // One walk per import is plenty; walks mostly wait for the disk.
    m_walkPool->setMaxThreadCount(4);
    // Room for one import's probes at full width; imports running side by
    // side share these threads, so no more than that probe at once overall.
    m_probePool->setMaxThreadCount(static_cast<int>(probeBatchSize));
}

ClipImporter::~ClipImporter()
{
    // From here on no job posts to this object; those under way stop at
    // their next file, and one that a disk holds ends when the disk answers.
    m_link->cut();
    m_tasks.cancelAll(false);
    m_dates.cancel();
    PoolWork::clear(*m_walkPool);
    PoolWork::clear(*m_probePool);
    DetachedThreads::start([walk = m_walkPool.release(), probe = m_probePool.release()] {
        delete walk;
        delete probe;
    });
}

Clip ClipImporter::probeClip(const QUrl &url, const std::atomic_bool *cancelled)
{
    // A file that is gone still becomes a clip, with no facts, offline until
    // its file answers (then it is probed); so does one whose disk went away
    // while it was read. A pipe or device given as a file is never opened,
    // since reading one could hold a probe (and the import) for ever.
    const QString path = url.toLocalFile();
    ProbeResult probe;
    bool lost = false;
    if (MediaAvailability::isRegularFile(path)) {
        probe = MediaProbe::probeClip(path, cancelled);
        lost = probe.lostError != 0;
    } else {
        lost = !MediaAvailability::fileExists(url);
    }
    Clip clip;
    clip.id = QUuid::createUuid();
    clip.url = url;
    clip.filename = FileName::lastComponent(url.path());
    clip.duration = probe.duration;
    clip.width = probe.width;
    clip.height = probe.height;
    clip.fileSize = probe.fileSize;
    clip.codec = probe.codec;
    clip.frameRate = probe.frameRate;
    clip.recordedAt = probe.recordedAt;
    // Checked whether or not a date was found: only clips of older sessions
    // are left for the recording-date probe.
    clip.recordingDateChecked = !lost;
    clip.isMissing = lost;
    return clip;
}

// --- Imports -------------------------------------------------------------

void ClipImporter::addChosenURLs(const QList<QUrl> &chosen, bool setsSourceFolder)
{
    sortItems(chosen, this, [this, setsSourceFolder](const SortedItems &items) {
        // A resumed import takes its files in one import, in their order;
        // the open panel's are each an import of their own.
        for (const ChosenItems::Import &import : ChosenItems::imports(items, !setsSourceFolder)) {
            if (import.folder && setsSourceFolder)
                m_editor.setSourceFolderURL(*import.folder);
            addURLs(import.folder, import.files);
        }
    });
}

void ClipImporter::resumeImport(const QList<QUrl> &items)
{
    if (items.isEmpty())
        return;
    qCInfo(sessionLogger()).noquote() << QStringLiteral("Resuming the import left unfinished: %1 item(s)").arg(items.size());
    addChosenURLs(items, false);
}

std::shared_ptr<ImportTask> ClipImporter::newTask()
{
    auto task = m_tasks.start(m_editor.sessionGeneration());
    m_editor.setLoading(true);
    m_editor.setLoadingProgress(0);
    return task;
}

void ClipImporter::sortItems(const QList<QUrl> &items, QObject *receiver, std::function<void(const SortedItems &)> done)
{
    sortItems(items, receiver, {}, [done = std::move(done)](const SortedItems &sorted, const QStringList &) {
        if (done)
            done(sorted);
    });
}

void ClipImporter::sortItems(const QList<QUrl> &items, QObject *receiver, ItemQuestion ask,
                             std::function<void(const SortedItems &, const QStringList &)> done)
{
    auto task = newTask();
    task->unsorted = items;
    using Answered = std::pair<SortedItems, QStringList>;
    runConcurrentGroup<Answered>(
        m_walkPool.get(), this, m_link, 1,
        [items, ask = std::move(ask)](qsizetype) {
            Answered answered{ChosenItems::sort(items), {}};
            if (ask)
                answered.second = ask(answered.first);
            return answered;
        },
        [this, task, receiver = QPointer<QObject>(receiver), hasReceiver = receiver != nullptr,
         done = std::move(done)](std::vector<Answered> answered) {
            if (task->finished)
                return;
            // The imports it starts keep the store loading after this one ends.
            if (!isOutdated(*task) && (!hasReceiver || receiver) && done)
                done(answered.front().first, answered.front().second);
            finish(task);
        });
}

QList<QUrl> ClipImporter::unfinishedImport() const
{
    return m_tasks.notAddedYet(m_editor.sessionGeneration());
}

void ClipImporter::refreshAvailability(std::function<void()> applied)
{
    m_availability.run(
        [this, applied = std::move(applied)] {
            schedulePostImportWork();
            if (applied)
                applied();
        },
        [this] { Q_EMIT availabilityRefreshed(); });
}

void ClipImporter::addURLs(const std::optional<QUrl> &folder, const QList<QUrl> &files)
{
    auto task = newTask();
    task->folder = folder;
    task->files = files;
    // The body runs from the event loop, like a task started now.
    QMetaObject::invokeMethod(
        this, [this, task] { startImport(task); }, Qt::QueuedConnection);
}

void ClipImporter::startImport(const std::shared_ptr<ImportTask> &task)
{
    if (!task->folder) {
        takeFiles(task, task->files);
        return;
    }
    const QUrl folder = *task->folder;
    if (!LocalFileName::namesItsFile(folder)) {
        qCWarning(sessionLogger()).noquote() << QStringLiteral("Skipping folder whose name is not valid UTF-8: %1")
                                                    .arg(LocalFileName::printable(
                                                        QByteArray::fromPercentEncoding(folder.path(QUrl::FullyEncoded).toLatin1())));
        finish(task);
        return;
    }
    using Walk = std::pair<QList<QUrl>, int>;
    runConcurrentGroup<Walk>(
        m_walkPool.get(), this, m_link, 1,
        [folder, cancelled = task->cancelled](qsizetype) {
            Walk walk;
            walk.first = collectVideoFiles(folder, cancelled.get(), &walk.second);
            return walk;
        },
        [this, task, folder](std::vector<Walk> walked) {
            if (const int skipped = walked.front().second; skipped > 0) {
                qCWarning(sessionLogger()).noquote() << QStringLiteral("Import of %1: skipped %2 file(s) whose names are not valid UTF-8")
                                                            .arg(folder.toLocalFile())
                                                            .arg(skipped);
            }
            takeFiles(task, walked.front().first);
        });
}

AvailabilityCheck::Probe ClipImporter::availabilityProbe() const
{
    return [probe = m_probe, link = m_link](const QUrl &url) { return probe(url, link->cancelFlag()); };
}

bool ClipImporter::isOutdated(const ImportTask &task) const
{
    return task.isOutdated(m_editor.sessionGeneration());
}

void ClipImporter::takeFiles(const std::shared_ptr<ImportTask> &task, const QList<QUrl> &files)
{
    if (isOutdated(*task)) {
        finish(task);
        return;
    }
    task->tookFiles = true;
    // Files already in the session are skipped; a file named twice is taken once.
    QSet<QUrl> loaded = m_editor.loadedURLs();
    int undecodable = 0;
    for (const QUrl &url : files) {
        // Its clip would name another path (or another file).
        if (!LocalFileName::namesItsFile(url)) {
            qCWarning(sessionLogger()).noquote()
                << QStringLiteral("Skipping file whose name is not valid UTF-8: %1")
                       .arg(LocalFileName::printable(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
            ++undecodable;
            continue;
        }
        const QUrl standardized = standardizedFileURL(url);
        if (loaded.contains(standardized))
            continue;
        loaded.insert(standardized);
        task->newURLs.append(standardized);
    }
    if (undecodable > 0)
        qCWarning(sessionLogger()).noquote()
            << QStringLiteral("Import: skipped %1 file(s) whose names are not valid UTF-8").arg(undecodable);
    if (!task->newURLs.isEmpty())
        m_editor.setLoadedURLs(loaded);
    if (task->newURLs.isEmpty()) {
        finish(task);
        return;
    }
    // The files still to come are part of the session file from now on: a
    // quit or a crash before they are all in loses none of them. (No save per
    // batch: a clip added since the last save is still among the files to
    // come there, and the next start imports it again.)
    m_editor.scheduleSessionSave();
    startProbes(task);
}

void ClipImporter::startProbes(const std::shared_ptr<ImportTask> &task)
{
    auto run = std::make_shared<ImportProbeRun>(task->newURLs);
    const qsizetype count = run->urls.size();
    const qsizetype batches = (count + probeBatchSize - 1) / probeBatchSize;
    run->clips.resize(static_cast<size_t>(count));
    run->unprobedInBatch = std::make_unique<std::atomic<qsizetype>[]>(static_cast<size_t>(batches));
    for (qsizetype b = 0; b < batches; ++b)
        run->unprobedInBatch[b] = std::min(probeBatchSize, count - b * probeBatchSize);
    task->run = run;
    task->probed.assign(static_cast<size_t>(batches), false);

    const int probers = static_cast<int>(std::min(probeBatchSize, count));
    run->probers = probers;
    for (int i = 0; i < probers; ++i) {
        PoolWork::start(*m_probePool, [self = this, link = m_link, task, run, probe = m_probe, cancelled = task->cancelled] {
            // Sixteen probes at once keep every processor busy; the window's
            // thread, taking in their batches, goes first.
            BackgroundThread::lowerPriority(probePriority);
            for (;;) {
                // A cancelled import drops its clips anyway; spare the disk.
                if (cancelled->load())
                    break;
                const qsizetype i = run->next.fetch_add(1);
                if (i >= run->urls.size())
                    break;
                run->clips[static_cast<size_t>(i)] = probe(run->urls[i], cancelled.get());
                const qsizetype batch = i / probeBatchSize;
                if (run->unprobedInBatch[batch].fetch_sub(1, std::memory_order_acq_rel) == 1)
                    link->handBack([&] {
                        QMetaObject::invokeMethod(
                            self, [self, task, batch] { self->batchProbed(task, batch); }, Qt::QueuedConnection);
                    });
            }
            // Posted after every batch this prober completed, so it arrives last.
            if (run->probers.fetch_sub(1, std::memory_order_acq_rel) == 1)
                link->handBack([&] {
                    QMetaObject::invokeMethod(
                        self, [self, task] { self->probersEnded(task); }, Qt::QueuedConnection);
                });
        });
    }
}

void ClipImporter::batchProbed(const std::shared_ptr<ImportTask> &task, qsizetype batch)
{
    if (task->finished)
        return;
    task->probed[static_cast<size_t>(batch)] = true;
    landWhenProbed(task);
}

void ClipImporter::landWhenProbed(const std::shared_ptr<ImportTask> &task)
{
    // Batches join the store in list order, each as soon as it and all
    // before it are probed; one at a time, each in a turn of the event loop
    // of its own: probed batches that were posted back to back would
    // otherwise join in one go, and the window would not draw, take a key
    // or run a timer until the last of them had.
    if (task->landing || task->finished || task->nextBatch >= static_cast<qsizetype>(task->probed.size())
        || !task->probed[static_cast<size_t>(task->nextBatch)])
        return;
    task->landing = true;
    QMetaObject::invokeMethod(
        this, [this, task] { landNextBatch(task); }, Qt::QueuedConnection);
}

void ClipImporter::landNextBatch(const std::shared_ptr<ImportTask> &task)
{
    task->landing = false;
    if (task->finished)
        return;
    addBatch(task, task->nextBatch++);
    if (task->finished)
        return;
    landWhenProbed(task);
    // Probers that stopped early (a cancel) leave batches that never come.
    if (!task->landing && task->probersEnded)
        finish(task);
}

void ClipImporter::probersEnded(const std::shared_ptr<ImportTask> &task)
{
    // Every batch was posted before this; an import still open once the
    // probed ones have joined was cancelled before all of its files were
    // probed.
    task->probersEnded = true;
    if (!task->finished && !task->landing)
        finish(task);
}

void ClipImporter::addBatch(const std::shared_ptr<ImportTask> &task, qsizetype batch)
{
    if (isOutdated(*task)) {
        finish(task);
        return;
    }
    ImportProbeRun &run = *task->run;
    const qsizetype start = batch * probeBatchSize;
    const qsizetype end = std::min(start + probeBatchSize, run.urls.size());
    QList<Clip> clips;
    clips.reserve(end - start);
    for (qsizetype i = start; i < end; ++i)
        clips.append(std::move(run.clips[static_cast<size_t>(i)]));
    task->added += clips;
    m_editor.appendClips(clips);
    // An observer of the clip list may have reset the session just now.
    if (isOutdated(*task)) {
        finish(task);
        return;
    }
    m_editor.setLoadingProgress(static_cast<double>(end) / static_cast<double>(run.urls.size()));

    if (end >= run.urls.size()) {
        m_editor.registerUndo(UndoAction::addClips(task->added));
        m_editor.scheduleSessionSave();
        schedulePostImportWork();
        finish(task);
    }
}

void ClipImporter::finish(const std::shared_ptr<ImportTask> &task)
{
    task->finished = true;
    finishImportTask(task->id);
}

void ClipImporter::finishImportTask(const QUuid &taskID)
{
    m_tasks.remove(taskID);
    m_editor.setLoading(!m_tasks.isEmpty());
    if (m_tasks.isEmpty())
        Q_EMIT importsFinished();
}

void ClipImporter::cancelImports()
{
    m_dates.cancel();
    m_tasks.cancelAll(true);
}

// --- Work after an import ----------------------------------------------

void ClipImporter::schedulePostImportWork()
{
    m_dates.start();
    m_prewarm.restart(m_editor.clips());
}
