// An import cut short by a quit (the disk stalled, the user gave up) loses
// no file: the session file keeps what was not added yet and the next start
// imports it. And the window's thread never waits for the disk meanwhile.
#include "StoreTestSupport.h"
#include "library/ClipImporter.h"
#include "library/SessionPersistence.h"
#include "support/ExfatCard.h"
#include "support/ImportTakes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Saves as a quit does, then starts afresh on that file: what the next start
// holds once its import has ended.
QList<QUrl> quitAndStartAgain(ClipStore &store)
{
    store.saveSessionImmediately();
    ClipStore next;
    std::optional<bool> restored;
    next.restoreSessionAtLaunch([](qint64) { return QString(); }, [&](bool r) { restored = r; });
    if (!QTest::qWaitFor([&] { return restored.has_value(); }, 30000) || !*restored) {
        ADD_FAILURE() << "the session was not restored";
        return {};
    }
    if (!waitUntilIdle(next))
        ADD_FAILURE() << "the resumed import never ended";
    QList<QUrl> urls;
    for (const Clip &clip : next.clips())
        urls.append(clip.url);
    return urls;
}

} // namespace

TEST(UnfinishedImport, AQuitDuringAnImportLosesNoFileTheNextStartImportsTheRest)
{
    QTemporaryDir dir;
    const QStringList takes = makeTakes(dir.path(), 3);
    QList<QUrl> files;
    for (int i = 1; i <= 30; ++i)
        files.append(QUrl::fromLocalFile(QStringLiteral("/footage/take%1.mov").arg(i)));
    ClipStore store;
    std::atomic_bool stalled{true};
    store.importer()->setProbeFunction([&stalled](const QUrl &url, const std::atomic_bool *cancelled) {
        // The second batch's files wait for the disk.
        if (url.fileName().section(QLatin1Char('.'), 0, 0).mid(4).toInt() > ClipImporter::probeBatchSize) {
            while (stalled.load() && !cancelled->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return StoreTest::clip(url.fileName());
    });
    // The disk stalls after the first batch; then a folder and a file are
    // chosen, and the quit comes before they are sorted.
    store.addURLs(std::nullopt, files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.clips().size() == ClipImporter::probeBatchSize; }, 30000));
    const QUrl folder = QUrl::fromLocalFile(dir.path());
    const QUrl loose = QUrl::fromLocalFile(QStringLiteral("/footage/loose.mov"));
    store.addChosenURLs({folder, loose});
    EXPECT_EQ(store.importer()->unfinishedImport(), (files.mid(ClipImporter::probeBatchSize) + QList<QUrl>{folder, loose}));

    QList<QUrl> next = quitAndStartAgain(store);
    stalled = false;
    ASSERT_EQ(next.size(), files.size() + takes.size() + 1);
    // The rest of the files, the folder and the loose file are three imports,
    // which may end in any order; each keeps its own.
    QList<QUrl> resumedFiles, others;
    for (const QUrl &url : std::as_const(next))
        (files.contains(url) ? resumedFiles : others).append(url);
    EXPECT_EQ(resumedFiles, files) << "every file once, in the order asked for";
    QList<QUrl> expected{loose};
    for (const QString &take : takes)
        expected.append(QUrl::fromLocalFile(take));
    std::sort(others.begin(), others.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(others, expected);
    ASSERT_TRUE(waitUntilIdle(store));
    store.saveSessionImmediately();
    EXPECT_TRUE(SessionPersistence::read()->first.unfinishedImport.isEmpty()) << "nothing was left once the import ended";
}

// The card stops answering (its FUSE driver is stopped): every stat on it
// waits. Adding a folder of it and checking which clips' files are there must
// not hold the window's thread; a quit meanwhile keeps the folder for later.
TEST(StalledDisk, TheWindowsThreadNeverWaitsForItDuringAnImport)
{
    QTemporaryDir dir;
    ExfatCard card(dir.filePath(QStringLiteral("card")));
    if (!card.isMounted())
        GTEST_SKIP() << "no FUSE card here: " << card.whyNot().toStdString();
    const QString folder = dir.filePath(QStringLiteral("card/DCIM"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList takes = makeTakes(folder, 2);

    ClipStore store;
    store.addURLs(std::nullopt, {QUrl::fromLocalFile(takes[0])});
    ASSERT_TRUE(waitUntilIdle(store));
    ASSERT_EQ(store.clips().size(), 1);

    ASSERT_TRUE(card.stall()) << "the card's driver was not found";
    // What the kernel still knows of the card's files goes stale.
    QTest::qWait(1500);
    // Let go in any case, so that a failure cannot hang the suite.
    std::atomic_bool done{false};
    std::thread release([&card, &done] {
        for (int i = 0; i < 400 && !done.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        card.resume();
    });

    QElapsedTimer held;
    held.start();
    store.addChosenURLs({QUrl::fromLocalFile(folder)});
    store.refreshAvailability();
    EXPECT_LT(held.elapsed(), 10000) << "the window's thread waited for the card";
    EXPECT_TRUE(store.isLoading());
    EXPECT_EQ(store.makeSessionData().unfinishedImport, QList<QUrl>{QUrl::fromLocalFile(folder)});

    done = true;
    release.join();
    ASSERT_TRUE(waitUntilIdle(store));
    EXPECT_EQ(store.clips().size(), 2);
}
