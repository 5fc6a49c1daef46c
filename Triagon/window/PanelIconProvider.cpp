/*
 * Gives file panel entries their icons and type names from what QFileInfo knows of them and from
 * their file names' extensions, never from file contents. One provider, made once and never freed,
 * serves every panel.
 */
#include "window/PanelIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// By the name alone: never the file's content.
QMimeType kindByName(const QFileInfo &info)
{
    // MatchExtension matches by name only; a name with no known extension gets the database's
    // default type.
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace

PanelIconProvider *PanelIconProvider::instance()
{
    // Never destroyed: see the header.
    static PanelIconProvider *const provider = new PanelIconProvider;
    return provider;
}

QIcon PanelIconProvider::icon(const QFileInfo &info) const
{
    // A root is also a folder, so it is checked first to get the drive icon.
    if (info.isRoot())
        return icon(QAbstractFileIconProvider::Drive);
    if (info.isDir())
        return icon(QAbstractFileIconProvider::Folder);
    const QMimeType kind = kindByName(info);
    // The theme's icon for the exact type, else for its generic type; if the theme has neither,
    // the plain file icon.
    const QIcon themed = QIcon::fromTheme(kind.iconName(), QIcon::fromTheme(kind.genericIconName()));
    return themed.isNull() ? icon(QAbstractFileIconProvider::File) : themed;
}

QString PanelIconProvider::type(const QFileInfo &info) const
{
    if (info.isRoot())
        return QStringLiteral("Drive");
    if (info.isDir())
        return QStringLiteral("Folder");
    // Neither a root, a folder nor a file (a dangling link, for one) is "Unknown".
    if (!info.isFile())
        return QStringLiteral("Unknown");
    const QMimeType kind = kindByName(info);
    // The type's description where the database has one, else its name such as "video/mp4".
    return kind.comment().isEmpty() ? kind.name() : kind.comment();
}
