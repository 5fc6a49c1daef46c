/*
 * Finds the application the desktop opens folders with through GIO and starts it on a folder,
 * refusing when that application may be this program itself. handlerOf turns a GAppInfo into a
 * Handler and marks it ours by its desktop ID or through commandMayRunTriagon. That function
 * splits the Exec line as GIO does and unwraps any env prefixes to find the real program, its
 * working folder and its PATH. The program is then matched by name, or resolved and compared by
 * device and inode. openFolder is the only function here that launches anything; lookup only
 * reports.
 */
#include "app/widgets/RevealFolderHandler.h"

#include "app/Loggers.h"
#include "app/widgets/EnvCommand.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gio/gio.h>

#include <memory>

#include <sys/stat.h>

namespace {

using AppInfo = std::unique_ptr<GAppInfo, void (*)(gpointer)>;

// Files are compared by device and inode, so a hard link or symbolic link to the running
// executable matches whatever its name; if either stat fails, the answer is false.
bool sameFile(const QString &a, const char *b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

// The file `program` names when started from `folder` with `environment`'s
// PATH (execvp's own default when PATH is unset); empty when none is found.
QString resolve(const QString &program, const QString &folder, const QProcessEnvironment &environment)
{
    // A name with a slash is not searched on PATH, as with execvp: a relative one is taken from
    // the working folder.
    if (program.contains(QLatin1Char('/')))
        return QDir(folder).absoluteFilePath(program);
    const QString path = environment.contains(QStringLiteral("PATH")) ? environment.value(QStringLiteral("PATH"))
                                                                      : QStringLiteral("/bin:/usr/bin");
    QStringList folders;
    // An empty PATH entry means the working folder itself, and relative entries are resolved
    // against it. Example: a PATH of ":bin" from /opt/x searches /opt/x, then /opt/x/bin.
    for (const QString &entry : path.split(QLatin1Char(':')))
        folders.append(entry.isEmpty() ? folder : QDir(folder).absoluteFilePath(entry));
    return QStandardPaths::findExecutable(program, folders);
}

bool isTriagon(const QString &program, const QString &folder, const QProcessEnvironment &environment)
{
    // The name is checked first, so a program called triagon counts even when no file for it is
    // found.
    if (QFileInfo(program).fileName() == QStringLiteral("triagon"))
        return true;
    const QString path = resolve(program, folder, environment);
    // The running program itself, through a link or a hard link of another name.
    return !path.isEmpty() && sameFile(path, "/proc/self/exe");
}

AppInfo defaultFor(const QString &mimeType)
{
    // FALSE accepts a default that cannot take URIs; the unique_ptr unrefs the returned GAppInfo,
    // and a null result stays null with nothing to release.
    return AppInfo(g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE), g_object_unref);
}

RevealFolderHandler::Handler handlerOf(GAppInfo *info)
{
    // With no default application the Handler is empty, and its found() is false.
    if (info == nullptr)
        return {};
    const QString id = QString::fromUtf8(g_app_info_get_id(info));
    return {id, id == RevealFolderHandler::ownDesktopId()
                    || RevealFolderHandler::commandMayRunTriagon(QString::fromUtf8(g_app_info_get_commandline(info)))};
}

} // namespace

QString RevealFolderHandler::ownDesktopId()
{
    return QStringLiteral("com.brinkwolder.Triagon.desktop");
}

bool RevealFolderHandler::commandMayRunTriagon(const QString &commandLine)
{
    gchar **parsed = nullptr;
    // GIO splits an entry's command line so before it starts it.
    if (!g_shell_parse_argv(commandLine.toUtf8().constData(), nullptr, &parsed, nullptr))
        return true;
    QStringList words;
    for (gchar **word = parsed; *word; ++word)
        words.append(QString::fromUtf8(*word));
    g_strfreev(parsed);
    // The command is assumed to start from this process's current folder and environment unless an
    // env prefix changes them.
    QString folder = QDir::currentPath();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Through env (as snap's entries start their programs), as often as it
    // is nested: the command it starts, from where and with which PATH.
    while (!words.isEmpty() && QFileInfo(words.first()).fileName() == QStringLiteral("env")) {
        // EnvCommand::read gets the words after env; an env invocation it cannot read counts as
        // possibly ours.
        const std::optional<EnvCommand> command = EnvCommand::read(words.mid(1), environment);
        if (!command)
            return true;
        words = command->command;
        // A relative working folder is taken from the previous layer's folder, so nested env
        // prefixes build on each other.
        folder = QDir(folder).absoluteFilePath(command->workingFolder);
        environment = command->environment;
    }
    // An empty command, such as a bare env, also counts as possibly ours.
    return words.isEmpty() || isTriagon(words.first(), folder, environment);
}

RevealFolderHandler::Handler RevealFolderHandler::lookup(const QString &mimeType)
{
    return handlerOf(defaultFor(mimeType).get());
}

bool RevealFolderHandler::openFolder(const QUrl &folder)
{
    const AppInfo info = defaultFor(QStringLiteral("inode/directory"));
    const Handler handler = handlerOf(info.get());
    // Both a missing handler and one that is ours stop the launch here; the log line tells which
    // case it was.
    if (!handler.found() || handler.ours) {
        qCInfo(sessionLogger).noquote() << (handler.found()
                                                ? QStringLiteral("Folders open with Triagon itself (%1); %2 is not handed to it")
                                                      .arg(handler.desktopId, folder.toLocalFile())
                                                : QStringLiteral("No application opens folders on this desktop"));
        return false;
    }
    const QByteArray uri = folder.toEncoded();
    // The list only borrows uri's bytes, which outlive the launch; g_list_free releases the list
    // cells, not the string.
    GList *uris = g_list_append(nullptr, const_cast<char *>(uri.constData()));
    GError *error = nullptr;
    const bool launched = g_app_info_launch_uris(info.get(), uris, nullptr, &error) != FALSE;
    g_list_free(uris);
    if (!launched) {
        qCWarning(sessionLogger).noquote() << QStringLiteral("%1 could not be started on %2: %3")
                                                  .arg(handler.desktopId, folder.toLocalFile(),
                                                       QString::fromUtf8(error ? error->message : "unknown error"));
        // The error is freed and set to null; a launch that failed without setting an error was
        // logged as "unknown error".
        g_clear_error(&error);
    }
    return launched;
}
