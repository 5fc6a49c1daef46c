// The real program, started more than once on one session, as a user would
// from the desktop: a later launch hands over to the running one (with the
// folders and files it was given) and ends; a lock left by a killed process
// does not block the next start; the paths of a first launch are imported
// after the saved session is back.
#include "support/SignalChild.h"
#include "support/SlowDisk.h"
#include "AppTestSupport.h"
#include "app/ui/SingleInstance.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

#include <pwd.h>
#include <sys/mount.h>
#include <unistd.h>
#include <memory>

namespace {

constexpr int waitMs = 60000;

// Whether a thread of the process waits on a disk (uninterruptibly).
bool waitsOnDisk(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        // The state follows the name in parentheses (which may hold anything).
        const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        if (line.mid(line.lastIndexOf(')') + 2, 1) == "D")
            return true;
    }
    return false;
}

class SecondLaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        for (const char *sub : {"home", "data", "config", "cache"})
            ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(sub)));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        // This process's runtime folder, so that it finds the program's socket.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        sessionFolder = home.filePath(QStringLiteral("data/Triagon"));
        ASSERT_TRUE(QDir().mkpath(sessionFolder));
        probe = std::make_unique<SingleInstance>(sessionFolder);
    }

    void TearDown() override
    {
        for (const auto &process : launches) {
            // What a failed launch said last, and whether it still ran, tells
            // a hang from a crash.
            if (HasFailure()) {
                std::cerr << "launch " << process->processId() << (process->state() == QProcess::Running ? " running" : " ended")
                          << ", exit " << process->exitCode() << ", its standard error left:\n"
                          << process->readAllStandardError().toStdString() << '\n';
            }
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(waitMs);
            }
        }
    }

    QProcess *launch(const QStringList &arguments = {}, const QString &workingFolder = QString())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        if (!workingFolder.isEmpty())
            process->setWorkingDirectory(workingFolder);
        process->start(QStringLiteral(TRIAGON_APP_BINARY), arguments);
        EXPECT_TRUE(process->waitForStarted(waitMs));
        launches.push_back(std::move(process));
        return launches.back().get();
    }

    QString lockPath() const { return probe->lockFilePath(); }

    qint64 lockHolder() const
    {
        QFile file(lockPath());
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
    }

    // Up: holding the lock and listening for later launches.
    bool isUp(QProcess *process) const
    {
        if (process->state() != QProcess::Running || lockHolder() != process->processId())
            return false;
        QLocalSocket socket;
        socket.connectToServer(probe->serverName());
        return socket.waitForConnected(1000);
    }

    bool waitUntilUp(QProcess *process) const
    {
        return QTest::qWaitFor([&] { return isUp(process); }, waitMs);
    }

    static bool saidSoFar(QProcess *process, QByteArray &seen, const QByteArray &text)
    {
        seen += process->readAllStandardError();
        return seen.contains(text);
    }

    void plantSessionWithOneClip(const QString &path = QString())
    {
        ClipStore::SessionData data;
        data.clips = {plantedClip(path.isEmpty() ? home.filePath(QStringLiteral("A001.mov")) : path, 4)};
        data.availableTags = {QStringLiteral("Dunk")};
        data.folderOrganization = QStringLiteral("By Tag");
        data.gridColumns = 3;
        data.savedAt = QDateTime::currentDateTimeUtc();
        QFile file(sessionFolder + QStringLiteral("/session.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(data.toJson()).toJson(QJsonDocument::Compact));
    }

    // A folder of footage: two clips and a file that is no video.
    QString makeFootage(const QString &name) const
    {
        const QString folder = home.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        TestMedia::copyTo(QStringLiteral("clip.mkv"), folder, name + QStringLiteral("-1.mkv"));
        TestMedia::copyTo(QStringLiteral("clip.webm"), folder, name + QStringLiteral("-2.webm"));
        QFile notes(folder + QStringLiteral("/notes.txt"));
        EXPECT_TRUE(notes.open(QIODevice::WriteOnly));
        return folder;
    }

    // The file names of the saved session's clips, with their ratings.
    QMap<QString, int> savedRatings() const
    {
        QMap<QString, int> ratings;
        for (const QJsonValue &clip : savedClips())
            ratings.insert(clip.toObject().value(QStringLiteral("filename")).toString(),
                           clip.toObject().value(QStringLiteral("rating")).toInt());
        return ratings;
    }

    QJsonArray savedClips() const
    {
        QFile file(sessionFolder + QStringLiteral("/session.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("clips")).toArray();
    }

    QTemporaryDir home;
    QProcessEnvironment environment;
    QString sessionFolder;
    std::unique_ptr<SingleInstance> probe; // only computes the paths; never claims
    std::vector<std::unique_ptr<QProcess>> launches;
};

} // namespace

TEST_F(SecondLaunch, HandsOverToTheRunningProgramAndEnds)
{
    plantSessionWithOneClip();
    QProcess *first = launch();
    ASSERT_TRUE(waitUntilUp(first)) << first->readAllStandardError().toStdString();

    QProcess *second = launch();
    ASSERT_TRUE(second->waitForFinished(waitMs)) << "a second program ran on the same session";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    QByteArray firstLog;
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidSoFar(first, firstLog, "A second launch handed over to this one"); }, waitMs))
        << firstLog.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(lockHolder(), first->processId());

    // Quitting the first one saves its session and frees the lock.
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(waitMs));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    const QJsonArray clips = savedClips();
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips[0].toObject().value(QStringLiteral("rating")).toInt(), 4);
}

