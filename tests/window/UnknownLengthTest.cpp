// A clip whose import could not read its file has no known length until it
// is probed: it shows none, and no total counts it as 0.
#include "WindowTestSupport.h"
#include "grid/ClipGridView.h"
#include "grid/ClipThumbnailView.h"
#include "window/MainToolbar.h"
#include "window/SessionSummaryView.h"
#include "window/SummaryItem.h"

#include <QAccessible>

TEST(UnknownLength, AClipThatWasNeverReadShowsNoLengthAndTotalsLeaveItOut)
{
    QTemporaryDir dir;
    TestWindow w;
    // Four one-minute clips, a probed one of 0 s, and 26 that the import
    // could not read (offline, no facts, as it makes them).
    QList<Clip> clips;
    for (int i = 0; i < 31; ++i) {
        clips.append(makeClip(dir.filePath(QStringLiteral("C%1.mov").arg(i, 2, 10, QLatin1Char('0'))), i > 4));
        clips[i].duration = i < 4 ? 60 : 0;
        if (i > 4)
            clips[i].fileSize = clips[i].width = clips[i].height = 0;
    }
    w.store.setClips(clips);
    const Clip &unread = clips[5];
    ASSERT_FALSE(Clip::fromJson(unread.toJson())->isDurationKnown()) << "the session file keeps it so";

    // Its card's spoken name has no length.
    QAccessibleInterface *card = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (card = QAccessible::queryAccessibleInterface(w.area().grid()->cardFor(unread.id))); }, 10000));
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("C05.mov, unrated"));

    // The header's totals say that they leave it out.
    SessionSummaryView *summary = w.view->toolbar()->summary();
    EXPECT_EQ(summary->durationItem()->text(), QStringLiteral("\u2265 4m 0s footage"));
    for (const QUuid &id : {clips[0].id, clips[1].id, unread.id})
        w.store.setRating(3, id);
    EXPECT_EQ(summary->durationItem()->text(), QStringLiteral("\u2265 2m 0s shortlisted (\u2265 4m 0s total)"));

    // Longest first, then every clip whose length is not known.
    w.store.setSortOrder(SortOrder::duration);
    EXPECT_EQ(w.store.sortedAndFilteredClips().at(4).id, clips[4].id);
    EXPECT_FALSE(w.store.sortedAndFilteredClips().at(5).isDurationKnown());
    w.store.setClips({unread});
    EXPECT_EQ(summary->durationItem()->text(), QStringLiteral("Unknown footage"));
}
