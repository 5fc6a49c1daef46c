/*
 * Checks that a run can move its clips onto the destination's volume, and checks each file after
 * its move. The volume check climbs from the destination to its nearest existing folder. It then
 * compares that folder's volume with the folders collected by clipFolders, which reads only the
 * clips' URLs. moveVerifyingSize examines the destination entry and, on a mismatch, moves the file
 * back to its source.
 */
#include "organize/VerifiedMove.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

bool VerifiedMove::hasFolderOnOtherVolume(FileOperations &files, const QSet<QString> &folders, const QUrl &destination)
{
    if (!destination.isLocalFile())
        return false;
    // A destination that does not exist yet is made on the volume of its
    // nearest existing folder: judged by that one, a missing folder on
    // another drive is refused before any folder is made there.
    QString folder = QDir::cleanPath(destination.toLocalFile());
    std::optional<quint64> destinationVolume = files.volume(folder);
    // For example, when "/Volumes/X/new/sub" gives no volume, the loop asks "/Volumes/X/new" and
    // then "/Volumes/X". It stops at "/" or at a path that is not absolute.
    while (!destinationVolume && QDir::isAbsolutePath(folder) && folder != QStringLiteral("/")) {
        folder = QFileInfo(folder).path();
        destinationVolume = files.volume(folder);
    }
    // No ancestor answered, so the volumes cannot be compared and the run is not refused.
    if (!destinationVolume)
        return false;
    for (const QString &clipFolder : folders) {
        const std::optional<quint64> volume = files.volume(clipFolder);
        if (volume && *volume != *destinationVolume)
            return true;
    }
    return false;
}

QSet<QString> VerifiedMove::clipFolders(const QList<Clip> &clips)
{
    QSet<QString> folders;
    for (const Clip &clip : clips) {
        if (clip.url.isLocalFile())
            folders.insert(QFileInfo(clip.url.toLocalFile()).absolutePath());
    }
    return folders;
}

std::optional<OrganizeError> VerifiedMove::moveVerifyingSize(FileOperations &files, const QString &source, const QString &destination,
                                                             qint64 expectedSize)
{
    QString failure;
    const auto arrived = files.entry(destination);
    if (const auto *error = std::get_if<OrganizeError>(&arrived)) {
        failure = error->localizedDescription;
    } else {
        const FileOperations::Entry &entry = std::get<FileOperations::Entry>(arrived);
        // Both the kind and the size must match: a folder or link of the expected size still
        // fails.
        if (entry.kind == FileOperations::Entry::Kind::regularFile && entry.size == expectedSize)
            return std::nullopt;
        failure = OrganizeError::sizeChangedDuringMove().localizedDescription;
    }
    // The move back also refuses to replace, so anything that now sits at the source is kept. Its
    // failure text is combined with the original failure text.
    if (auto moveBack = files.moveWithoutReplacing(destination, source))
        return OrganizeError::notReturned(failure, moveBack->localizedDescription);
    return OrganizeError::returned(failure);
}