// What a launch does not open is named on its standard error and in the
// running window, on the first launch and on a hand-over alike.
TEST_F(SecondLaunch, EveryLaunchNamesWhatItDoesNotOpen)
{
    const QString transport = home.filePath(QStringLiteral("B002.m2ts"));
    const QString proxy = home.filePath(QStringLiteral("C003.LRV"));
    for (const QString &path : {transport, proxy}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QProcess *first = launch({transport});
    ASSERT_TRUE(waitUntilUp(first)) << first->readAllStandardError().toStdString();
    QByteArray firstLog;
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidSoFar(first, firstLog, "Not opened: " + transport.toUtf8()); }, waitMs))
        << firstLog.toStdString();
    EXPECT_TRUE(firstLog.contains("triagon: skipped " + transport.toUtf8())) << firstLog.toStdString();

    QProcess *second = launch({proxy});
    ASSERT_TRUE(second->waitForFinished(waitMs));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardError().contains("triagon: skipped " + proxy.toUtf8()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidSoFar(first, firstLog, "Not opened: " + proxy.toUtf8()); }, waitMs))
        << firstLog.toStdString();
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(waitMs));
}

// A running program that is stopped (kill -STOP) while a launch waits for
// it: when it wakes within the launch's patience it takes the request once
// and the launch says so; when it wakes later, the launch has said it
// failed and the program never acts on it.
TEST_F(SecondLaunch, AStoppedProgramActsOnceOnWhatALaunchSaidItHandedOverAndNeverOnWhatItSaidFailed)
{
    const QString day1 = makeFootage(QStringLiteral("day1"));
    const QString day2 = makeFootage(QStringLiteral("day2"));
    QProcess *first = launch();
    ASSERT_TRUE(waitUntilUp(first)) << first->readAllStandardError().toStdString();
    const auto handOvers = [](const QByteArray &log) { return log.count("A second launch handed over to this one with 1 path(s)"); };

    // Stopped past the launch's patience: the launch fails, the request is dropped on waking.
    ASSERT_EQ(signalChild(*first, SIGSTOP), 0);
    QProcess *failed = launch({day1});
    QByteArray failedLog;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return saidSoFar(failed, failedLog, "triagon: not handed over to the running Triagon (it did not answer): " + day1.toUtf8());
        },
        waitMs))
        << failedLog.toStdString();
    // Its alert, which nobody here closes, would end it with status 1.
    failed->kill();
    ASSERT_EQ(signalChild(*first, SIGCONT), 0);
    QByteArray firstLog;
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidSoFar(first, firstLog, "the request was dropped"); }, waitMs)) << firstLog.toStdString();

    // Stopped for a moment only: the launch waits, then reports the hand-over.
    ASSERT_EQ(signalChild(*first, SIGSTOP), 0);
    QProcess *handed = launch({day2});
    QTest::qWait(3000);
    ASSERT_EQ(signalChild(*first, SIGCONT), 0);
    ASSERT_TRUE(handed->waitForFinished(waitMs));
    EXPECT_EQ(handed->exitCode(), 0) << handed->readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidSoFar(first, firstLog, "with 1 path(s)"); }, waitMs)) << firstLog.toStdString();
    const QMap<QString, int> expected = {{QStringLiteral("day2-1.mkv"), 0}, {QStringLiteral("day2-2.webm"), 0}};
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedRatings() == expected; }, waitMs)) << QJsonDocument(savedClips()).toJson().constData();
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(waitMs));
    firstLog += first->readAllStandardError();
    EXPECT_EQ(handOvers(firstLog), 1) << firstLog.toStdString();
    EXPECT_EQ(savedRatings(), expected);
}

