#include "media/base/FileIdentity.h"

#include "media/base/MediaFileInput.h"
#include "media/base/ReadWatch.h"

#include <QFile>

#include <sys/stat.h>

FileIdentity FileIdentity::of(const QString &path)
{
    // A look at the clip's file like any other: a disk that does not answer
    // holds it, and its reader's owner sees it wait.
    const ReadWatch::Call call;
    struct stat status = {};
    if (path.isEmpty() || MediaFileInput::hookError(path) != 0 || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return FileIdentity{qint64(status.st_ino), qint64(status.st_dev), qint64(status.st_size),
                        qint64(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}
