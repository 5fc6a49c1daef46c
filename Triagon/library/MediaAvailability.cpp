/*
 * Tests clip files on disk: whether a file exists, and whether a chosen file may take a clip's
 * place, refusing it at the first failed check.
 */
#include "library/MediaAvailability.h"

#include "library/StandardizedURL.h"
#include "library/model/VideoExtensions.h"
#include "media/base/MediaFileGate.h"
#include "media/base/MediaFileInput.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

bool MediaAvailability::fileExists(const QUrl &url)
{
    const QString path = url.toLocalFile();
    // A URL that is not a local file gives an empty path and counts as absent.
    if (path.isEmpty())
        return false;
    // A disk that does not answer (or is gone) answers the same here as to
    // the readers of the file.
    if (MediaFileInput::hookError(path) != 0)
        return false;
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

bool MediaAvailability::isRegularFile(const QString &path)
{
    return MediaFileGate::isRegularFile(path);
}

std::variant<QUrl, DomainError> MediaAvailability::checkRelinkTarget(const QList<Clip> &clips, qsizetype index, const QUrl &chosen)
{
    const Clip &clip = clips.at(index);
    const QUrl target = standardizedFileURL(chosen);
    const QString path = target.toLocalFile();
    const QByteArray encoded = QFile::encodeName(path);

    if (path.isEmpty() || !fileExists(target))
        return DomainError::invalidFileName();
    if (!hasSupportedVideoExtension(path))
        return DomainError::invalidFileName();
    struct stat own
    {
    };
    // lstat looks at the path itself, so a symbolic link is refused even when it points at a
    // regular file.
    if (::lstat(encoded.constData(), &own) != 0 || !S_ISREG(own.st_mode))
        return DomainError::invalidFileName();
    // Another clip already using this file refuses it, while the clip's own current file is
    // allowed.
    for (qsizetype i = 0; i < clips.size(); ++i) {
        if (clips[i].id != clip.id && standardizedFileURL(clips[i].url) == target)
            return DomainError::invalidFileName();
    }

    struct stat info
    {
    };
    if (::stat(encoded.constData(), &info) != 0)
        return DomainError::fromErrno(errno);
    // A stored size of 0 skips this check; otherwise, for example, 1048576 stored against 1048575
    // on disk is refused.
    if (clip.fileSize != 0 && static_cast<qint64>(info.st_size) != clip.fileSize)
        return DomainError::differentFileSize();
    return target;
}