TEST_F(SecondLaunch, ALockLeftByAKilledProgramDoesNotBlockTheNextStart)
{
    QProcess *first = launch();
    ASSERT_TRUE(waitUntilUp(first)) << first->readAllStandardError().toStdString();
    first->kill(); // SIGKILL: no clean-up at all
    ASSERT_TRUE(first->waitForFinished(waitMs));
    ASSERT_TRUE(QFileInfo::exists(lockPath())) << "the killed program's lock is left behind";

    QProcess *next = launch();
    ASSERT_TRUE(waitUntilUp(next)) << "the next start is blocked: " << next->readAllStandardError().toStdString();

    // And it takes later launches over as the first did.
    QProcess *later = launch();
    ASSERT_TRUE(later->waitForFinished(waitMs));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_EQ(next->state(), QProcess::Running);
    next->terminate();
    ASSERT_TRUE(next->waitForFinished(waitMs));
    EXPECT_EQ(next->exitCode(), 0);
}

TEST_F(SecondLaunch, PathsOfAFirstLaunchAreImportedAfterTheSessionAndALaterLaunchHandsItsPathsOver)
{
    plantSessionWithOneClip();
    const QString day1 = makeFootage(QStringLiteral("day1"));
    makeFootage(QStringLiteral("day2"));
    // One folder and one file, as given on a command line; the text file of
    // the folder and the one named are skipped.
    const QString loose = TestMedia::copyTo(QStringLiteral("clip.mkv"), home.path(), QStringLiteral("loose.mkv"));
    QProcess *first = launch({day1, loose, day1 + QStringLiteral("/notes.txt")});
    ASSERT_TRUE(waitUntilUp(first)) << first->readAllStandardError().toStdString();
    QMap<QString, int> expected = {{QStringLiteral("A001.mov"), 4},
                                   {QStringLiteral("day1-1.mkv"), 0},
                                   {QStringLiteral("day1-2.webm"), 0},
                                   {QStringLiteral("loose.mkv"), 0}};
    // The session is saved shortly after the import.
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedRatings() == expected; }, waitMs)) << QJsonDocument(savedClips()).toJson().constData();
    // The file named that is no video is named by the launch.
    const QByteArray notVideo = ": not a folder or a video file Triagon opens (";
    QByteArray firstLog;
    EXPECT_TRUE(saidSoFar(first, firstLog, "triagon: skipped " + day1.toUtf8() + "/notes.txt" + notVideo)) << firstLog.toStdString();

    // A path relative to the later launch's own working folder, one that
    // names nothing and a file that is no video: that launch names both, and
    // hands over only the folder.
    QProcess *second = launch({QStringLiteral("day2"), QStringLiteral("missing.mov"), QStringLiteral("day2/notes.txt")}, home.path());
    ASSERT_TRUE(second->waitForFinished(waitMs)) << "a second program ran on the same session";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    const QByteArray secondLog = second->readAllStandardError();
    EXPECT_EQ(second->exitCode(), 0) << secondLog.toStdString();
    EXPECT_TRUE(
        secondLog.contains("triagon: skipped " + home.filePath(QStringLiteral("missing.mov")).toUtf8() + ": no such file or folder\n"))
        << secondLog.toStdString();
    EXPECT_TRUE(secondLog.contains("triagon: skipped " + home.filePath(QStringLiteral("day2/notes.txt")).toUtf8() + notVideo))
        << secondLog.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidSoFar(first, firstLog, "handed over to this one with 1 path(s)"); }, waitMs))
        << firstLog.toStdString();
    expected.insert(QStringLiteral("day2-1.mkv"), 0);
    expected.insert(QStringLiteral("day2-2.webm"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedRatings() == expected; }, waitMs)) << QJsonDocument(savedClips()).toJson().constData();
    EXPECT_EQ(lockHolder(), first->processId());
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(waitMs));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(savedRatings(), expected);
}

