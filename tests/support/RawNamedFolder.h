#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ftw.h>

// A temporary folder for entries whose names are raw bytes that need not be
// valid UTF-8. QTemporaryDir cannot remove such names (it reads them through
// QString), so this folder removes its whole tree by its bytes first.
struct RawNamedFolder : QTemporaryDir
{
    ~RawNamedFolder()
    {
        const auto remove = [](const char *path, const struct stat *, int, struct FTW *) {
            std::remove(path);
            return 0; // what cannot go is left to QTemporaryDir
        };
        if (isValid())
            ::nftw(bytes().constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
    }
    QByteArray bytes() const { return QFile::encodeName(path()); }
};
