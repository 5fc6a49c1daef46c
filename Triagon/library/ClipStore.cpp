/*
 * Holds the session's clips and view options and publishes each change as objectWillChange, then
 * the mutation, then a specific changed signal. Hand-marker, numbering-reset and organize work is
 * passed to MarkerService and OrganizeService, with tag names made canonical first. The media
 * engines may be absent, so every engine accessor can return null. Every change to the clips goes
 * through clipsDidChange, which drops derived caches (all of them, or only those an append
 * affects), clears filters that no longer match and prunes the selection. makeSessionData takes
 * the snapshot that SessionPersistence writes.
 */
#include "library/ClipStore.h"

#include "library/model/TagName.h"
#include "markers/MarkerService.h"
#include "markers/NumberingResetIndex.h"
#include "media/sound/AudioScrubEngine.h"
#include "media/MediaEngines.h"
#include "media/base/LostFiles.h"
#include "media/playback/ScrubPlayerPool.h"
#include "media/posters/ThumbnailGenerator.h"
#include "organize/OrganizeService.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

const QStringList &ClipStore::builtInTags()
{
    // A function-local static, built once on first call; a new store starts with these as its
    // available tags.
    static const QStringList tags{QStringLiteral("Action"),    QStringLiteral("Three"),       QStringLiteral("Dunk"),
                                  QStringLiteral("Huddle"),    QStringLiteral("Warmup"),      QStringLiteral("Establishment"),
                                  QStringLiteral("Interview"), QStringLiteral("Celebration"), QStringLiteral("Defense"),
                                  QStringLiteral("Fast Break")};
    return tags;
}

// The session file builds its data through makeSessionData when it saves, and each store starts
// with a fresh session generation.
ClipStore::ClipStore(QObject *parent)
    : QObject(parent), m_availableTags(builtInTags()), m_sessionFile(new SessionPersistence([this] { return makeSessionData(); }, this)),
      m_sessionGeneration(QUuid::createUuid()), m_numberingResets(std::make_unique<NumberingResetIndex>()),
      m_markers(std::make_unique<MarkerService>(*this)),
      m_organize(std::make_unique<OrganizeService>(*this, [] { return commitRecordsFolderPath(); }))
{
    // A failed save becomes the published save error; a successful save is passed on as
    // sessionSaved.
    connect(m_sessionFile, &SessionPersistence::saveFailed, this, [this](const QString &error) { setSessionSaveError(error); });
    connect(m_sessionFile, &SessionPersistence::saved, this, &ClipStore::sessionSaved);
    // A session file that cannot be read is published as the restore error rather than dropped.
    connect(m_sessionRestorer, &SessionRestorer::sessionFileUnreadable, this,
            [this](const UnreadableSession &unreadable) { setSessionRestoreError(unreadable); });
    // A file reported lost anywhere in the program takes its clip offline here.
    connect(&LostFiles::instance(), &LostFiles::fileLost, this, &ClipStore::takeFileOffline);
    // Organize progress is republished as a store change, so views watching the store redraw the
    // progress.
    connect(m_organize.get(), &OrganizeService::progressChanged, this, [this] {
        Q_EMIT objectWillChange();
        Q_EMIT exportProgressChanged();
    });
}

ClipStore::~ClipStore() = default;

ThumbnailGenerator *ClipStore::thumbnailGenerator() const
{
    // Null when no engines are attached; the same holds for the three accessors below, and callers
    // must check.
    return m_engines ? m_engines->thumbnailGenerator() : nullptr;
}

ScrubPlayerPool *ClipStore::scrubPlayerPool() const
{
    return m_engines ? m_engines->scrubPlayerPool() : nullptr;
}

AudioScrubEngine *ClipStore::audioScrubEngine() const
{
    return m_engines ? m_engines->audioScrubEngine() : nullptr;
}

WaveformCache *ClipStore::waveformCache() const
{
    return m_engines ? m_engines->waveformCache() : nullptr;
}

// ---- Hand markers and numbering resets ------------------------------------------

void ClipStore::setMarkerFlag(std::optional<MarkerFlag> flag, QUuid clipID)
{
    m_markers->setMarkerFlag(flag, clipID);
}

void ClipStore::removeMarkerClips()
{
    m_markers->removeMarkerClips();
}

void ClipStore::applyDetectedMarkers(const QSet<QUuid> &markers, const QHash<QUuid, QString> &tagPerTarget, QString base,
                                     bool removeMarkers, const std::optional<QSet<QUuid>> &scope)
{
    // Works on a copy, so the caller's hash keeps its spelling while the service gets only
    // canonical tags.
    QHash<QUuid, QString> tags = tagPerTarget;
    for (QString &tag : tags)
        tag = TagName::canonical(tag);
    m_markers->applyDetectedMarkers(markers, tags, TagName::canonical(base), removeMarkers, scope);
}

