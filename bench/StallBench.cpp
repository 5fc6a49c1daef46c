// stall FILE: the full player and a relaunch on a USB-profile slow disk (our
// FUSE file system, built with the tests) that stops answering: how long
// closing and opening the player hold the window's thread, how soon the
// player says it waits, and how soon Triagon started again 2 s after
// quitting with a read held shows its window.
#include "Bench.h"

#include "library/ClipStore.h"
#include "media/playback/VideoPlayer.h"
#include "media/ui/PlayerView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString besideBench(const QString &relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative);
}

Clip clipOf(const QString &path)
{
    Clip clip;
    clip.id = QUuid::createUuid();
    clip.url = QUrl::fromLocalFile(path);
    clip.filename = QFileInfo(path).fileName();
    clip.duration = 60;
    return clip;
}

std::unique_ptr<PlayerView> openPlayer(const QString &path)
{
    PlayerView::Actions actions;
    auto view = std::make_unique<PlayerView>(clipOf(path), QStringList{}, std::move(actions), QColor(249, 115, 22));
    view->resize(1000, view->heightForWidth(1000));
    view->show();
    return view;
}

// The slow disk over `back` at `mountPoint`, USB profile; null when it cannot be mounted.
std::unique_ptr<QProcess> mountSlowDisk(const QString &back, const QString &mountPoint, const QString &file)
{
    const QString binary = besideBench(QStringLiteral("../tests/triagon-test-slowdisk"));
    if (!QFileInfo::exists(binary) || ::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        std::fprintf(stderr, "stall: needs FUSE (root, /dev/fuse and %s)\n", qUtf8Printable(binary));
        return nullptr;
    }
    auto disk = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("THR_BACK"), back);
    environment.insert(QStringLiteral("THR_BW"), QStringLiteral("30e6"));
    environment.insert(QStringLiteral("THR_SEEK_US"), QStringLiteral("8000"));
    disk->setProcessEnvironment(environment);
    disk->start(binary, {QStringLiteral("-f"), mountPoint});
    if (!disk->waitForStarted(10000) || !bench::waitFor([&] { return QFileInfo::exists(mountPoint + QLatin1Char('/') + file); }, 10000))
        return nullptr;
    return disk;
}

void unmount(QProcess &disk, const QString &mountPoint)
{
    ::kill(static_cast<pid_t>(disk.processId()), SIGCONT);
    ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    disk.kill();
    disk.waitForFinished(10000);
}

