/*
 * Builds the text for two hand-over failures. Each is a cause, a remedy and a short reason to show
 * beside the paths. alertText joins cause and remedy under a fixed opening sentence.
 */
#include "app/ui/HandOverProblem.h"

#include "app/ui/PrivateFolder.h"

#include <QFileInfo>

HandOverProblem HandOverProblem::noPrivateFolder(const SingleInstance::SocketFolder &folder)
{
    // Removing the folder is offered only to a user who can (root made it in
    // the sticky temporary folder, say: this user cannot).
    const QString remove = PrivateFolder::removable(folder.tried) ? QStringLiteral(", or remove %1").arg(folder.tried) : QString();
    // folder.fault is inserted into the cause, and the remedy mentions the removal only when the
    // folder can be removed.
    return {QStringLiteral("Later launches cannot reach the running Triagon: there is no private folder for the hand-over: %1.")
                .arg(folder.fault),
            QStringLiteral("Set XDG_RUNTIME_DIR to a folder of your own with mode 700%1; then quit Triagon and open it again.").arg(remove),
            QStringLiteral("there is no private folder for the hand-over")};
}

HandOverProblem HandOverProblem::otherRuntimeFolder(const QString &lookedAt, const QString &holderSocket)
{
    // The folder holding the socket, not the socket path itself. An empty holderSocket selects the
    // wording that names only this launch's folder.
    const QString looked = QFileInfo(lookedAt).absolutePath();
    const QString cause =
        holderSocket.isEmpty()
            ? QStringLiteral("The running Triagon does not listen in this launch's runtime folder (%1): it was started with another one.")
                  .arg(looked)
            : QStringLiteral("The running Triagon listens in another runtime folder (%1) than this launch's (%2).")
                  .arg(QFileInfo(holderSocket).absolutePath(), looked);
    return {
        cause,
        QStringLiteral("Start Triagon with the same XDG_RUNTIME_DIR as the running one, or quit the running Triagon and open it again."),
        QStringLiteral("it listens in another runtime folder")};
}

QString HandOverProblem::alertText() const
{
    // The opening sentence, the cause, a blank line, then the remedy. pathsReason is not part of
    // the alert.
    return QStringLiteral("Triagon is already open with this session. ") + cause + QStringLiteral("\n\n") + remedy;
}