std::optional<ClipStore::CrossResetPlan> ClipStore::crossResetMarkerPlan(const NumberingReset &reset) const
{
    return m_markers->crossResetMarkerPlan(reset);
}

void ClipStore::dismissNumberingReset(NumberingReset reset)
{
    m_markers->dismissNumberingReset(reset);
}

bool ClipStore::applyNumberingResetDecisions(NumberingReset reset, QString base)
{
    return m_markers->applyNumberingResetDecisions(reset, TagName::canonical(base));
}

bool ClipStore::isMarkerTag(const QString &tag, const QString &base)
{
    // Both names are made canonical, so a tag and a base that differ only in ways canonical()
    // folds still match.
    return MarkerService::isMarkerTag(TagName::canonical(tag), TagName::canonical(base));
}

void ClipStore::pruneUnusedMarkerTags(const QString &base)
{
    m_markers->pruneUnusedMarkerTags(TagName::canonical(base));
}

bool ClipStore::containsNumberingReset(const NumberingReset &reset, const QList<NumberingReset> &resets)
{
    return MarkerService::containsNumberingReset(reset, resets);
}

HandMarkerScan *ClipStore::scanForHandMarkers()
{
    // Asked at the moment of each measurement: the engines may go first.
    QPointer<ThumbnailGenerator> generator = thumbnailGenerator();
    // The lambda holds a QPointer, so once the generator is destroyed each measurement gets a
    // ready future with a null image instead of a call through a dangling pointer.
    return m_markers->scanForHandMarkers(this, [generator](const QString &path, double seconds, QSize maxSize) {
        return generator ? generator->thumbnail(path, seconds, maxSize) : QtFuture::makeReadyFuture(QImage());
    });
}

// ---- Organize run ------------------------------------------------------------------

void ClipStore::organizeClips(ExportScope scope, const QUrl &destination, const std::optional<QString> &newFolderName,
                              bool generateManifest, OrganizeDone done)
{
    m_organize->organizeClips(scope, destination, newFolderName, generateManifest, std::move(done));
}

bool ClipStore::isExporting() const
{
    return m_organize->isExporting();
}

void ClipStore::setExporting(bool exporting)
{
    m_organize->setExporting(exporting);
}

double ClipStore::exportProgress() const
{
    return m_organize->exportProgress();
}

void ClipStore::setExportProgress(double progress)
{
    m_organize->setExportProgress(progress);
}

const QString &ClipStore::exportCurrentFile() const
{
    return m_organize->exportCurrentFile();
}

void ClipStore::setExportCurrentFile(const QString &name)
{
    m_organize->setExportCurrentFile(name);
}

void ClipStore::setExportProgress(double fraction, const QString &filename)
{
    m_organize->setExportProgress(fraction, filename);
}

QString ClipStore::commitRecordsFolderPath()
{
    // Commit records sit in a "CommitRecords" folder beside the session file: a session at
    // /a/b/session.json gives /a/b/CommitRecords.
    return QFileInfo(sessionFilePath()).absolutePath() + QStringLiteral("/CommitRecords");
}

const QString &ClipStore::lastCommitRecordPath() const
{
    return m_organize->lastCommitRecordPath();
}

OrganizeRunner &ClipStore::organizeRunner()
{
    return m_organize->runner();
}

void ClipStore::stopReadingFiles()
{
    // No new posters, no scrub players holding the files open, no sound
    // playing from them. (Running poster decodes and waveform analyses read
    // through descriptors that a rename does not disturb; their results are
    // keyed by the old paths, whose clips leave the session.)
    cancelPrewarm();
    // Each engine is optional; with no engines attached this only cancels the prewarm.
    if (ScrubPlayerPool *players = scrubPlayerPool())
        players->purgePlayers();
    if (AudioScrubEngine *sound = audioScrubEngine()) {
        sound->stopPlayback();
        // An empty URL clears the engine's active file, so it stops holding the old path.
        sound->setActiveURL(QString());
    }
}

// ---- Published state --------------------------------------------------------

void ClipStore::setClips(QList<Clip> clips)
{
    // clipsChanged follows clipsDidChange, so listeners read caches that are already reset and
    // filters and selection already pruned.
    Q_EMIT objectWillChange();
    m_clips = std::move(clips);
    clipsDidChange();
    Q_EMIT clipsChanged();
}

