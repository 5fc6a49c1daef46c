#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a launch learns of its paths before it opens a window or hands them
// over: why the import would not open each (NotOpenedItems::reason), asked
// off the main thread. A disk that stalls (a USB disk spinning up, a share
// that hangs) can hold a look-up for minutes, so the launch waits for the
// answers a bounded time only; a path not answered by then is handed on as
// one to open, and the import sorts it off the window's thread once its disk
// answers. The threads left asking are never joined: each ends by itself
// when its call returns, counted among the DetachedThreads, so that the
// program ends without waiting for them.
class LaunchPathCheck
{
public:
    // About a second: a disk that answers does so well within it.
    static constexpr int patienceMs = 1000;
    // Paths asked about at once, so that a disk that stalls does not hold up
    // the answers of paths on other disks.
    static constexpr int askers = 4;

    // For each path, in order: empty when the import opens it, else why
    // not; none when its disk did not answer within `patience` ms.
    static QList<std::optional<QString>> ask(const QStringList &paths, int patience = patienceMs);
};
