#include "StoreTestSupport.h"
#include "markers/MarkerDetector.h"

#include <QSemaphore>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>

using namespace StoreTest;

namespace {

// A clip in `folder`, recorded at `minute` (no date when negative).
Clip clipIn(const QString &folder, const QString &name, int minute = -1)
{
    Clip c = clip(name);
    c.url = QUrl::fromLocalFile(folder + QLatin1Char('/') + name);
    // As an import makes it: no recording-date probe comes after.
    c.recordingDateChecked = true;
    if (minute >= 0)
        c.recordedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc()).addSecs(60 * minute);
    return c;
}

// Every derived view of `store` against a store that works them out from
// scratch over the same clips, options and selection.
void expectViewsAsFromScratch(ClipStore &store)
{
    ClipStore fresh;
    fresh.setSavingEnabled(false);
    fresh.setAvailableTags(store.availableTags());
    fresh.setClips(store.clips());
    fresh.setSortOrder(store.sortOrder());
    fresh.setHideUntouched(store.hideUntouched());
    fresh.setSelectedClipIDs(store.selectedClipIDs());
    EXPECT_EQ(store.sortedAndFilteredPositions(), fresh.sortedAndFilteredPositions());
    EXPECT_EQ(names(store.sortedAndFilteredClips()), names(fresh.sortedAndFilteredClips()));
    EXPECT_TRUE(store.clipStats() == fresh.clipStats());
    EXPECT_EQ(store.clipIndex(), fresh.clipIndex());
    EXPECT_EQ(store.usedTags(), fresh.usedTags());
    EXPECT_EQ(store.numberingResets(), fresh.numberingResets());
    EXPECT_EQ(store.exportPreviewTree(), fresh.exportPreviewTree());
    EXPECT_EQ(store.visibleSelectionCount(), fresh.visibleSelectionCount());
}

} // namespace

