#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <ftw.h>
#include <unistd.h>

// A temporary folder for entries whose names are raw bytes that need not be
// valid UTF-8. QTemporaryDir cannot remove such names (it reads them through
// QString), so this folder removes its whole tree by its bytes first.
class RawNamedFolder
{
public:
    RawNamedFolder() = default;
    ~RawNamedFolder()
    {
        if (m_dir.isValid())
            ::nftw(bytes().constData(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    RawNamedFolder(const RawNamedFolder &) = delete;
    RawNamedFolder &operator=(const RawNamedFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QByteArray bytes() const { return QFile::encodeName(m_dir.path()); }

private:
    static int removeEntry(const char *path, const struct stat *, int, struct FTW *)
    {
        ::remove(path);
        return 0; // what cannot go is left to QTemporaryDir
    }

    QTemporaryDir m_dir;
};
