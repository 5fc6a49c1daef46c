#include "library/SessionRestorer.h"

#include "app/Loggers.h"
#include "library/SessionData.h"
#include "library/SessionPersistence.h"
#include "library/model/ClipEditor.h"
#include "library/model/FolderOrganization.h"
#include "library/model/TagName.h"
#include "media/base/PoolWork.h"

#include <QFutureWatcher>
#include <QSet>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

SessionRestorer::SessionRestorer(ClipEditor &editor, QObject *parent) : QObject(parent), m_editor(editor)
{
}

// The read of the session file, shared with the thread that reads it.
struct SessionRestorer::Read
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::optional<std::pair<SessionData, QList<Clip>>> session;
    std::optional<UnreadableSession> unreadable;
};

namespace {

void applyRestoredSession(ClipEditor &editor, SessionData data, QList<Clip> clips, const SessionRestorer::MarkerTagName &markerTagName)
{
    const QStringList migrated = markerTagName ? SessionRestorer::migrateSpecialMarkerFlags(clips, markerTagName) : QStringList();
    editor.clearUndoHistory();
    QSet<QUrl> loaded;
    loaded.reserve(clips.size());
    for (const Clip &clip : std::as_const(clips))
        loaded.insert(clip.url);
    QStringList catalog = data.availableTags;
    for (const QString &tag : migrated) {
        if (!catalog.contains(tag))
            catalog.append(tag);
    }
    // What the user added while the file was read joins the session after
    // its own clips (a file the session already has stays the session's),
    // and so do the files that imports under way are adding.
    for (const Clip &added : editor.clips()) {
        if (loaded.contains(added.url))
            continue;
        loaded.insert(added.url);
        clips.append(added);
        for (const QString &tag : added.tags) {
            if (!catalog.contains(tag))
                catalog.append(tag);
        }
    }
    loaded.unite(editor.loadedURLs());
    editor.setClips(std::move(clips));
    editor.setLoadedURLs(loaded);
    // A folder imported meanwhile is the later choice.
    if (!editor.sourceFolderURL())
        editor.setSourceFolderURL(data.sourceFolderURL);
    editor.setAvailableTags(catalog);
    // An unknown organization text leaves the store's choice alone.
    if (const auto organization = folderOrganizationFromRaw(data.folderOrganization))
        editor.setFolderOrganization(*organization);
    editor.setGridColumns(data.gridColumns);
    // An import cut short by the last quit goes on where it stopped.
    editor.resumeImport(data.unfinishedImport);
}

// Once the restored clips' files have answered: how many are there.
void logFilesOnDisk(const ClipEditor &editor, const QSet<QUuid> &restored)
{
    qsizetype onDisk = 0;
    for (const Clip &clip : editor.clips()) {
        if (restored.contains(clip.id) && !clip.isMissing)
            ++onDisk;
    }
    qCInfo(sessionLogger, "Restoring session: %lld saved, %lld still on disk", static_cast<long long>(restored.size()),
           static_cast<long long>(onDisk));
}

} // namespace

QStringList SessionRestorer::migrateSpecialMarkerFlags(QList<Clip> &clips, const MarkerTagName &markerTagName)
{
    QStringList migrated;
    for (Clip &clip : clips) {
        if (!clip.markerFlag || !clip.markerFlag->isSpecial())
            continue;
        const QString tag = TagName::canonical(markerTagName(clip.markerFlag->hands()));
        if (!clip.tags.contains(tag))
            clip.tags.append(tag);
        clip.markerFlag.reset();
        if (!migrated.contains(tag))
            migrated.append(tag);
    }
    return migrated;
}

void SessionRestorer::restoreSessionAtLaunch(MarkerTagName markerTagName, std::function<void(bool restored)> done)
{
    m_editor.rebuildLoadedURLs();
    m_generation = m_editor.sessionGeneration();
    // Until the saved session is back, no save may write the file: a save on
    // quitting during a slow read would otherwise replace the user's session
    // with an empty one. Saves asked for meanwhile run once saving is enabled.
    m_restoring = true;
    m_editor.setSavingEnabled(false);
    m_markerTagName = std::move(markerTagName);
    m_done = std::move(done);

    auto read = std::make_shared<Read>();
    m_read = read;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        land(true);
    });
    watcher->setFuture(PoolWork::run(*QThreadPool::globalInstance(), [read] {
        std::optional<UnreadableSession> unreadable;
        auto session = SessionPersistence::read(&unreadable);
        const std::lock_guard lock(read->mutex);
        read->session = std::move(session);
        read->unreadable = std::move(unreadable);
        read->done = true;
        // Under the lock, so that a waiter never misses it.
        read->ended.notify_all();
    }));
}

bool SessionRestorer::finishNow(int waitMs)
{
    if (!m_read)
        return false;
    {
        std::unique_lock lock(m_read->mutex);
        if (!m_read->ended.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_read->done; }))
            return false;
    }
    // The process is ending: no disk is asked about the clips' files.
    land(false);
    return true;
}

void SessionRestorer::land(bool checkFiles)
{
    const std::shared_ptr<Read> read = std::exchange(m_read, nullptr);
    if (!read)
        return;
    std::optional<std::pair<SessionData, QList<Clip>>> session;
    std::optional<UnreadableSession> unreadable;
    {
        const std::lock_guard lock(read->mutex);
        session = std::move(read->session);
        unreadable = std::move(read->unreadable);
    }
    bool restored = false;
    // A new session started while the file was read wins.
    if (m_generation == m_editor.sessionGeneration() && session) {
        QSet<QUuid> restoredIDs;
        for (const Clip &clip : std::as_const(session->second))
            restoredIDs.insert(clip.id);
        applyRestoredSession(m_editor, std::move(session->first), std::move(session->second), m_markerTagName);
        restored = true;
        // The restored clips are shown; their files are asked about now.
        ClipEditor &editor = m_editor;
        if (checkFiles)
            editor.refreshAvailability([&editor, restoredIDs] { logFilesOnDisk(editor, restoredIDs); });
    }
    // The user is told of a file that could not be read, also when a new
    // session was started meanwhile: it was moved aside either way.
    if (unreadable)
        Q_EMIT sessionFileUnreadable(*unreadable);
    m_restoring = false;
    m_editor.setSavingEnabled(true);
    if (const auto done = std::exchange(m_done, nullptr))
        done(restored);
    Q_EMIT restoreFinished(restored);
}

void SessionRestorer::startNewSession(const QStringList &tags)
{
    m_editor.rebuildLoadedURLs();
    m_editor.cancelPrewarm();
    QStringList catalog;
    for (const QString &tag : tags) {
        if (TagName::isValid(tag))
            catalog.append(tag);
    }
    m_editor.setAvailableTags(catalog);
    m_editor.setClips({});
    m_editor.setLoadedURLs({});
    m_editor.setSourceFolderURL(std::nullopt);
    m_editor.setSelectedClipIDs({});
    m_editor.setHoveredClipID(std::nullopt);
    m_editor.setClipToOpen(std::nullopt);
    m_editor.setRenamingClipID(std::nullopt);
    m_editor.clearUndoHistory();
    m_editor.clearFilters();
    m_editor.setAudioMetrics({});
    m_editor.setMarkerMetrics({});
    // No save is scheduled: the file stays absent until the next save.
    m_editor.clearSessionFile();
}