// An import's probed batches, posted to the window's thread back to back,
// used to join the session in one go, each working out again every view of
// the whole session: the window stood still until the last had joined.
// Each batch now joins in a turn of the event loop of its own, and the views
// take in only its clips; what they show is what a fresh look at the whole
// session shows.
TEST(ImportBatches, EachJoinsInATurnOfItsOwnAndTheViewsComeOutAsFromScratch)
{
    // The session: names that sort after the import's, ratings, tags, a
    // portrait clip, an offline one, a marker, durations a sort has to
    // handle (none, not a number), and a camera card whose numbering goes on
    // in the import.
    QList<Clip> session;
    for (int i = 0; i < 120; ++i) {
        Clip c = clipIn(i < 100 ? QStringLiteral("/session/a") : QStringLiteral("/session/b"),
                        QStringLiteral("m_%1.mp4").arg(i % 100, 4, 10, QLatin1Char('0')));
        c.rating = i % 7 == 0 ? i % 6 : 0;
        if (i % 11 == 0)
            c.tags = {QStringLiteral("Dunk")};
        c.duration = i % 13 == 0 ? std::nan("") : (i % 5 == 0 ? 0.0 : 1.5 * (i % 9));
        c.height = i == 3 ? 4000 : c.height;
        c.isMissing = i == 4;
        if (i == 5)
            c.markerFlag = MarkerFlag::marker();
        session.append(c);
    }
    for (int n = 120; n <= 140; ++n)
        session.append(clipIn(QStringLiteral("/card/DCIM/100ABCDE"), QStringLiteral("C%1.MP4").arg(n, 4, 10, QLatin1Char('0')), n));

    // The import: names that sort first, the card's next folder (a reset
    // after C0140), a dated folder with a reset whose clips arrive out of
    // order, new tags and ratings.
    QList<Clip> imported;
    for (int i = 0; i < 150; ++i) {
        Clip c = clipIn(i < 120 ? QStringLiteral("/handed/a") : QStringLiteral("/handed/b"),
                        QStringLiteral("0_%1.mp4").arg(i % 120, 4, 10, QLatin1Char('0')));
        c.duration = i % 17 == 0 ? std::nan("") : 0.5 * (i % 23);
        if (i % 40 == 7)
            c.tags = {QStringLiteral("zebra")};
        if (i % 50 == 9)
            c.rating = 4;
        imported.append(c);
    }
    for (int n = 1; n <= 20; ++n)
        imported.append(clipIn(QStringLiteral("/card/DCIM/101ABCDE"), QStringLiteral("C%1.MP4").arg(n, 4, 10, QLatin1Char('0')), 200 + n));
    int minute = 0;
    for (const int n : {120, 121, 122, 1, 2, 3})
        imported.append(clipIn(QStringLiteral("/shoot/cam"), QStringLiteral("C%1.MP4").arg(n, 4, 10, QLatin1Char('0')), minute++));
    std::mt19937 random(65);
    std::shuffle(imported.begin(), imported.end(), random);

    ClipStore store;
    store.setSavingEnabled(false);
    store.setClips(session);
    store.setSelectedClipIDs({session[0].id, session[1].id, session[14].id});
    auto made = std::make_shared<QHash<QUrl, Clip>>();
    QList<QUrl> files;
    for (const Clip &c : std::as_const(imported)) {
        made->insert(c.url, c);
        files.append(c.url);
    }
    // The probes all end before the window's thread takes any batch in.
    auto probed = std::make_shared<QSemaphore>(0);
    store.importer()->setProbeFunction([made, probed](const QUrl &url, const std::atomic_bool *) {
        probed->release();
        return made->value(url);
    });

    // What the window's thread posts while a batch joins (a repaint, say)
    // is handled before the next batch joins.
    int batches = 0;
    bool turned = true;
    const QList<std::pair<SortOrder, bool>> looks{
        {SortOrder::duration, false}, {SortOrder::rating, true}, {SortOrder::name, true}, {SortOrder::name, false}};
    QObject::connect(&store, &ClipStore::clipsChanged, &store, [&] {
        EXPECT_TRUE(turned) << "batch " << batches << " joined in the turn of the one before";
        turned = false;
        const int batch = batches++;
        QMetaObject::invokeMethod(
            &store,
            [&, batch] {
                turned = true;
                SCOPED_TRACE(batch);
                expectViewsAsFromScratch(store);
                // The next batch joins views of another order or filter,
                // read once before it comes.
                const auto [order, hide] = looks[batch % looks.size()];
                store.setSortOrder(order);
                store.setHideUntouched(hide);
                (void)store.sortedAndFilteredPositions();
            },
            Qt::QueuedConnection);
    });
    expectViewsAsFromScratch(store);

    store.addURLs(std::nullopt, files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.importer()->hasImportTasks() && probed->available() > 0; }, 60000));
    ASSERT_TRUE(probed->tryAcquire(int(files.size()), 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isLoading() && turned; }, 60000));

    EXPECT_EQ(batches, (files.size() + ClipImporter::probeBatchSize - 1) / ClipImporter::probeBatchSize);
    ASSERT_EQ(store.clips().size(), session.size() + imported.size());
    EXPECT_EQ(store.numberingResets().size(), 2) << "the card's folders and the dated folder each restart once";
    expectViewsAsFromScratch(store);

    // Cards whose clips come in any order, a few at a time: two folders
    // whose paths compare equal in Finder order ("Card", "card"), twin names,
    // restarts within a folder and across camera folders, undated clips that
    // turn a sequence's order from dates to names.
    ClipStore cards;
    cards.setSavingEnabled(false);
    QList<Clip> shots;
    for (const QString &root : {QStringLiteral("/s/Card"), QStringLiteral("/s/card")}) {
        for (int folder = 100; folder < 103; ++folder) {
            for (int n = 0; n < 30; ++n) {
                const int number = n < 24 ? 100 + n : n - 23;
                shots.append(clipIn(root + QStringLiteral("/%1ABCDE").arg(folder),
                                    QStringLiteral("C%1.MP4").arg(number, 4, 10, QLatin1Char('0')), folder * 100 + n));
            }
        }
        shots.append(clipIn(root + QStringLiteral("/100ABCDE"), QStringLiteral("c0101.MP4"), 10000));
    }
    std::shuffle(shots.begin(), shots.end(), random);
    shots.append(clipIn(QStringLiteral("/s/card/101ABCDE"), QStringLiteral("C0050.MP4")));
    for (qsizetype at = 0; at < shots.size();) {
        const qsizetype count = std::min<qsizetype>(1 + random() % 5, shots.size() - at);
        cards.appendClips(shots.mid(at, count));
        at += count;
        ASSERT_EQ(cards.numberingResets(), MarkerDetector::numberingResets(cards.clips())) << at << " clips in";
    }
    EXPECT_FALSE(cards.numberingResets().isEmpty());
}
