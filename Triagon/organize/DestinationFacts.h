#pragma once

#include "organize/FileOperations.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

// What the Organize Clips sheet learns from the disks about its destination
// before a run may start: the free name of the export folder and of the
// manifest in it, and whether a clip of the scope lies on another volume. A
// disk may take as long as it likes to answer (a USB disk spinning up, a
// share that hangs), so the sheet asks for them together, off the window's
// thread, and shows meanwhile what it knows without the disks.
struct DestinationFacts
{
    // What they are about: the sheet's destination, the name of the folder
    // to make in it (none: the destination itself), whether a manifest is
    // written there and the folders of the scope's clips.
    struct Question
    {
        QUrl destination;
        std::optional<QString> folderName;
        bool manifest = false;
        QSet<QString> clipFolders;

        friend bool operator==(const Question &, const Question &) = default;
    };

    // The folder the run would make its folders in; empty for a name that
    // cannot make one.
    QUrl exportFolder;
    // The manifest's name in it, when asked; else empty.
    QUrl manifest;
    // Some clip folder lies on another volume than the destination.
    bool differentVolume = false;

    // Asks the disks, through the organize run's file layer, for as long as
    // they take.
    static DestinationFacts ask(FileOperations &files, const Question &question);
    // What is known without them: the names as if nothing held them, and
    // no other volume.
    static DestinationFacts unasked(const Question &question);
};