void ClipStore::appendClips(const QList<Clip> &clips)
{
    // In place: the clips before stay where they are, and so do the views
    // derived from them.
    Q_EMIT objectWillChange();
    // The old size marks the untouched prefix: 40 clips plus 10 appended gives kept = 40, and only
    // clips 40 to 49 are checked in clipsDidChange.
    const qsizetype kept = m_clips.size();
    m_clips.append(clips);
    clipsDidChange(kept);
    Q_EMIT clipsChanged();
}

void ClipStore::setLoading(bool loading)
{
    Q_EMIT objectWillChange();
    m_isLoading = loading;
    Q_EMIT loadingChanged();
}

void ClipStore::setLoadingProgress(double progress)
{
    Q_EMIT objectWillChange();
    // Progress shares loadingChanged with the loading flag, so one listener covers both.
    m_loadingProgress = progress;
    Q_EMIT loadingChanged();
}

void ClipStore::setSortOrder(SortOrder order)
{
    setFilteringOption(m_view.sortOrder, order);
}

void ClipStore::setFilterRating(qint64 rating)
{
    setFilteringOption(m_view.filterRating, rating);
}

void ClipStore::setFilterTag(const std::optional<QString> &tag)
{
    // Canonical, so dropStaleFilters can find the tag among the carried tags.
    setFilteringOption(m_view.filterTag, tag ? std::optional<QString>(TagName::canonical(*tag)) : std::nullopt);
}

void ClipStore::setFilterHandMarkers(bool on)
{
    setFilteringOption(m_view.filterHandMarkers, on);
}

void ClipStore::setHideUntouched(bool on)
{
    setFilteringOption(m_view.hideUntouched, on);
}

void ClipStore::setGridColumns(qint64 columns)
{
    // Grid columns and group mode touch no cache; they only announce viewOptionsChanged.
    Q_EMIT objectWillChange();
    m_view.gridColumns = columns;
    Q_EMIT viewOptionsChanged();
}

void ClipStore::setGroupMode(GroupMode mode)
{
    Q_EMIT objectWillChange();
    m_view.groupMode = mode;
    Q_EMIT viewOptionsChanged();
}

void ClipStore::setAvailableTags(const QStringList &tags)
{
    Q_EMIT objectWillChange();
    m_availableTags = TagName::canonical(tags);
    // The used-tags cache is reset so it is rebuilt against the new tag list when next read.
    m_usedTagsCache.reset();
    Q_EMIT availableTagsChanged();
}

void ClipStore::setFolderOrganization(FolderOrganization organization)
{
    Q_EMIT objectWillChange();
    m_folderOrganization = organization;
    // The export preview tree depends on the folder organization, so it is rebuilt when next read.
    m_exportPreviewTreeCache.reset();
    Q_EMIT folderOrganizationChanged();
}

void ClipStore::setSessionSaveError(const std::optional<QString> &error)
{
    Q_EMIT objectWillChange();
    m_sessionSaveError = error;
    Q_EMIT sessionSaveErrorChanged();
}

void ClipStore::setSessionRestoreError(const std::optional<UnreadableSession> &error)
{
    Q_EMIT objectWillChange();
    m_sessionRestoreError = error;
    Q_EMIT sessionRestoreErrorChanged();
}

void ClipStore::setSourceFolderURL(const std::optional<QUrl> &url)
{
    // Only objectWillChange is emitted; no dedicated signal follows.
    Q_EMIT objectWillChange();
    m_sourceFolderURL = url;
}

// ---- Plain view state ---------------------------------------------------------

void ClipStore::setShowTagPickerForClipID(const std::optional<QUuid> &id)
{
    // Equal values return early, so repeated calls emit nothing.
    if (id == m_view.showTagPickerForClipID)
        return;
    Q_EMIT objectWillChange();
    m_view.showTagPickerForClipID = id;
    Q_EMIT viewStateChanged();
}

void ClipStore::setSelectedClipIDs(const QSet<QUuid> &ids)
{
    // Selection emits only selectionChanged, without objectWillChange.
    if (ids == m_view.selectedClipIDs)
        return;
    m_view.selectedClipIDs = ids;
    Q_EMIT selectionChanged();
}

void ClipStore::setClipToOpen(const std::optional<Clip> &clip)
{
    const std::optional<QUuid> oldID = m_view.clipToOpen ? std::optional<QUuid>(m_view.clipToOpen->id) : std::nullopt;
    const std::optional<QUuid> newID = clip ? std::optional<QUuid>(clip->id) : std::nullopt;
    // Compared by id only: a newer copy of the same clip is still stored, but silently, with no
    // signals.
    const bool differs = oldID != newID;
    if (differs)
        Q_EMIT objectWillChange();
    m_view.clipToOpen = clip;
    if (differs)
        Q_EMIT viewStateChanged();
}

