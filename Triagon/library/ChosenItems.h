#pragma once

#include <QList>
#include <QUrl>

#include <optional>
#include <utility>

// The items the user chose in the open panel or dropped (or that an earlier
// run left unfinished): which of them are folders, and the imports they make.
class ChosenItems
{
public:
    // Each item with whether it is a folder (links followed), in order.
    using Sorted = QList<std::pair<QUrl, bool>>;
    // One import: a folder to walk, or files taken as they are.
    struct Import
    {
        std::optional<QUrl> folder;
        QList<QUrl> files;
    };

    // Asks the disk which items are folders. A stalled disk can hold such a
    // question for minutes: never on the GUI thread.
    static Sorted sort(const QList<QUrl> &items);
    // The imports the sorted items make, in their order: each folder one
    // import, each file with a video extension one import of its own, or,
    // when `filesTogether`, files in a row one import (a resumed import
    // takes its files in their order); other files are skipped.
    static QList<Import> imports(const Sorted &items, bool filesTogether);
};
