/*
 * Works out why the import does not open a path, and builds the alert's texts from items that
 * carry such reasons. Only reason asks the disk; summary and details read nothing but the items'
 * stored paths and reasons, so they can run on the window's thread. Extensions are sorted before
 * they are listed, so the texts do not depend on the order of supportedVideoExtensions().
 */
#include "window/NotOpenedItems.h"

#include "library/model/FileName.h"
#include "library/model/VideoExtensions.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// ".avi, .m4v, …", in a fixed order.
QStringList extensionList()
{
    // Sorted because the extensions come back in no order of their own.
    QStringList extensions = supportedVideoExtensions().values();
    std::sort(extensions.begin(), extensions.end());
    for (QString &extension : extensions)
        extension.prepend(QLatin1Char('.'));
    return extensions;
}

QString names(const QList<NotOpenedItem> &items)
{
    QStringList listed;
    // At most namesListed names; fewer items list them all.
    for (const NotOpenedItem &item : items.mid(0, NotOpenedItems::namesListed))
        listed.append(FileName::lastComponent(item.path));
    QString text = listed.join(QStringLiteral(", "));
    // With 7 items: five names, then " and 2 more".
    if (items.size() > NotOpenedItems::namesListed)
        text += QStringLiteral(" and %1 more").arg(items.size() - NotOpenedItems::namesListed);
    return text;
}

} // namespace

QString NotOpenedItems::reason(const QString &path)
{
    // Links are followed, as a drop follows them.
    const QFileInfo info(path);
    // Existence comes first: a missing path gets noSuchItem even when its name ends in a video
    // extension.
    if (!info.exists())
        return noSuchItem();
    // Folders open whatever their name; files are judged by extension alone.
    if (info.isDir() || hasSupportedVideoExtension(path))
        return QString();
    return notAVideoFile();
}

QString NotOpenedItems::notAVideoFile()
{
    return QStringLiteral("not a folder or a video file Triagon opens (%1)").arg(extensionList().join(QStringLiteral(", ")));
}

QString NotOpenedItems::summary(const QList<NotOpenedItem> &items)
{
    // One item gives "1 item was not opened: …"; three give "3 items were not opened: …".
    const QString count = items.size() == 1 ? QStringLiteral("1 item was") : QStringLiteral("%1 items were").arg(items.size());
    return QStringLiteral("%1 not opened: %2").arg(count, names(items));
}

QString NotOpenedItems::details(const QList<NotOpenedItem> &items)
{
    QStringList extensions = extensionList();
    // The last extension is joined with "or": A, B and C give "ending in A, B or C".
    const QString last = extensions.takeLast();
    QString text =
        QStringLiteral("Triagon opens folders and video files ending in %1 or %2.").arg(extensions.join(QStringLiteral(", ")), last);
    QList<NotOpenedItem> missing;
    std::copy_if(items.begin(), items.end(), std::back_inserter(missing),
                 [](const NotOpenedItem &item) { return item.reason == noSuchItem(); });
    if (!missing.isEmpty())
        text += QStringLiteral(" Not found: %1.").arg(names(missing));
    return text;
}