void ClipStore::setRenamingClipID(const std::optional<QUuid> &id)
{
    if (id == m_view.renamingClipID)
        return;
    Q_EMIT objectWillChange();
    m_view.renamingClipID = id;
    Q_EMIT viewStateChanged();
}

void ClipStore::setAudioMetrics(const QHash<QUuid, AudioMetrics> &metrics)
{
    // The metrics are always replaced, but signals fire only when the count changes: new values
    // for the same clips are stored silently.
    const bool countChanged = metrics.size() != m_audioMetrics.size();
    m_audioMetrics = metrics;
    if (countChanged) {
        Q_EMIT objectWillChange();
        Q_EMIT audioMetricsChanged();
    }
}

// ---- The change hook --------------------------------------------------------------

void ClipStore::clipsDidChange(qsizetype kept)
{
    // A kept count of 0 means no prefix is known to be unchanged, so every derived cache goes.
    if (kept == 0) {
        invalidateDerivedCaches();
    } else {
        // The growing views take in the new clips when next read; the
        // shortlist's folders change only with a shortlisted newcomer.
        m_sortedAndFilteredCache.reset();
        // Only the newcomers are scanned; the tree is dropped if any of them is shortlisted.
        if (std::any_of(m_clips.cbegin() + kept, m_clips.cend(), [](const Clip &clip) { return isShortlisted(clip); }))
            m_exportPreviewTreeCache.reset();
    }
    // Runs after the caches are reset, so carriedTags and clipStats are recomputed from the
    // current clips.
    dropStaleFilters();

    if (m_view.selectedClipIDs.isEmpty())
        return;
    QSet<QUuid> pruned = m_view.selectedClipIDs;
    // The clip index is rebuilt from the current clips, so ids of removed clips leave: a selection
    // {A, B} with B gone becomes {A}, and selectionChanged fires.
    pruned.removeIf([this](const QUuid &id) { return !clipIndex().contains(id); });
    if (pruned != m_view.selectedClipIDs) {
        Q_EMIT objectWillChange();
        m_view.selectedClipIDs = pruned;
        Q_EMIT selectionChanged();
    }
}

void ClipStore::dropStaleFilters()
{
    // A tag filter is cleared once no clip carries the tag, which also emits through setFilterTag.
    if (m_view.filterTag) {
        const QString &tag = *m_view.filterTag;
        if (!carriedTags().contains(tag))
            setFilterTag(std::nullopt);
    }
    // The hand-marker filter switches off when no clip counts as a marker, so the grid cannot be
    // left filtered to nothing.
    if (m_view.filterHandMarkers) {
        if (clipStats().markerCount == 0)
            setFilterHandMarkers(false);
    }
}

void ClipStore::invalidateDerivedCaches()
{
    m_sortedAndFilteredCache.reset();
    m_sortedAndFilteredPositionsCache.reset();
    m_clipStatsCache.reset();
    m_clipIndexCache.reset();
    m_carriedTagsCache.reset();
    m_usedTagsCache.reset();
    // The numbering-reset index is derived from the clips too, so it is emptied with the caches.
    m_numberingResets->clear();
    m_exportPreviewTreeCache.reset();
    // The name order checks its names against the clips when next read.
    m_namesKept = false;
}

bool ClipStore::writeSessionFile(const SessionData &data, QString *errorText)
{
    // A static pass-through to SessionPersistence's file writer; the readSessionFile below does
    // the same for reading.
    return SessionPersistence::write(data, errorText);
}

std::optional<std::pair<SessionData, QList<Clip>>> ClipStore::readSessionFile(std::optional<UnreadableSession> *problem)
{
    return SessionPersistence::read(problem);
}

SessionData ClipStore::makeSessionData() const
{
    // A full snapshot for SessionPersistence, stamped with the current UTC time; the folder
    // organization is stored as its raw value.
    SessionData data;
    data.clips = m_clips;
    data.sourceFolderURL = m_sourceFolderURL;
    data.availableTags = m_availableTags;
    data.folderOrganization = rawValue(m_folderOrganization);
    data.gridColumns = m_view.gridColumns;
    // What the running imports have not added yet is saved with the clips, so a quit in the middle
    // of an import can resume it on the next start.
    data.unfinishedImport = m_importer->unfinishedImport();
    data.savedAt = QDateTime::currentDateTimeUtc();
    return data;
}
