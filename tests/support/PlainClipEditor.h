/*
 * Stands in for the clip session in tests. Clips, tags, source folder, loaded URLs and marker
 * metrics live in plain members, and most setters and actions append their own name to `calls`, so
 * a test can check what a service did and in what order. Some effects are kept in public members
 * instead (forgotten URLs, registered undo actions, moved IDs and relocations), and
 * onStopReadingFiles lets a test act at the moment reading stops. Grid, selection, filter and
 * folder settings are only logged, not stored.
 */
#pragma once

#include "library/model/ClipEditor.h"

#include <QString>
#include <QStringList>
#include <functional>

// A ClipEditor over plain members, with no store behind it: what a service
// asks of the session, and in which order, is in `calls` (the reads are not
// logged). Its "all" scope is every clip; any other scope is empty.
class PlainClipEditor : public ClipEditor
{
public:
    const QList<Clip> &clips() const override { return m_clips; }
    void setClips(QList<Clip> clips) override
    {
        calls.append(QStringLiteral("setClips"));
        m_clips = std::move(clips);
    }
    void appendClips(const QList<Clip> &clips) override
    {
        calls.append(QStringLiteral("appendClips"));
        m_clips += clips;
    }
    // Returns the first clip whose id matches, found by a linear scan; nullopt when none matches.
    std::optional<qsizetype> indexOfClip(const QUuid &id) const override
    {
        for (qsizetype i = 0; i < m_clips.size(); ++i) {
            if (m_clips[i].id == id)
                return i;
        }
        return std::nullopt;
    }
    const QStringList &availableTags() const override { return m_tags; }
    void setAvailableTags(const QStringList &tags) override
    {
        calls.append(QStringLiteral("setAvailableTags"));
        m_tags = tags;
    }
    const std::optional<QUrl> &sourceFolderURL() const override { return m_sourceFolder; }
    void setSourceFolderURL(const std::optional<QUrl> &url) override
    {
        calls.append(QStringLiteral("setSourceFolderURL"));
        m_sourceFolder = url;
    }

    // The value is dropped and only the call is logged, as with the view setters below.
    void setLoading(bool) override { calls.append(QStringLiteral("setLoading")); }
    void setLoadingProgress(double) override { calls.append(QStringLiteral("setLoadingProgress")); }
    const QSet<QUrl> &loadedURLs() const override { return m_loaded; }
    void setLoadedURLs(const QSet<QUrl> &urls) override
    {
        calls.append(QStringLiteral("setLoadedURLs"));
        m_loaded = urls;
    }
    // Not logged in `calls`: the URL is collected in `forgotten`, and the loaded set is left as it
    // is.
    void forgetLoadedURL(const QUrl &url) override { forgotten.append(url); }
    // A new generation, as the store's does; the loaded files follow the clips.
    void rebuildLoadedURLs() override
    {
        calls.append(QStringLiteral("rebuildLoadedURLs"));
        // Comparing sessionGeneration before and after shows whether a rebuild happened; clips
        // that share a URL leave one entry in the loaded set.
        m_generation = QUuid::createUuid();
        m_loaded.clear();
        for (const Clip &clip : std::as_const(m_clips))
            m_loaded.insert(clip.url);
    }
    void schedulePostImportWork() override { calls.append(QStringLiteral("schedulePostImportWork")); }
    void cancelPrewarm() override { calls.append(QStringLiteral("cancelPrewarm")); }
    void resumeImport(const QList<QUrl> &items) override
    {
        // An empty list leaves no entry in `calls`, so a test sees resumeImport only when
        // something was handed back for import.
        if (!items.isEmpty())
            calls.append(QStringLiteral("resumeImport"));
    }
    // The callback is never run; only the call is logged.
    void refreshAvailability(std::function<void()>) override { calls.append(QStringLiteral("refreshAvailability")); }

