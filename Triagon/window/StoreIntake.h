#pragma once

#include "window/NotOpenedItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class ClipStore;
class ImportPanel;

// The one place where the window and the application hand footage and whole
// sessions to the clip store: imports of dropped or chosen items, the open
// panel, the launch restore, a new session and the availability check.
// importRequested is emitted for every import handed on, in order, so that
// observers (the tests, a status line) see exactly what reached the store.
class StoreIntake : public QObject
{
    Q_OBJECT
public:
    explicit StoreIntake(ClipStore &store, QObject *parent = nullptr);

    ClipStore &store() const { return m_store; }

    // Dropped items, in order: each folder as importFolder, each video file
    // as importFile, other files skipped (logged). Sorted off the window's
    // thread; the store is loading meanwhile.
    void importDroppedItems(const QList<QUrl> &items);
    // The folders and files a launch named (its own, or one it handed over):
    // sorted as dropped items are; then what is no folder is asked about,
    // off the window's thread too, and a file that names nothing or is no
    // video file is handed to `notOpened` (with why) instead of the store.
    // The store is loading from the call until the last of their imports ends.
    // A path whose disk did not answer the launch in time ends here too,
    // once it does.
    void importLaunchedItems(const QList<QUrl> &items, std::function<void(const QList<NotOpenedItem> &)> notOpened);
    // A dropped or chosen folder: becomes the source folder, then is imported
    // as a whole.
    void importFolder(const QUrl &folder);
    // One dropped or chosen video file (the caller has checked its extension).
    void importFile(const QUrl &file);
    // Shows the open panel and imports what the user chooses, each item on its
    // own (folders as folders, video files as files); the chosen files it
    // does not open go to the report of what was not opened.
    void showImportPanel(ImportPanel &panel);
    // Makes `panel` the open panel of the store's own "Add Clips" command.
    void setImportPanel(ImportPanel *panel);
    // Where the open panel's files that are not opened are named, with why.
    void setNotOpenedReport(std::function<void(const QList<NotOpenedItem> &)> report) { m_notOpenedReport = std::move(report); }

    // Reads the session file in the background and applies it to the store;
    // `done` runs on the main thread with true when a session was restored
    // (also one without clips). `markerTagName` names the tag of a stack of
    // hands, for older sessions whose special takes are turned into tags.
    void restoreSessionAtLaunch(std::function<QString(qint64)> markerTagName, std::function<void(bool)> done);
    // Discards the session and starts an empty one with this tag catalog.
    void startNewSession(const QStringList &tags);
    // Checks again which clip files exist and marks the others offline.
    void refreshAvailability();

    // The texts of the open panel.
    static QString openPanelMessage() { return QStringLiteral("Select folders or video files to add"); }
    static QString openPanelPrompt() { return QStringLiteral("Add"); }

Q_SIGNALS:
    void importRequested(const std::optional<QUrl> &folder, const QList<QUrl> &files);

private:
    void addURLs(const std::optional<QUrl> &folder, const QList<QUrl> &files);
    // Dropped or chosen items: each folder and each video file an import of
    // its own; the other files go to `notOpened` (with why), or to the log
    // when there is none.
    void importChosenItems(const QList<QUrl> &items, std::function<void(const QList<NotOpenedItem> &)> notOpened);
    // Imports the sorted launched items whose reasons say the import opens
    // them (a folder has none to ask) and returns the others.
    QList<NotOpenedItem> importSortedLaunchItems(const QList<std::pair<QUrl, bool>> &sorted, const QStringList &fileReasons);
    void runImportPanel(ImportPanel &panel);

    ClipStore &m_store;
    ImportPanel *m_panel = nullptr;
    std::function<void(const QList<NotOpenedItem> &)> m_notOpenedReport;
};
