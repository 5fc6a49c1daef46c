#include "app/Loggers.h"
#include "app/ui/CommandLine.h"
#include "app/ui/DisplayGuard.h"
#include "app/ui/HandOverProblem.h"
#include "app/ui/LaunchPathCheck.h"
#include "app/ui/LogFile.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProcessEnd.h"
#include "app/ui/QuitWatchdog.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/StartupFeedback.h"
#include "app/ui/TriagonApp.h"
#include "media/base/DetachedThreads.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <unistd.h>

namespace {

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("brinkwolder"));
    QCoreApplication::setApplicationName(QStringLiteral("Triagon"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRIAGON_VERSION));
}

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Names the paths a launch could not hand over, and why.
void printNotHandedOver(const QStringList &paths, const QString &why)
{
    for (const QString &path : paths)
        print(stderr, QStringLiteral("triagon: not handed over to the running Triagon (%1): %2\n").arg(why, path));
}

// The status a launch that opens no window ends with. A thread still asking
// a disk about one of its paths must not find what it touches destroyed
// under it when the call returns: then the program ends at once (as far as
// the kernel lets it; a look-up the disk has in hand keeps it until then).
int endLaunch(int status)
{
    LogFile::uninstall();
    if (DetachedThreads::running() > 0) {
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}

// Says why the launch cannot hand over, on standard error and in an alert,
// and gives the launch's status once the alert is dismissed.
int reportProblem(const HandOverProblem &problem, const QStringList &paths)
{
    qCCritical(sessionLogger).noquote() << problem.cause << problem.remedy;
    printNotHandedOver(paths, problem.pathsReason);
    QMessageBox::warning(nullptr, QStringLiteral("Triagon Is Already Running"), problem.alertText());
    return endLaunch(1);
}

} // namespace

int main(int argc, char **argv)
{
    // What the desktop gave this launch, read before Qt's platform takes it
    // out of the environment: handed over with the paths when Triagon runs
    // already.
    const QByteArray activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");

    // The command line is read without a window system, so that --help,
    // --version and a mistyped option answer in any terminal.
    CommandLine line;
    {
        QCoreApplication reader(argc, argv);
        setApplicationNames();
        line = CommandLine::parse(QCoreApplication::arguments(), QDir::currentPath());
    }
    switch (line.action) {
    case CommandLine::Action::help:
    case CommandLine::Action::version:
        print(stdout, line.text);
        return 0;
    case CommandLine::Action::error:
        print(stderr, line.text);
        return CommandLine::usageErrorStatus;
    case CommandLine::Action::run:
        break;
    }
    // Named here, on a first launch and a hand-over alike, and in the window.
    // A path whose disk does not answer within a second is handed on as one
    // to open: the import names it, once its disk answers, if it opens nothing.
    const CommandLine::PathAnswers answers = line.takeUnopenedPaths();
    for (const NotOpenedItem &skipped : answers.notOpened)
        print(stderr, QStringLiteral("triagon: skipped %1: %2\n").arg(skipped.path, skipped.reason));

    // Qt takes its own options out of what it is given; after "--" they are paths.
    int qtArgc = CommandLine::qtArgumentCount(argc, argv);
    const std::unique_ptr<QApplication> application = DisplayGuard::openApplication(qtArgc, argv);
    setApplicationNames();
    LogFile::install();
    for (const QString &path : answers.unanswered)
        qCInfo(sessionLogger).noquote() << QStringLiteral(
                                               "The disk of %1 did not answer within %2 ms; it is handed on to be sorted when it does")
                                               .arg(path)
                                               .arg(LaunchPathCheck::patienceMs);

    // A second process on the same session would save over this one's edits:
    // a later launch hands its paths to the running one, which brings its
    // window to the front, and ends.
    SingleInstance instance(SingleInstance::sessionFolder());
    const HandOverRequest request{.paths = line.paths, .notOpened = answers.notOpened, .activationToken = activationToken};
    switch (instance.claim(SingleInstance::defaultPatienceMs, request)) {
    case SingleInstance::Claim::primary:
        break;
    case SingleInstance::Claim::handedOver:
        qCInfo(sessionLogger, "Triagon is already running with this session; it took this launch over");
        // No window of this process will show: the desktop's launch feedback
        // (a busy pointer) ends here.
        StartupFeedback::end(startupId);
        return endLaunch(0);
    case SingleInstance::Claim::activatedOnly:
        qCWarning(sessionLogger, "An earlier version of Triagon is running with this session; it came to the front but takes no paths");
        printNotHandedOver(line.paths, QStringLiteral("it is an earlier version that takes no paths"));
        StartupFeedback::end(startupId);
        return endLaunch(line.paths.isEmpty() ? 0 : 1);
    case SingleInstance::Claim::noAnswer:
        qCCritical(sessionLogger, "Triagon is already running with this session but did not answer");
        printNotHandedOver(line.paths, QStringLiteral("it did not answer"));
        QMessageBox::warning(nullptr, QStringLiteral("Triagon Is Already Running"),
                             QStringLiteral("Triagon is already open with this session but does not respond. "
                                            "Wait until it responds or quit it, then open Triagon again."));
        return endLaunch(1);
    case SingleInstance::Claim::unreachable:
        return reportProblem(HandOverProblem::noPrivateFolder(instance.socketFolder()), line.paths);
    case SingleInstance::Claim::elsewhere:
        return reportProblem(HandOverProblem::otherRuntimeFolder(instance.serverName(), instance.holderSocket()), line.paths);
    case SingleInstance::Claim::refused:
        printNotHandedOver(line.paths, QStringLiteral("its socket is another user's"));
        return endLaunch(1);
    }

    // Quitting saves the session first, then gives the session up for the
    // next launch; whatever is still running after that (a thread stuck
    // opening a file) holds the end of the process up for a bounded time
    // only, and media work let go on a disk that does not answer not at all.
    QuitWatchdog::install();
    int status = 0;
    {
        TriagonApp app;
        QObject::connect(&instance, &SingleInstance::activationRequested, &app, &TriagonApp::takeOverLaunch);
        // Imported once the saved session is back.
        app.importPaths(line.paths, answers.notOpened);
        app.start();
        status = app.exec();
        instance.release();
    }
    return ProcessEnd::afterApplication(status);
}
