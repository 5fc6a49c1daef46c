#include "StoreTestSupport.h"
#include "support/ImportTakes.h"
#include "support/StallingDisk.h"
#include "support/StoreWithEngines.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/sound/WaveformCache.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace StoreTest;

namespace {

const QString differentSizeText = QStringLiteral(
    "This file has a different size from the original. Choose the original clip to preserve your review.");

// A store with two imported files of the folder.
class OfflineMedia : public ::testing::Test
{
protected:
    void SetUp() override
    {
        first = TestMedia::copyTo(QStringLiteral("clip.mkv"), dir.path(), QStringLiteral("first.mkv"));
        second = TestMedia::copyTo(QStringLiteral("noaudio.mp4"), dir.path(), QStringLiteral("second.mp4"));
        store.addURLs(std::nullopt, {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isLoading(); }, 30000));
        ASSERT_EQ(store.clips().size(), 2);
        firstID = store.clips()[0].id;
        secondID = store.clips()[1].id;
    }

    const Clip &clipWith(const QUuid &id) { return store.clips()[*store.indexOfClip(id)]; }

    QTemporaryDir dir;
    QString first, second;
    ClipStore store;
    QUuid firstID, secondID;
};

} // namespace

TEST_F(OfflineMedia, MovedFileGoesOfflineAndComesBackWithoutUndoRecords)
{
    EXPECT_TRUE(store.offlineClips().isEmpty());
    const QString moved = dir.path() + QStringLiteral("/elsewhere.mkv");
    ASSERT_TRUE(QFile::rename(first, moved));
    ASSERT_TRUE(refreshAvailabilityAndWait(store));
    ASSERT_EQ(store.offlineClips().size(), 1);
    EXPECT_EQ(store.offlineClips()[0].id, firstID);

    ASSERT_TRUE(QFile::rename(moved, first));
    int published = 0;
    QObject::connect(&store, &ClipStore::clipsChanged, [&] { ++published; });
    ASSERT_TRUE(refreshAvailabilityAndWait(store));
    EXPECT_TRUE(store.offlineClips().isEmpty());
    EXPECT_EQ(published, 1) << "a refresh republishes the clips once, changed or not";
    EXPECT_EQ(store.undoStack().size(), 1) << "only the import's record";
}

TEST_F(OfflineMedia, RelinkKeepsTheClipsDecisionsAndMovesItsFile)
{
    store.setRating(4, firstID);
    store.toggleTag(QStringLiteral("Dunk"), {firstID});
    store.setRating(2, secondID);
    const QString renamed = dir.path() + QStringLiteral("/Renamed Take.MKV");
    ASSERT_TRUE(QFile::rename(first, renamed));
    ASSERT_TRUE(refreshAvailabilityAndWait(store));
    ASSERT_EQ(store.offlineClips().size(), 1);

    EXPECT_EQ(store.relinkClip(firstID, QUrl::fromLocalFile(dir.path() + QStringLiteral("/./Renamed Take.MKV"))), std::nullopt);
    const Clip &relinked = clipWith(firstID);
    EXPECT_EQ(relinked.url, QUrl::fromLocalFile(renamed));
    EXPECT_EQ(relinked.filename, QStringLiteral("first.mkv"));
    EXPECT_EQ(relinked.rating, 4);
    EXPECT_EQ(relinked.tags, QStringList{QStringLiteral("Dunk")});
    EXPECT_FALSE(relinked.isMissing);
    EXPECT_TRUE(store.offlineClips().isEmpty());
    EXPECT_FALSE(store.loadedURLs().contains(QUrl::fromLocalFile(first)));
    EXPECT_TRUE(store.loadedURLs().contains(QUrl::fromLocalFile(renamed)));
    EXPECT_TRUE(store.isSessionSaveScheduled());

    // Only the other clip's records are left to undo.
    ASSERT_EQ(store.undoStack().size(), 2);
    EXPECT_EQ(store.undoTitle(), QStringLiteral("Undo Rate 0→2★"));
    store.undo();
    EXPECT_EQ(clipWith(secondID).rating, 0);
    store.undo();
    EXPECT_FALSE(store.indexOfClip(secondID).has_value()) << "the import's record still covers the other clip";
    EXPECT_TRUE(store.indexOfClip(firstID).has_value()) << "the import's record no longer covers the relinked clip";

    // A file the clip already names is no refusal; an unknown clip changes nothing.
    EXPECT_EQ(store.relinkClip(firstID, QUrl::fromLocalFile(renamed)), std::nullopt);
    EXPECT_EQ(store.relinkClip(QUuid::createUuid(), QUrl::fromLocalFile(second)), std::nullopt);
}

