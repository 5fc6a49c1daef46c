/*
 * Tests of collectVideoFiles, which walks the folder named by a local-file URL and returns the
 * video files below it as URLs. Each test builds a tree in a temporary folder, with Qt or with raw
 * POSIX calls where a name or link needs them, then compares the result as paths relative to the
 * root. Together they pin the order, the skipping of hidden entries, links and unreadable or
 * vanished folders, an early cancel, and the counting and logging of names that are not UTF-8.
 */
#include "StoreTestSupport.h"
#include "library/CollectVideoFiles.h"
#include "support/RawNamedFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void touch(const QString &path)
{
    // Creates the parent folders, so one call lays down a file at any depth; the byte written
    // leaves the file non-empty.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

QStringList relativePaths(const QList<QUrl> &urls, const QString &root)
{
    // Keeps the returned order, so the tests check it as well as the membership.
    QStringList result;
    for (const QUrl &url : urls)
        result.append(QDir(root).relativeFilePath(url.toLocalFile()));
    return result;
}

} // namespace

TEST(CollectVideoFiles, TakesVideoFilesAtAnyDepthInFileManagerOrder)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + QStringLiteral("/clip10.mov"));
    touch(root + QStringLiteral("/clip2.mov"));
    touch(root + QStringLiteral("/A001.MOV"));
    touch(root + QStringLiteral("/b.Mts"));
    touch(root + QStringLiteral("/notes.txt"));
    touch(root + QStringLiteral("/README"));
    touch(root + QStringLiteral("/day 2/deep/er/c.mkv"));
    touch(root + QStringLiteral("/Day 10/d.webm"));
    QDir(root).mkpath(QStringLiteral("folder.mov")); // a folder with a video name is walked, not taken

    // Extensions match without case (.MOV, .Mts), notes.txt and README are left out, and digit
    // runs compare by value: clip2 before clip10, "day 2" before "Day 10".
    EXPECT_EQ(relativePaths(collectVideoFiles(QUrl::fromLocalFile(root)), root),
              (QStringList{QStringLiteral("A001.MOV"), QStringLiteral("b.Mts"), QStringLiteral("clip2.mov"), QStringLiteral("clip10.mov"),
                           QStringLiteral("day 2/deep/er/c.mkv"), QStringLiteral("Day 10/d.webm")}));
}

TEST(CollectVideoFiles, SkipsHiddenFilesAndEverythingInHiddenFolders)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + QStringLiteral("/.hidden.mov"));
    touch(root + QStringLiteral("/.cache/inside.mov"));
    touch(root + QStringLiteral("/.cache/sub/deeper.mp4"));
    // A name starting with a dot counts as hidden even inside a shown folder.
    touch(root + QStringLiteral("/shown/._resource.mov"));
    touch(root + QStringLiteral("/shown/take.mov"));

    EXPECT_EQ(relativePaths(collectVideoFiles(QUrl::fromLocalFile(root)), root), QStringList{QStringLiteral("shown/take.mov")});
}

TEST(CollectVideoFiles, NeverFollowsSymbolicLinksAndSurvivesLinkLoops)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString root = dir.path();
    touch(root + QStringLiteral("/real.mov"));
    touch(outside.path() + QStringLiteral("/elsewhere.mov"));
    ASSERT_EQ(
        ::symlink((root + QStringLiteral("/real.mov")).toUtf8().constData(), (root + QStringLiteral("/link.mov")).toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(outside.path().toUtf8().constData(), (root + QStringLiteral("/linked folder")).toUtf8().constData()), 0);
    // A loop: a folder holding a link to its own parent, and a dangling link.
    QDir(root).mkpath(QStringLiteral("loop"));
    // Following this link to the root would walk the tree again without end.
    ASSERT_EQ(::symlink(root.toUtf8().constData(), (root + QStringLiteral("/loop/up")).toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("/nonexistent/gone.mov", (root + QStringLiteral("/dangling.mov")).toUtf8().constData()), 0);

    EXPECT_EQ(relativePaths(collectVideoFiles(QUrl::fromLocalFile(root)), root), QStringList{QStringLiteral("real.mov")});
}

TEST(CollectVideoFiles, VanishedFolderGivesNothing)
{
    QTemporaryDir dir;
    StoreTest::LogCapture log;
    // A missing folder gives an empty list and exactly one log message, which names the path.
    EXPECT_TRUE(collectVideoFiles(QUrl::fromLocalFile(dir.path() + QStringLiteral("/gone"))).isEmpty());
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages()[0].contains(dir.path() + QStringLiteral("/gone")));
    // An empty URL also gives an empty list.
    EXPECT_TRUE(collectVideoFiles(QUrl()).isEmpty());
}

TEST(CollectVideoFiles, UnreadableFolderIsPassedOverAndTheRestIsWalked)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Run as root, the locked folder would still be read and the expectation would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser from reading a folder";
    touch(root + QStringLiteral("/locked/secret.mov"));
    touch(root + QStringLiteral("/open/visible.mov"));
    ASSERT_TRUE(QFile::setPermissions(root + QStringLiteral("/locked"), QFileDevice::Permissions()));
    const QStringList found = relativePaths(collectVideoFiles(QUrl::fromLocalFile(root)), root);
    // Permissions are restored before checking, so the temporary folder can be removed afterwards.
    QFile::setPermissions(root + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(found, QStringList{QStringLiteral("open/visible.mov")});
}

TEST(CollectVideoFiles, CancelledWalkReturnsNothing)
{
    QTemporaryDir dir;
    touch(dir.path() + QStringLiteral("/a.mov"));
    // The flag is set before the call, so even a folder holding a.mov yields nothing.
    std::atomic<bool> cancelled{true};
    EXPECT_TRUE(collectVideoFiles(QUrl::fromLocalFile(dir.path()), &cancelled).isEmpty());
}

TEST(CollectVideoFiles, NamesThatAreNotUtf8AreLeftOutAndCounted)
{
    RawNamedFolder dir;
    const QString root = dir.path();
    // The byte form of the folder's path, used for names a QString cannot hold.
    const QByteArray raw = dir.bytes();
    const auto touchRaw = [](const QByteArray &path) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    };
    // A lone 0xFF byte is never valid UTF-8.
    touchRaw(raw + "/clip\xFF.mov");
    touchRaw(raw + "/notes\xFF.txt"); // not footage: neither taken nor counted
    // The folder's own name is invalid, so inside.mov is never reached even though its name is
    // valid.
    ASSERT_EQ(::mkdir((raw + "/day\xFE").constData(), 0755), 0);
    touchRaw(raw + "/day\xFE/inside.mov");
    touch(root + QStringLiteral("/caf\u00E9.mov"));
    StoreTest::LogCapture log;
    int skipped = 0;
    EXPECT_EQ(relativePaths(collectVideoFiles(QUrl::fromLocalFile(root), nullptr, &skipped), root),
              QStringList{QStringLiteral("caf\u00E9.mov")});
    // Only clip\xFF.mov is counted: the .txt is not footage, and the skipped folder logs a warning
    // but adds nothing.
    EXPECT_EQ(skipped, 1);
    // In the order the folder lists them.
    QStringList warnings = log.messagesOf(QtWarningMsg);
    // Sorting makes the comparison independent of the listing order.
    warnings.sort();
    // The invalid bytes appear escaped as \xFF and \xFE in the messages.
    EXPECT_EQ(warnings, (QStringList{QStringLiteral("Skipping file whose name is not valid UTF-8: %1/clip\\xFF.mov").arg(root),
                                     QStringLiteral("Skipping folder whose name is not valid UTF-8: %1/day\\xFE").arg(root)}));
}
