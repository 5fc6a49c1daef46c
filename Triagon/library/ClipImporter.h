#pragma once

#include "library/AvailabilityCheck.h"
#include "library/ChosenItems.h"
#include "library/PosterPrewarm.h"
#include "library/RecordingDateProbe.h"
#include "library/RecordingDateResult.h"
#include "library/RunningImports.h"
#include "library/model/Clip.h"
#include "media/base/LetGoLink.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ClipEditor;
class PosterCache;
class ThumbnailGenerator;

// The store's import: import tasks (folder walk, probes in batches,
// appending to the session), with the pieces that run beside them: the
// chosen items sorted into folders and files (ChosenItems), the record of
// what the imports have not added yet (RunningImports), the check of which
// files are there (AvailabilityCheck), and after an import the
// recording-date probe (RecordingDateProbe) and the poster prewarm
// (PosterPrewarm). It edits the session only through the editor (the
// store). Lives on the GUI thread with its editor; the walks, probes and date
// reads run on its own thread pools and hand their results back to the GUI
// thread, where every stage first checks that its session is still the
// editor's (sessionGeneration) and drops its results otherwise. Work that a
// disk holds when the importer goes is let go, never waited for: it ends by
// itself (DetachedThreads) and hands nothing back.
class ClipImporter : public QObject
{
    Q_OBJECT

public:
    // Files probed at once by one import, and the size of the batches in
    // which its clips join the store.
    static constexpr qsizetype probeBatchSize = ImportTask::batchSize;
    // The nice value of the probes' threads: below the window's thread,
    // above the posters made ahead of time.
    static constexpr int probePriority = 10;
    // Clips whose recording date is read at once.
    static constexpr qsizetype recordingDateWindow = RecordingDateProbe::window;
    // Posters made ahead for the cards: a quarter into the clip, card size.
    static constexpr double prewarmPosterTimeFraction = PosterPrewarm::posterTimeFraction;
    static constexpr QSize prewarmPosterSize = PosterPrewarm::posterSize;

    // Turns a file into a new clip; runs on worker threads.
    using ProbeFunction = std::function<Clip(const QUrl &url, const std::atomic_bool *cancelled)>;
    using DateFunction = RecordingDateProbe::DateFunction;
    using PosterSource = PosterPrewarm::PosterSource;

    ClipImporter(ClipEditor &editor, PosterSource posters, QObject *parent = nullptr);
    // Cancels the imports and the recording-date probe without waiting for
    // a read under way: its thread pools are let go.
    ~ClipImporter() override;

    // The probe of the media layer, made into a clip.
    static Clip probeClip(const QUrl &url, const std::atomic_bool *cancelled = nullptr);

    // Starts one import of a folder (walked for video files) or of a list of
    // files (taken as they are); returns at once.
    void addURLs(const std::optional<QUrl> &folder, const QList<QUrl> &files);
    // What the user chose in the open panel, each item imported on its own:
    // a folder (which also becomes the source folder, unless
    // `setsSourceFolder` is false) as a folder, a file with a video extension
    // as a file; other files are skipped. Which item is a folder is asked off
    // the GUI thread (a stalled disk can hold a stat for minutes); meanwhile
    // the store is loading.
    void addChosenURLs(const QList<QUrl> &chosen, bool setsSourceFolder = true);

    // Each item with whether it is a folder (links followed), in order.
    using SortedItems = ChosenItems::Sorted;
    // Sorts folders from files off the GUI thread and hands the answer to
    // `done` there, unless the session was replaced or `receiver` is gone
    // by then. Counts as an import meanwhile: the store is loading and the
    // items belong to unfinishedImport().
    void sortItems(const QList<QUrl> &items, QObject *receiver, std::function<void(const SortedItems &)> done);
    // What a caller needs to know of the sorted items before it imports them
    // (why a file would not open, say): asks their disk, off the GUI thread.
    using ItemQuestion = std::function<QStringList(const SortedItems &)>;
    // As above, and `ask` runs right after the sort on the same thread; its
    // answers reach `done` with the sorted items. The store stays loading,
    // and the items in unfinishedImport(), until `done` has returned, so that
    // the imports it starts follow on without a gap.
    void sortItems(const QList<QUrl> &items, QObject *receiver, ItemQuestion ask,
                   std::function<void(const SortedItems &, const QStringList &)> done);