// A later launch whose runtime folder is not the running program's (its
// XDG_RUNTIME_DIR unset, or naming another user's folder: Qt falls back to
// runtime-USER in the temporary folder) says at once where each listens and
// what to do, on standard error and in its alert, instead of a Triagon that
// does not respond. Without the running one's record of where it listens
// (an earlier version; a dead holder's record) it names where it looked.
TEST_F(SecondLaunch, ALaunchWithAnotherRuntimeFolderSaysSoWithoutWaiting)
{
    const QString runtime = home.filePath(QStringLiteral("run"));
    const QString temporary = home.filePath(QStringLiteral("tmp"));
    const QString others = home.filePath(QStringLiteral("others"));
    for (const QString &folder : {runtime, temporary, others})
        ASSERT_TRUE(QDir().mkpath(folder) && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const bool root = ::geteuid() == 0;
    ASSERT_TRUE(!root || ::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    probe = std::make_unique<SingleInstance>(sessionFolder, runtime);
    QProcess *first = launch();
    ASSERT_TRUE(waitUntilUp(first)) << first->readAllStandardError().toStdString();

    const QString day1 = makeFootage(QStringLiteral("day1"));
    const QByteArray fallback = QFile::encodeName(temporary) + "/runtime-" + QByteArray(::getpwuid(::geteuid())->pw_name);
    const QByteArray remedy =
        "Start Triagon with the same XDG_RUNTIME_DIR as the running one, or quit the running Triagon and open it again.\n";
    const QByteArray elsewhere = "The running Triagon listens in another runtime folder (" + QFile::encodeName(runtime)
                                 + ") than this launch's (" + fallback + "). ";
    const struct
    {
        QString runtime; // empty: unset
        bool deadHoldersRecord;
        QByteArray cause;
    } cases[] = {
        {QString(), false, elsewhere},
        {root ? others : QString(), false, elsewhere},
        {QString(), true,
         "The running Triagon does not listen in this launch's runtime folder (" + fallback + "): it was started with another one. "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cause.toStdString());
        c.runtime.isEmpty() ? environment.remove(QStringLiteral("XDG_RUNTIME_DIR"))
                            : environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), c.runtime);
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        if (c.deadHoldersRecord) {
            QFile record(sessionFolder + QStringLiteral("/triagon.listening"));
            ASSERT_TRUE(record.open(QIODevice::WriteOnly));
            record.write("999999999\n" + QFile::encodeName(runtime) + "/triagon-0.socket\n");
        }
        QProcess *later = launch({day1});
        QByteArray said;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return saidSoFar(later, said, c.cause + remedy)
                       && said.contains("triagon: not handed over to the running Triagon (it listens in another runtime folder): "
                                        + day1.toUtf8());
            },
            waitMs))
            << said.toStdString();
        EXPECT_FALSE(said.contains("did not answer")) << said.toStdString();
        // Its alert, which nobody here closes, would end it with status 1.
        later->kill();
        ASSERT_TRUE(later->waitForFinished(waitMs));
    }
    EXPECT_TRUE(savedClips().isEmpty());
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(waitMs));
}

TEST_F(SecondLaunch, QuittingWithAReadTheDiskHoldsLetsTheNextLaunchStartAtOnce)
{
    if (const QString why = SlowDisk::unavailable(); !why.isEmpty())
        GTEST_SKIP() << "needs FUSE: " << qPrintable(why);
    // A disk that answers look-ups at once but holds the first read of a
    // file for a minute: the card's poster's read stays in its hands.
    const QString back = home.filePath(QStringLiteral("back"));
    const QString mountPoint = home.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(back));
    TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), back, QStringLiteral("A001.mp4"));
    SlowDisk disk(back, mountPoint,
                  {{QStringLiteral("THR_BW"), QStringLiteral("30e6")}, {QStringLiteral("THR_SEEK_US"), QStringLiteral("60000000")}});
    ASSERT_TRUE(disk.waitUntilMounted(QStringLiteral("A001.mp4")));
    plantSessionWithOneClip(mountPoint + QStringLiteral("/A001.mp4"));

    QProcess *first = launch();
    ASSERT_TRUE(waitUntilUp(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitsOnDisk(first->processId()) && catchesSignal(*first, SIGTERM); }, waitMs))
        << "no read reached the disk";
    signalChild(*first, SIGTERM);
    // Saved and given up, whatever the read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(lockPath()); }, waitMs));
    EXPECT_EQ(savedRatings().value(QStringLiteral("A001.mp4")), 4);
    QProcess *second = launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isUp(second) || second->state() == QProcess::NotRunning; }, waitMs));
    const QByteArray said = second->readAllStandardError();
    EXPECT_TRUE(isUp(second)) << said.constData();
    EXPECT_FALSE(said.contains("did not answer"));
    // Pulled out: whatever of the first one still waited ends with it.
    disk.pull();
    EXPECT_TRUE(first->waitForFinished(waitMs));
}

