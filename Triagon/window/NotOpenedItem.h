#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// An item a launch named that the import does not open, with why, as it was
// learnt off the window's thread: the alert that names it is built from this
// alone, never from a look-up of its own (a stalled disk would freeze the
// window).
struct NotOpenedItem
{
    QString path{};
    // NotOpenedItems::reason's answer; empty when it is not known (a launch
    // of an earlier version hands over the path alone).
    QString reason{};

    bool operator==(const NotOpenedItem &) const = default;
};

Q_DECLARE_METATYPE(NotOpenedItem)
