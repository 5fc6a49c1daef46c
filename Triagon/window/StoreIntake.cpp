#include "window/StoreIntake.h"

#include "app/Loggers.h"
#include "library/ClipImporter.h"
#include "library/ClipStore.h"
#include "library/model/VideoExtensions.h"
#include "window/ImportPanel.h"
#include "window/NotOpenedItems.h"

StoreIntake::StoreIntake(ClipStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    // The store's own "Add Clips" runs the panel the window set.
    connect(&m_store, &ClipStore::importPanelRequested, this, [this] {
        if (m_panel)
            runImportPanel(*m_panel);
    });
}

void StoreIntake::addURLs(const std::optional<QUrl> &folder, const QList<QUrl> &files)
{
    Q_EMIT importRequested(folder, files);
    m_store.addURLs(folder, files);
}

void StoreIntake::importFolder(const QUrl &folder)
{
    m_store.setSourceFolderURL(folder);
    addURLs(folder, {});
}

void StoreIntake::importFile(const QUrl &file)
{
    addURLs(std::nullopt, {file});
}

void StoreIntake::importDroppedItems(const QList<QUrl> &items)
{
    importChosenItems(items, {});
}

void StoreIntake::importChosenItems(const QList<QUrl> &items, std::function<void(const QList<NotOpenedItem> &)> notOpened)
{
    // Which item is a folder is asked off the window's thread: a stat on a
    // stalled disk would freeze the window. Links are followed (a link to a
    // folder is a folder); a path that does not exist counts as a file.
    m_store.importer()->sortItems(items, this, [this, notOpened = std::move(notOpened)](const ClipImporter::SortedItems &sorted) {
        QList<NotOpenedItem> skipped;
        for (const auto &[url, isFolder] : sorted) {
            if (isFolder)
                importFolder(url);
            else if (hasSupportedVideoExtension(url.toLocalFile()))
                importFile(url);
            else
                skipped.append({url.toLocalFile(), NotOpenedItems::notAVideoFile()});
        }
        if (skipped.isEmpty())
            return;
        if (notOpened) {
            notOpened(skipped);
            return;
        }
        for (const NotOpenedItem &item : std::as_const(skipped))
            qCInfo(sessionLogger).noquote() << QStringLiteral("Skipped %1: neither a folder nor a video file").arg(item.path);
    });
}

void StoreIntake::importLaunchedItems(const QList<QUrl> &items, std::function<void(const QList<NotOpenedItem> &)> notOpened)
{
    // Why a file is not opened (it names nothing, or is no video file) asks
    // its disk again, right after the sort and off the window's thread as
    // the sort is: just answered, it answers at once as a rule. The items
    // stay in the session, and the store loading, until their imports run.
    m_store.importer()->sortItems(
        items, this,
        [](const ClipImporter::SortedItems &sorted) {
            QStringList reasons;
            for (const auto &[url, isFolder] : sorted) {
                if (!isFolder)
                    reasons.append(NotOpenedItems::reason(url.toLocalFile()));
            }
            return reasons;
        },
        [this, notOpened = std::move(notOpened)](const ClipImporter::SortedItems &sorted, const QStringList &fileReasons) {
            const QList<NotOpenedItem> skipped = importSortedLaunchItems(sorted, fileReasons);
            if (!skipped.isEmpty() && notOpened)
                notOpened(skipped);
        });
}

QList<NotOpenedItem> StoreIntake::importSortedLaunchItems(const QList<std::pair<QUrl, bool>> &sorted, const QStringList &fileReasons)
{
    QList<NotOpenedItem> skipped;
    qsizetype file = 0;
    for (const auto &[url, isFolder] : sorted) {
        if (isFolder) {
            importFolder(url);
            continue;
        }
        const QString reason = fileReasons.value(file++);
        if (reason.isEmpty())
            importFile(url);
        else
            skipped.append({url.toLocalFile(), reason});
    }
    return skipped;
}

void StoreIntake::showImportPanel(ImportPanel &panel)
{
    m_panel = &panel;
    runImportPanel(panel);
}

void StoreIntake::setImportPanel(ImportPanel *panel)
{
    m_panel = panel;
}

void StoreIntake::runImportPanel(ImportPanel &panel)
{
    // Each chosen item is an import of its own, as a dropped one; a file that
    // is no video file is named as a launch names it, not dropped without a
    // word.
    if (const std::optional<QList<QUrl>> chosen = panel.run(openPanelMessage(), openPanelPrompt()))
        importChosenItems(*chosen, m_notOpenedReport);
}

void StoreIntake::restoreSessionAtLaunch(std::function<QString(qint64)> markerTagName, std::function<void(bool)> done)
{
    m_store.restoreSessionAtLaunch(std::move(markerTagName), std::move(done));
}

void StoreIntake::startNewSession(const QStringList &tags)
{
    m_store.startNewSession(tags);
}

void StoreIntake::refreshAvailability()
{
    m_store.refreshAvailability();
}
