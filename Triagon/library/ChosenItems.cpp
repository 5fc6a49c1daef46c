/*
 * Sorts chosen URLs into folders and other items, then groups them into imports in their original
 * order. A URL that is not a local file yields an empty path and counts as a non-folder. Files
 * without a video extension are dropped, and each folder closes the run of files before it.
 */
#include "library/ChosenItems.h"

#include "library/model/VideoExtensions.h"

#include <QFileInfo>

ChosenItems::Sorted ChosenItems::sort(const QList<QUrl> &items)
{
    Sorted sorted;
    for (const QUrl &url : items) {
        const QString path = url.toLocalFile();
        sorted.append({url, !path.isEmpty() && QFileInfo(path).isDir()});
    }
    return sorted;
}

QList<ChosenItems::Import> ChosenItems::imports(const Sorted &items, bool filesTogether)
{
    QList<Import> imports;
    QList<QUrl> files;
    // Closes the pending run of files as one folderless import, and does nothing when the run is
    // empty.
    const auto addFiles = [&] {
        if (!files.isEmpty())
            imports.append({std::nullopt, std::exchange(files, {})});
    };
    for (const auto &[url, isFolder] : items) {
        if (isFolder) {
            addFiles();
            imports.append({url, {}});
        } else if (hasSupportedVideoExtension(url.toLocalFile())) {
            files.append(url);
            if (!filesTogether)
                addFiles();
        }
    }
    addFiles();
    return imports;
}