// Paths on a disk that does not answer (a USB disk spinning up, a share that
// hangs) hold up no launch: the launch hands them on after about a second,
// and they are imported once the disk answers, or named in the alert when
// they open nothing; a path that answered in time and opens nothing is named
// on standard error as before. The window's alert names what the launch
// learnt, asking the disk nothing: with the disk stalled, the window answers
// the next launch at once.
TEST_F(SecondLaunch, PathsOnAStalledDiskHoldUpNoLaunchAndAreImportedOrNamedOnceItAnswers)
{
    if (const QString why = SlowDisk::unavailable(); !why.isEmpty())
        GTEST_SKIP() << "needs FUSE: " << qPrintable(why);
    const QString back = home.filePath(QStringLiteral("back"));
    ASSERT_TRUE(QDir().mkpath(back + QStringLiteral("/day3")));
    TestMedia::copyTo(QStringLiteral("clip.mkv"), back, QStringLiteral("A001.mkv"));
    TestMedia::copyTo(QStringLiteral("clip.webm"), back + QStringLiteral("/day3"), QStringLiteral("day3-1.webm"));
    const QString proxy = home.filePath(QStringLiteral("C003.LRV"));
    for (const QString &path : {back + QStringLiteral("/notes.txt"), back + QStringLiteral("/mounted"), proxy}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString on = home.filePath(QStringLiteral("disk")) + QLatin1Char('/');
    SlowDisk disk(back, on);
    // Only this name is looked up before the stall: the others are the disk's to answer.
    ASSERT_TRUE(disk.waitUntilMounted(QStringLiteral("mounted")));

    disk.stall();
    QProcess *first = launch({on + QStringLiteral("A001.mkv"), on + QStringLiteral("notes.txt"), on + QStringLiteral("gone.mov"), proxy});
    ASSERT_TRUE(waitUntilUp(first)) << first->readAllStandardError().toStdString();
    QProcess *second = launch({on + QStringLiteral("day3")});
    QByteArray secondLog;
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidSoFar(second, secondLog, "it took this launch over"); }, waitMs))
        << secondLog.toStdString();
    QByteArray firstLog;
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidSoFar(first, firstLog, "handed over to this one with 1 path(s)"); }, waitMs))
        << firstLog.toStdString();
    EXPECT_TRUE(firstLog.contains("triagon: skipped " + proxy.toUtf8() + ": not a folder or a video file")) << firstLog.toStdString();
    EXPECT_FALSE(firstLog.contains("triagon: skipped " + on.toUtf8())) << firstLog.toStdString();
    disk.resume();
    // Its end waited only for the kernel to let go of the look-up it left.
    ASSERT_TRUE(second->waitForFinished(waitMs));
    EXPECT_EQ(second->exitCode(), 0);
    const QMap<QString, int> expected = {{QStringLiteral("A001.mkv"), 0}, {QStringLiteral("day3-1.webm"), 0}};
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedRatings() == expected; }, waitMs)) << QJsonDocument(savedClips()).toJson().constData();
    const QByteArray named = "Not opened: " + on.toUtf8() + "notes.txt, " + on.toUtf8() + "gone.mov\n";
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidSoFar(first, firstLog, named); }, waitMs)) << firstLog.toStdString();

    // Stopped while a launch names a path that names nothing, the window
    // wakes with the disk stalled, names it and answers the next launch.
    ASSERT_EQ(signalChild(*first, SIGSTOP), 0);
    QProcess *third = launch({on + QStringLiteral("missing.mov")});
    const QByteArray missing = on.toUtf8() + "missing.mov";
    QByteArray thirdLog;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return saidSoFar(third, thirdLog, "triagon: skipped " + missing + ": no such file or folder"); }, waitMs))
        << thirdLog.toStdString();
    disk.stall();
    ASSERT_EQ(signalChild(*first, SIGCONT), 0);
    ASSERT_TRUE(third->waitForFinished(waitMs));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidSoFar(first, firstLog, "Not opened: " + missing + "\n"); }, waitMs))
        << firstLog.toStdString();
    QProcess *fourth = launch();
    ASSERT_TRUE(fourth->waitForFinished(waitMs));
    EXPECT_EQ(fourth->exitCode(), 0) << "the window waits on the stalled disk: " << fourth->readAllStandardError().toStdString();
    disk.resume();
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(waitMs));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(savedRatings(), expected);
}