    // What the running imports have not added to the session yet, in the
    // order they were asked for: items not sorted or folders not walked yet
    // as they were given, files walked or given but not added as files. The
    // session file keeps it, so that a quit in the middle of an import loses
    // nothing: the next start imports it (resumeImport).
    QList<QUrl> unfinishedImport() const;
    // Imports what an earlier run left unfinished, as the open panel's choice
    // would, without changing the source folder.
    void resumeImport(const QList<QUrl> &items);

    // Tests every clip's file off the GUI thread, then marks the clips whose
    // file is gone as missing (and back), republishes the clips once and
    // restarts the post-import work; `applied` (when given) and then
    // availabilityRefreshed() follow. Answers for a replaced session, or a
    // clip pointed at another file meanwhile, are dropped.
    void refreshAvailability(std::function<void()> applied = {});
    // Cancels every import and the recording-date probe, which then end
    // without touching the store. The poster prewarm is left running.
    void cancelImports();
    bool hasImportTasks() const { return !m_tasks.isEmpty(); }
    // Removes an import task that has ended and updates isLoading; every
    // task passes through here exactly once, however it ends.
    void finishImportTask(const QUuid &taskID);

    // Starts the recording-date probe (unless one runs) and restarts the
    // poster prewarm for the clips that are not missing: posters ahead of
    // time in the store's order at the lowest priority, no more than the
    // poster cache keeps, skipping those the cards already have.
    void schedulePostImportWork();
    // Reads recording dates of the clips never checked, unless a probe runs.
    void probeRecordingDates() { m_dates.start(); }
    bool isProbingRecordingDates() const { return m_dates.isRunning(); }
    // Writes read dates into the clips that still have the file they were read from.
    void applyRecordingDates(const QList<RecordingDateResult> &results) { m_dates.apply(results); }

    void cancelPrewarm() { m_prewarm.cancel(); }
    bool isPrewarming() const { return m_prewarm.isRunning(); }
    // How many of the clips, in order, the prewarm makes posters for: no
    // more than the poster cache keeps.
    static qsizetype prewarmLimit(const QList<Clip> &clips, const PosterCache &cache) { return PosterPrewarm::limit(clips, cache); }

    // For tests and benchmarks: replace the media probe.
    void setProbeFunction(ProbeFunction probe)
    {
        m_probe = std::move(probe);
        m_availability.setProbe(availabilityProbe());
    }
    void setDateFunction(DateFunction date) { m_dates.setDateFunction(std::move(date)); }

Q_SIGNALS:
    // The last running import task ended (however it ended).
    void importsFinished();
    // The poster prewarm went through its whole list.
    void prewarmFinished();
    // An availability check has been applied to the clips (or dropped).
    void availabilityRefreshed();
    // A recording-date probe ended.
    void recordingDatesFinished();

private:
    std::shared_ptr<ImportTask> newTask();
    void startImport(const std::shared_ptr<ImportTask> &task);
    void takeFiles(const std::shared_ptr<ImportTask> &task, const QList<QUrl> &files);
    void startProbes(const std::shared_ptr<ImportTask> &task);
    void batchProbed(const std::shared_ptr<ImportTask> &task, qsizetype batch);
    // Posts the next batch's turn when it is probed and none is posted.
    void landWhenProbed(const std::shared_ptr<ImportTask> &task);
    void landNextBatch(const std::shared_ptr<ImportTask> &task);
    void addBatch(const std::shared_ptr<ImportTask> &task, qsizetype batch);
    void probersEnded(const std::shared_ptr<ImportTask> &task);
    bool isOutdated(const ImportTask &task) const;
    // The media probe as the availability check runs it: never through this
    // object, stopped when it goes.
    AvailabilityCheck::Probe availabilityProbe() const;
    // Ends an import task for good, however it ended.
    void finish(const std::shared_ptr<ImportTask> &task);

    ClipEditor &m_editor;
    ProbeFunction m_probe;
    // Owned until the importer goes, then let go: destroying a pool waits
    // for its threads.
    std::unique_ptr<QThreadPool> m_walkPool = std::make_unique<QThreadPool>();
    std::unique_ptr<QThreadPool> m_probePool = std::make_unique<QThreadPool>();
    // What the work off the GUI thread hands back through; cut as the importer goes.
    const std::shared_ptr<LetGoLink> m_link = LetGoLink::make();
    RunningImports m_tasks;
    AvailabilityCheck m_availability{m_editor, *m_walkPool, *this, m_link, availabilityProbe()};
    RecordingDateProbe m_dates;
    PosterPrewarm m_prewarm;
};
