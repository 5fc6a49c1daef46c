#include "media/base/LostFiles.h"

#include "media/base/ReadWatch.h"

LostFiles &LostFiles::instance()
{
    // Never destroyed: readers let go may still report while the process ends.
    static LostFiles *const lostFiles = new LostFiles;
    return *lostFiles;
}

void LostFiles::report(const QString &path, int error)
{
    if (ReadWatch::meansGone(error))
        Q_EMIT instance().fileLost(path, error);
}