TEST_F(OfflineMedia, RelinkRefusesWhatCannotBeTheClipsFile)
{
    const DomainError invalid = DomainError::invalidFileName();
    EXPECT_EQ(invalid.localizedDescription, QStringLiteral("The file name is invalid."));

    QDir(dir.path()).mkpath(QStringLiteral("folder.mkv"));
    QFile text(dir.path() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("notes");
    text.close();
    const QString link = dir.path() + QStringLiteral("/link.mkv");
    const QString twin = TestMedia::copyTo(QStringLiteral("clip.mkv"), dir.path(), QStringLiteral("twin.mkv"));
    ASSERT_EQ(::symlink(twin.toUtf8().constData(), link.toUtf8().constData()), 0);

    const QList<QString> refused{dir.path() + QStringLiteral("/folder.mkv"), text.fileName(), dir.path() + QStringLiteral("/gone.mkv"),
                                 second, link};
    for (const QString &path : refused) {
        const std::optional<DomainError> error = store.relinkClip(firstID, QUrl::fromLocalFile(path));
        ASSERT_TRUE(error.has_value()) << path.toStdString();
        EXPECT_EQ(*error, invalid) << path.toStdString();
    }

    // A file one byte larger than the recorded size is another file.
    const QString larger = TestMedia::copyTo(QStringLiteral("clip.mkv"), dir.path(), QStringLiteral("larger.mkv"));
    QFile grow(larger);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    grow.write("x");
    grow.close();
    const std::optional<DomainError> sizeError = store.relinkClip(firstID, QUrl::fromLocalFile(larger));
    ASSERT_TRUE(sizeError.has_value());
    EXPECT_EQ(sizeError->domain, QStringLiteral("Triagon"));
    EXPECT_EQ(sizeError->code, 1);
    EXPECT_EQ(sizeError->localizedDescription, differentSizeText);

    EXPECT_EQ(clipWith(firstID).url, QUrl::fromLocalFile(first)) << "a refusal changes nothing";
    EXPECT_EQ(store.undoStack().size(), 1);

    // Without a recorded size any regular video file that no other clip uses will do.
    QList<Clip> clips = store.clips();
    clips[0].fileSize = 0;
    store.setClips(clips);
    EXPECT_EQ(store.relinkClip(firstID, QUrl::fromLocalFile(larger)), std::nullopt);
    EXPECT_EQ(clipWith(firstID).url, QUrl::fromLocalFile(larger));
}

// A file that its import could not read (its disk pulled, or the file not
// there) is an offline clip with no facts, never a 0-second one; once its
// file answers (Check Again, or a relink in Locate Offline Files) it is
// probed and takes its facts.
TEST(OfflineMediaProbe, AFileTheImportCouldNotReadIsOfflineUntilItAnswersAndIsProbedThen)
{
    QTemporaryDir dir;
    const QStringList takes = makeTakes(dir.path(), 2);
    const QString gone = dir.filePath(QStringLiteral("gone.mkv"));
    ClipStore store;
    const auto clipAt = [&](qsizetype i) { return store.clips().value(i); };
    {
        StallingDisk disk(dir.path());
        disk.fail(ENOTCONN);
        store.addURLs(std::nullopt, {QUrl::fromLocalFile(takes[0]), QUrl::fromLocalFile(takes[1]), QUrl::fromLocalFile(gone)});
        ASSERT_TRUE(waitUntilIdle(store));
        ASSERT_EQ(store.clips().size(), 3);
        for (const Clip &clip : store.clips()) {
            EXPECT_TRUE(clip.isMissing) << qPrintable(clip.filename);
            EXPECT_TRUE(clip.awaitsProbe()) << qPrintable(clip.filename);
        }
        // Checked again while the disk is still gone: nothing changes.
        ASSERT_TRUE(refreshAvailabilityAndWait(store));
        EXPECT_EQ(store.offlineClips().size(), 3);
        EXPECT_TRUE(clipAt(0).awaitsProbe());
    }

    // The disk is back: the files that answer are probed.
    ASSERT_TRUE(refreshAvailabilityAndWait(store));
    for (qsizetype i : {0, 1}) {
        EXPECT_FALSE(clipAt(i).isMissing);
        EXPECT_GT(clipAt(i).duration, 0);
        EXPECT_EQ(clipAt(i).fileSize, QFileInfo(takes[i]).size());
        EXPECT_FALSE(clipAt(i).codec.isEmpty());
    }
    EXPECT_TRUE(clipAt(2).isMissing);
    EXPECT_TRUE(store.isSessionSaveScheduled()) << "the facts read are saved";

    // The missing file found elsewhere: the relink reads it.
    const QString found = TestMedia::copyTo(QStringLiteral("clip.mkv"), dir.path(), QStringLiteral("found.mkv"));
    EXPECT_EQ(store.relinkClip(clipAt(2).id, QUrl::fromLocalFile(found)), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clipAt(2).awaitsProbe(); }, 10000));
    EXPECT_FALSE(clipAt(2).isMissing);
    EXPECT_EQ(clipAt(2).fileSize, QFileInfo(found).size());
    EXPECT_EQ(clipAt(2).filename, QStringLiteral("gone.mkv"));
}

