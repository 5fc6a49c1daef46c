#include "app/widgets/Reveal.h"

#include "app/Loggers.h"
#include "app/widgets/RevealFolderHandler.h"
#include "app/widgets/SheetPresenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace {

FileManagerRequest &replacedRequest()
{
    static FileManagerRequest request;
    return request;
}

// A folder given to the desktop's folder handler, until it may come back.
struct GivenFolder
{
    QString path;
    bool folderItself;
    QDeadlineTimer returnBy;
};

QList<GivenFolder> &givenFolders()
{
    static QList<GivenFolder> folders;
    return folders;
}

bool openWithFolderHandler(const QUrl &folder, bool folderItself)
{
    if (!RevealFolderHandler::openFolder(folder))
        return false;
    QList<GivenFolder> &given = givenFolders();
    given.removeIf([](const GivenFolder &g) { return g.returnBy.hasExpired(); });
    given.append({QDir::cleanPath(folder.toLocalFile()), folderItself, QDeadlineTimer(revealReturnMs)});
    return true;
}

// The desktop's own way: the file manager over D-Bus for an item; for a
// folder, or when no file manager answers, the application the desktop
// opens folders with, started through GIO, unless it is Triagon itself (it
// would import the folder: after an organize, the clips just moved out of
// the session) or there is none.
void askDesktop(const QUrl &item, const QUrl &folder, std::function<void(bool)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool folderItself = item.isEmpty();
    if (folderItself || !bus.isConnected()) {
        done(openWithFolderHandler(folder, folderItself));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromUtf8(item.toEncoded())} << QString();
    // Asynchronous so that a slow or absent file manager never blocks the window;
    // the bus activates one that is installed but not running.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder, done = std::move(done)] {
        QDBusPendingReply<> reply = *watcher;
        done(!reply.isError() || openWithFolderHandler(folder, false));
        watcher->deleteLater();
    });
}

void showFailure(QWidget *parent, const QUrl &folder, bool folderItself)
{
    SheetPresenter::Alert alert{.objectName = QStringLiteral("revealFailureAlert"),
                                .icon = SheetPresenter::Alert::Icon::information,
                                .title = revealFailureTitle(),
                                .text = revealFailureText(folderItself),
                                .textFormat = Qt::PlainText,
                                // The path, to find the file by hand: selectable, so that it can be copied.
                                .informativeText = QDir::toNativeSeparators(folder.toLocalFile()),
                                .textInteraction = Qt::TextSelectableByMouse,
                                .buttons = {{.standard = QDialogButtonBox::Ok}}};
    // Over `parent`'s window; the focus goes back where it was once it is read.
    SheetPresenter::showAlert(alert, parent);
}

void ask(const QUrl &item, const QUrl &folder, QWidget *parent)
{
    QPointer<QWidget> guard(parent);
    const bool folderItself = item.isEmpty();
    auto done = [guard, folder, folderItself](bool shown) {
        if (!shown)
            showFailure(guard, folder, folderItself);
    };
    if (replacedRequest())
        replacedRequest()(item, folder, done);
    else
        askDesktop(item, folder, done);
}

} // namespace

QUrl containingFolderUrl(const QUrl &url)
{
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return QUrl();
    return QUrl::fromLocalFile(QFileInfo(path).absolutePath());
}

void revealInFileManager(const QUrl &url, QWidget *parent)
{
    if (!url.isValid() || !url.isLocalFile())
        return;
    ask(url, containingFolderUrl(url), parent);
}

void openFolderInFileManager(const QUrl &folder, QWidget *parent)
{
    if (!folder.isValid() || !folder.isLocalFile())
        return;
    ask(QUrl(), folder, parent);
}

QStringList withoutReturnedReveals(const QStringList &paths, QWidget *window)
{
    QList<GivenFolder> &given = givenFolders();
    given.removeIf([](const GivenFolder &g) { return g.returnBy.hasExpired(); });
    QStringList kept;
    for (const QString &path : paths) {
        const QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
        const auto back = std::find_if(given.begin(), given.end(), [&](const GivenFolder &g) { return g.path == clean; });
        if (back == given.end()) {
            kept.append(path);
            continue;
        }
        const bool folderItself = back->folderItself;
        given.erase(back);
        qCWarning(sessionLogger).noquote() << QStringLiteral("The folder handler handed %1 back to Triagon; it is not imported").arg(clean);
        showFailure(window, QUrl::fromLocalFile(clean), folderItself);
    }
    return kept;
}

void setFileManagerRequest(FileManagerRequest request)
{
    replacedRequest() = std::move(request);
}

QString revealFailureTitle()
{
    return QStringLiteral("Could Not Show in File Manager");
}

QString revealFailureText(bool folderItself)
{
    return folderItself ? QStringLiteral("No file manager could open the folder. You find it here:")
                        : QStringLiteral("No file manager could show the file. It is in this folder:");
}