    void registerUndo(const UndoAction &action) override
    {
        calls.append(QStringLiteral("registerUndo"));
        // Actions accumulate in `undo` until clearUndoHistory empties it.
        undo.append(action);
    }
    void clearUndoHistory() override
    {
        calls.append(QStringLiteral("clearUndoHistory"));
        undo.clear();
    }
    void scheduleSessionSave() override { calls.append(QStringLiteral("scheduleSessionSave")); }
    void saveSessionImmediately() override { calls.append(QStringLiteral("saveSessionImmediately")); }
    void clearSessionFile() override { calls.append(QStringLiteral("clearSessionFile")); }
    void setSavingEnabled(bool enabled) override
    {
        // Two distinct names let a test tell turning saving off from turning it on.
        calls.append(enabled ? QStringLiteral("enableSaving") : QStringLiteral("disableSaving"));
    }

    void setGridColumns(qint64) override { calls.append(QStringLiteral("setGridColumns")); }
    void setSelectedClipIDs(const QSet<QUuid> &) override { calls.append(QStringLiteral("setSelectedClipIDs")); }
    void setHoveredClipID(const std::optional<QUuid> &) override { calls.append(QStringLiteral("setHoveredClipID")); }
    void setClipToOpen(const std::optional<Clip> &) override { calls.append(QStringLiteral("setClipToOpen")); }
    void setRenamingClipID(const std::optional<QUuid> &) override { calls.append(QStringLiteral("setRenamingClipID")); }
    void clearFilters() override { calls.append(QStringLiteral("clearFilters")); }
    void setAudioMetrics(const QHash<QUuid, AudioMetrics> &) override { calls.append(QStringLiteral("setAudioMetrics")); }

    // No member here fills m_resets, so the numbering resets are always empty.
    const QList<NumberingReset> &numberingResets() const override { return m_resets; }
    const QHash<QUuid, MarkerMetrics> &markerMetrics() const override { return m_metrics; }
    // Stored without a log entry, unlike the other setters.
    void setMarkerMetrics(const QHash<QUuid, MarkerMetrics> &metrics) override { m_metrics = metrics; }
    const QUuid &sessionGeneration() const override { return m_generation; }

    // Returns a copy of the list, so a caller's changes do not reach m_clips.
    QList<Clip> clipsInScope(ExportScope scope) const override { return scope == ExportScope::all ? m_clips : QList<Clip>(); }
    // Always byRating, since setFolderOrganization below only logs.
    FolderOrganization folderOrganization() const override { return FolderOrganization::byRating; }
    void setFolderOrganization(FolderOrganization) override { calls.append(QStringLiteral("setFolderOrganization")); }
    void stopReadingFiles() override
    {
        calls.append(QStringLiteral("stopReadingFiles"));
        // The hook runs after the log entry, so `calls` already ends with stopReadingFiles when it
        // runs.
        if (onStopReadingFiles)
            onStopReadingFiles();
    }
    void applyOrganizedMoves(const QSet<QUuid> &movedIDs, const QHash<QUuid, QUrl> &relocations) override
    {
        calls.append(QStringLiteral("applyOrganizedMoves"));
        moved = movedIDs;
        relocated = relocations;
        // Moved clips leave the clip list, while relocations are only recorded and the loaded set
        // is not touched.
        m_clips.removeIf([&movedIDs](const Clip &clip) { return movedIDs.contains(clip.id); });
    }

    QStringList calls;
    std::function<void()> onStopReadingFiles;
    QList<QUrl> forgotten;
    QList<UndoAction> undo;
    QSet<QUuid> moved;
    QHash<QUuid, QUrl> relocated;

private:
    QList<Clip> m_clips;
    QStringList m_tags;
    std::optional<QUrl> m_sourceFolder;
    QList<NumberingReset> m_resets;
    QHash<QUuid, MarkerMetrics> m_metrics;
    QSet<QUrl> m_loaded;
    // Set to a fresh id at construction, so sessionGeneration is never null, even before a
    // rebuild.
    QUuid m_generation = QUuid::createUuid();
};
