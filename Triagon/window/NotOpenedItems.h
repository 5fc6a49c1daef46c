#pragma once

#include "window/NotOpenedItem.h"

#include <QList>
#include <QString>

// What a launch names that the import does not take: a path that names
// nothing, or a file that is neither a folder nor a video file with one of
// the importer's extensions (a ".ts" or ".lrv" the desktop offers Triagon
// for). The launch says so on standard error, the window in one alert.
class NotOpenedItems
{
public:
    // Why the import does not open `path`; empty when it does. Asks the
    // disk (links are followed): never on the window's thread.
    static QString reason(const QString &path);
    // The reason of a path that names nothing.
    static QString noSuchItem() { return QStringLiteral("no such file or folder"); }
    // The reason of a file that is no video file Triagon opens.
    static QString notAVideoFile();

    // The alert's line: "2 items were not opened: A001.ts, B002.lrv", the
    // first few names and how many more.
    static QString summary(const QList<NotOpenedItem> &items);
    // What Triagon does open, and which of the items name nothing, from
    // their reasons alone.
    static QString details(const QList<NotOpenedItem> &items);

    // The names the summary lists before "and N more".
    static constexpr qsizetype namesListed = 5;
};