// A read that fails because the file or its disk is gone takes the clip
// offline, whichever reader made it (a poster, the sound peaks), and says so
// once; a poster cut short that way says why.
TEST(OfflineMediaReaders, AReadThatFindsTheFileOrItsDiskGoneTakesTheClipOfflineOnce)
{
    QTemporaryDir dir;
    const QStringList takes = makeTakes(dir.path(), 3);
    StoreWithEngines app;
    ClipStore &store = app.store;
    QList<QUrl> urls;
    for (const QString &take : takes)
        urls.append(QUrl::fromLocalFile(take));
    store.addURLs(std::nullopt, urls);
    ASSERT_TRUE(waitUntilIdle(store));
    ASSERT_EQ(store.clips().size(), 3);
    ASSERT_TRUE(store.offlineClips().isEmpty());
    const auto missing = [&](qsizetype i) { return store.clips().value(i).isMissing; };
    const auto askPoster = [&](const QString &path, double seconds) {
        app.engines.thumbnailGenerator()->thumbnail(path, seconds, QSize(96, 54), &store, [](const QImage &) {});
    };
    LogCapture log;

    // The file was removed: its poster takes it offline.
    ASSERT_TRUE(QFile::remove(takes[0]));
    askPoster(takes[0], 1.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing(0); }, 10000));

    StallingDisk disk(dir.path());
    disk.fail(ENOTCONN);
    // The disk was pulled: the sound peaks take their clip offline, and so
    // do two posters of another, which is said once.
    app.engines.waveformCache()->peaks(takes[1], &store, [](const QList<AudioPeak> &) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing(1); }, 10000));
    askPoster(takes[2], 0.5);
    askPoster(takes[2], 2.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing(2); }, 10000));
    QTest::qWait(200);
    const QStringList said = log.messagesOf(QtWarningMsg);
    EXPECT_EQ(said.count(QStringLiteral("take3.mkv went offline: Transport endpoint is not connected")), 1) << qPrintable(said.join('\n'));
    EXPECT_EQ(said.count(QStringLiteral("take1.mkv went offline: No such file or directory")), 1) << qPrintable(said.join('\n'));
    for (const QString &line : said)
        EXPECT_FALSE(line.startsWith(QStringLiteral("No poster of take3.mkv")) && !line.contains(QStringLiteral("Cannot read the file")))
            << qPrintable(line);
}
