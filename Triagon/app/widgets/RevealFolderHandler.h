#pragma once

#include <QString>
#include <QUrl>

// Which application the desktop would open a folder with, as the desktop's
// own launcher decides it: GIO's default application for the type (the
// mimeapps.list defaults and the desktop entries that claim the type, with
// XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS and
// XDG_CURRENT_DESKTOP read when first asked), and starting it on a folder
// through GIO as well, so that no other launcher (xdg-open) is needed. GIO
// stays inside this class: its headers are nobody else's.
class RevealFolderHandler
{
public:
    struct Handler
    {
        // The desktop entry's ID ("org.example.Files.desktop"); empty when
        // nothing opens the type.
        QString desktopId;
        // The entry is Triagon's: its own ID, or a command that runs a
        // program named "triagon" or the running program under another file
        // name.
        bool ours = false;

        bool found() const { return !desktopId.isEmpty(); }
    };

    static Handler lookup(const QString &mimeType = QStringLiteral("inode/directory"));

    // Starts the application the desktop opens folders with on `folder`
    // (its URI, as the entry's %U or %F asks); false when there is none,
    // when it is Triagon (which would import the folder) or when it could
    // not be started.
    static bool openFolder(const QUrl &folder);

    // Whether a desktop entry's command line (its Exec, field codes and all)
    // may run Triagon: a program named "triagon", or the running program
    // under another name (a link), also when started through env, whatever
    // env's options. A command that cannot be read (env's arguments refused,
    // or options of another env than GNU's) counts too: the folder is never
    // handed to what might import it.
    static bool commandMayRunTriagon(const QString &commandLine);

    // The ID of Triagon's own desktop entry.
    static QString ownDesktopId();
};