int stall(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: triagon-bench stall FILE\n");
        return 2;
    }
    // Only the first argument is used; any further arguments are ignored.
    const QFileInfo source(arguments.first());
    QTemporaryDir work;
    const QString back = work.filePath(QStringLiteral("back"));
    const QString mountPoint = work.filePath(QStringLiteral("disk"));
    QDir().mkpath(back);
    QDir().mkpath(mountPoint);
    // A hard link (a symbolic one would lead the reads past the slow disk).
    const QString copy = back + QLatin1Char('/') + source.fileName();
    // A hard link can fail, for example when the temporary directory is on another file system, so
    // the file is copied instead; the command gives 1 only when both fail.
    if (::link(QFile::encodeName(source.absoluteFilePath()).constData(), QFile::encodeName(copy).constData()) != 0
        && !QFile::copy(source.absoluteFilePath(), copy))
        return 1;
    // Mounting needs root, /dev/fuse and the test binary; without them the message is on stderr
    // and the command gives 1.
    const std::unique_ptr<QProcess> disk = mountSlowDisk(back, mountPoint, source.fileName());
    if (!disk)
        return 1;
    const QString path = mountPoint + QLatin1Char('/') + source.fileName();
    // While the disk process is stopped with SIGSTOP, no read through the mount point is answered,
    // so any reader blocks until resume() sends SIGCONT.
    const auto stop = [&] { ::kill(static_cast<pid_t>(disk->processId()), SIGSTOP); };
    const auto resume = [&] { ::kill(static_cast<pid_t>(disk->processId()), SIGCONT); };

    // Closing a player whose worker sits in a read the disk holds.
    auto view = openPlayer(path);
    // The run goes on even if the player is not ready within 30 s; player_ready records 0 in that
    // case.
    const bool ready = bench::waitFor([&] { return view->player() && view->player()->isReadyForDisplay(); }, 30000);
    bench::print("player_ready", ready ? 1 : 0, 0);
    // The disk is stopped and left for 200 ms before the drag, so the seek to 0.7 of the timeline
    // must read data the disk will not give.
    stop();
    bench::runFor(200);
    view->dragTimeline(0.7);
    // stuck only records whether the player reported the wait within 10 s; the close is timed
    // either way.
    const bool stuck = bench::waitFor([&] { return view->player()->isWaitingForDisk(); }, 10000);
    QElapsedTimer timer;
    // The timer covers both closeClip() and destroying the view, so close_stalled_ms is the whole
    // time the calling thread is held.
    timer.start();
    view->closeClip();
    view.reset();
    bench::print("close_stalled_ms", timer.nsecsElapsed() / 1e6);
    bench::print("close_reader_was_stuck", stuck ? 1 : 0, 0);

    // Opening a player while the disk does not answer.
    timer.restart();
    // The disk is still stopped here, so this times building and showing a player whose first
    // reads cannot be answered, plus one pass of pending events.
    view = openPlayer(path);
    QCoreApplication::processEvents();
    bench::print("open_stalled_ms", timer.nsecsElapsed() / 1e6);
    const bool waiting = bench::pollFor([&] { return view->shuttleStateText() == QStringLiteral("Waiting for the disk"); }, 10000);
    // Measured from the start of the open, not from the first print; -1 means the wait text did
    // not appear within 10 s.
    bench::print("waiting_shown_ms", waiting ? timer.nsecsElapsed() / 1e6 : -1);
    timer.restart();
    view.reset();
    // Destroys a player that is still trying to open, again with the disk stopped.
    bench::print("close_while_opening_ms", timer.nsecsElapsed() / 1e6);
    // The disk answers again so the launched app below can start up and read the clip before it is
    // stopped once more.
    resume();

    // Quitting Triagon with a read held, and starting it again 2 s later.
    const QString app = besideBench(QStringLiteral("../bin/triagon"));
    // A private home with its own XDG directories keeps the launched app's data, settings and lock
    // file away from the user's, and shared between both launches.
    QTemporaryDir home;
    for (const char *sub : {"data/Triagon", "config", "cache", "state", "run"})
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    // The runtime directory is made owner-only, as the XDG runtime directory must be.
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // A saved session with one clip on the slow disk, so the launched app restores it and
        // reads that clip; the scope closes the file before the app starts.
        ClipStore::SessionData data;
        Clip clip = clipOf(path);
        data.clips = {clip};
        data.savedAt = QDateTime::currentDateTimeUtc();
        QFile file(home.filePath(QStringLiteral("data/Triagon/session.json")));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(data.toJson()).toJson(QJsonDocument::Compact));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    const QString lockPath = home.filePath(QStringLiteral("data/Triagon/triagon.lock"));
    // Reads the process id from the first line of the lock file, or 0 when the file cannot be
    // opened; the app counts as up once this equals its process id.
    const auto holder = [&] {
        QFile lock(lockPath);
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
    };
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(app, {});
    // Waits up to 30 s for the first instance to hold the lock; the run continues even if it does
    // not.
    bench::waitFor([&] { return holder() == first.processId(); }, 30000);
    bench::runFor(1500); // the card's poster reads the clip
    stop();
    bench::runFor(500);
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    bench::runFor(2000);
    QProcess second;
    second.setProcessEnvironment(environment);
    timer.restart();
    second.start(app, {});
    // up is false when the second instance does not hold the lock within 30 s, and relaunch_up_ms
    // is then -1.
    const bool up = bench::pollFor([&] { return holder() == second.processId(); }, 30000);
    bench::print("relaunch_up_ms", up ? timer.nsecsElapsed() / 1e6 : -1);
    bench::print("first_still_running", first.state() == QProcess::Running ? 1 : 0, 0);
    // Order matters: the second instance is ended first, then the unmount lets the first
    // instance's held read go, and only then is the first one awaited.
    second.terminate();
    second.waitForFinished(10000);
    unmount(*disk, mountPoint);
    first.waitForFinished(10000);
    return 0;
}

// Registers the command with the bench under the name "stall", with its usage text.
const BenchCommand command("stall", "FILE   the player and a relaunch on a USB-profile slow disk that stops answering (needs FUSE)", stall);

} // namespace
