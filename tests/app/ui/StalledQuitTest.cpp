// Quitting while a read is held by a disk that does not answer: the
// session is saved and given up (the lock and the hand-over socket) before
// anything waits on media work, so that Triagon started again meanwhile
// starts as usual, whenever the process that quit gets to end. The disk is a slow FUSE file
// system of our own; where FUSE cannot be mounted the test is skipped.
#include "AppTestSupport.h"
#include "app/ui/SingleInstance.h"
#include "support/TestMedia.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr int guardMs = 60000;

#ifdef TRIAGON_SLOWDISK_BINARY
const QString slowDiskBinary = QStringLiteral(TRIAGON_SLOWDISK_BINARY);
#else
const QString slowDiskBinary;
#endif

// Why FUSE cannot be mounted here; empty when it can.
QString noFuse()
{
    if (slowDiskBinary.isEmpty() || !QFileInfo::exists(slowDiskBinary))
        return QStringLiteral("the slow disk was not built (no libfuse3)");
    if (::geteuid() != 0)
        return QStringLiteral("mounting FUSE needs root here");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return QStringLiteral("no /dev/fuse");
    return {};
}

// Whether a thread of the process waits on a disk (uninterruptibly, as a
// read of a file on FUSE waits for the daemon).
bool waitsOnDisk(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The state follows the name in parentheses (which may hold anything).
        const QByteArray line = stat.readAll();
        if (line.mid(line.lastIndexOf(')') + 2, 1) == "D")
            return true;
    }
    return false;
}

} // namespace

TEST(StalledQuit, QuittingWithAReadTheDiskHoldsLetsTriagonStartAgainAtOnce)
{
    if (const QString why = noFuse(); !why.isEmpty())
        GTEST_SKIP() << "needs FUSE: " << qPrintable(why);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char *sub : {"home", "data/Triagon", "config", "cache", "state", "back", "disk"})
        ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(sub)));
    TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), home.filePath(QStringLiteral("back")), QStringLiteral("A001.mp4"));
    const QString mountPoint = home.filePath(QStringLiteral("disk"));

    // The disk answers look-ups at once, but takes a minute over any read
    // that does not follow the one before: the first read of a poster stays
    // in its hands.
    QProcess disk;
    QProcessEnvironment diskEnvironment = QProcessEnvironment::systemEnvironment();
    diskEnvironment.insert(QStringLiteral("THR_BACK"), home.filePath(QStringLiteral("back")));
    diskEnvironment.insert(QStringLiteral("THR_BW"), QStringLiteral("30e6"));
    diskEnvironment.insert(QStringLiteral("THR_SEEK_US"), QStringLiteral("60000000"));
    disk.setProcessEnvironment(diskEnvironment);
    disk.start(slowDiskBinary, {QStringLiteral("-f"), mountPoint});
    ASSERT_TRUE(disk.waitForStarted(guardMs));
    const QString clipPath = mountPoint + QStringLiteral("/A001.mp4");
    const auto unmount = qScopeGuard([&] {
        ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
        disk.kill();
        disk.waitForFinished(guardMs);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(clipPath); }, guardMs)) << "the slow disk did not mount";

    const QString sessionFolder = home.filePath(QStringLiteral("data/Triagon"));
    {
        ClipStore::SessionData data;
        data.clips = {plantedClip(clipPath, 4)};
        data.savedAt = QDateTime::currentDateTimeUtc();
        QFile file(sessionFolder + QStringLiteral("/session.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(data.toJson()).toJson(QJsonDocument::Compact));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const SingleInstance probe(sessionFolder); // computes the paths; never claims
    const auto launch = [&](QProcess &process) {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TRIAGON_APP_BINARY), {});
        EXPECT_TRUE(process.waitForStarted(guardMs));
    };
    const auto isUp = [&](QProcess &process) {
        QFile lock(probe.lockFilePath());
        if (process.state() != QProcess::Running || !lock.open(QIODevice::ReadOnly)
            || lock.readLine().trimmed().toLongLong() != process.processId())
            return false;
        QLocalSocket socket;
        socket.connectToServer(probe.serverName());
        return socket.waitForConnected(1000);
    };

    QProcess first;
    launch(first);
    const auto endFirst = qScopeGuard([&] {
        first.kill();
        first.waitForFinished(guardMs);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return isUp(first); }, guardMs));
    // Its card's poster reads the clip: the disk holds that read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitsOnDisk(first.processId()); }, guardMs)) << "no read reached the disk";
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(probe.lockFilePath()); }, guardMs))
        << "the session was not given up while a read waits";

    QProcess second;
    launch(second);
    const auto endSecond = qScopeGuard([&] {
        second.kill();
        second.waitForFinished(guardMs);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return isUp(second) || second.state() == QProcess::NotRunning; }, guardMs));
    const QByteArray said = second.readAllStandardError();
    EXPECT_TRUE(isUp(second)) << said.constData();
    EXPECT_FALSE(said.contains("did not answer"));
    // Pulled out: whatever of the first one still waited ends with it.
    ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    disk.kill();
    EXPECT_TRUE(first.waitForFinished(guardMs));
}
