// A session of thousands scrolled to its middle while an import's batches
// land above it: the card the user works on stays where it is on the screen,
// the selection made when loading ends is a card the user sees, and the bar
// that counts the selection moves no card.
#include "WindowTestSupport.h"

#include "grid/ClipGridView.h"
#include "grid/ClipThumbnailView.h"
#include "support/ImportTakes.h"
#include "window/SelectionBar.h"

#include <QScrollBar>

#include <cmath>

namespace {

constexpr int middle = 1500; // of 3000 clips, first of its row of three

struct ScrolledSession
{
    TestWindow w;
    QTemporaryDir footage;
    ClipGridView *grid = nullptr;

    ScrolledSession()
    {
        // Links to one small file: no clip goes offline meanwhile.
        QList<Clip> clips;
        for (int i = 0; i < 2 * middle; ++i) {
            clips << makeClip(footage.filePath(QStringLiteral("m_%1.mkv").arg(i, 4, 10, QLatin1Char('0'))));
            EXPECT_TRUE(QFile::link(TestMedia::path(QStringLiteral("clip.mkv")), clips.last().url.toLocalFile()));
        }
        w.store.setGridColumns(3);
        w.store.setClips(clips);
        EXPECT_TRUE(QTest::qWaitFor([this] { return (grid = w.area().grid()) && grid->isVisible(); }));
        w.view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.view.get()));
        // The middle clip's row 8 pixels below the top, the row before it out of view; nothing selected.
        grid->verticalScrollBar()->setValue(static_cast<int>(std::lround(grid->layoutModel().cells().at(middle).rect.top())) - 8);
        QTest::keyClick(grid, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // The session's clips keep their places in the store as others join.
    QUuid id(int index) const { return w.store.clips().at(index).id; }
    // Where a clip's card lies in the window.
    QRect place(const QUuid &clip) const
    {
        const ClipThumbnailView *card = grid->cardFor(clip);
        return card ? QRect(card->mapTo(w.view.get(), QPoint(0, 0)), card->size()) : QRect();
    }
    // The pointer and its clicks as the window system delivers them.
    void pointAt(const QPoint &at, bool click = false, Qt::KeyboardModifiers modifiers = {}) const
    {
        if (click)
            QTest::mouseClick(w.view->windowHandle(), Qt::LeftButton, modifiers, at);
        else
            QTest::mouseMove(w.view->windowHandle(), at);
        QCoreApplication::processEvents();
    }
    void pointAtSidebar() const { pointAt(QPoint(40, w.view->height() / 2)); }
    // Imports `count` clips named first, second… (sorting before or after
    // the session's); with a card to hold, checks after every batch that it
    // stays in its row on the screen, and after the end that it is where it was.
    void import(const QString &first, int count, std::optional<QUuid> held = std::nullopt)
    {
        const QRect before = held ? place(*held) : QRect();
        const QString folder = footage.filePath(first);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < count; ++i)
            TestMedia::copyTo(QStringLiteral("clip.mkv"), folder, first + QStringLiteral("%1.mkv").arg(i, 3, 10, QLatin1Char('0')));
        int batches = 0;
        const QMetaObject::Connection watch = QObject::connect(&w.store, &ClipStore::clipsChanged, [&] {
            ++batches;
            if (held) {
                EXPECT_EQ(place(*held).top(), before.top()) << "batch " << batches;
            }
        });
        w.store.addURLs(QUrl::fromLocalFile(folder), {});
        EXPECT_TRUE(waitUntilIdle(w.store));
        QObject::disconnect(watch);
        QCoreApplication::processEvents();
        if (held) {
            EXPECT_GT(batches, 1);
            EXPECT_EQ(place(*held), before);
        }
    }
};

} // namespace

TEST(CardsHoldStill, TheWorkingCardKeepsItsPlaceWhileAnImportLandsAboveAndTheSelectionBarComesAndGoes)
{
    ScrolledSession s;
    // The bar that counts the selection, coming and going, moves no card: a
    // click near the top of a card selects it and the bar appears, and the
    // same spot still lies on that card: a Ctrl+click there toggles it off.
    ASSERT_FALSE(s.w.area().selectionBar()->isVisible());
    const QRect firstPlace = s.place(s.id(middle));
    const QUuid below = s.id(middle + 3);
    const QRect belowPlace = s.place(below);
    const QPoint nearTop = belowPlace.topLeft() + QPoint(belowPlace.width() / 2, 20);
    for (const bool selecting : {true, false}) {
        s.pointAt(nearTop, true, selecting ? Qt::NoModifier : Qt::ControlModifier);
        EXPECT_EQ(s.w.store.selectedClipIDs(), selecting ? QSet<QUuid>{below} : QSet<QUuid>{});
        QCoreApplication::processEvents();
        ASSERT_EQ(s.w.area().selectionBar()->isVisible(), selecting);
        EXPECT_EQ(s.place(below), belowPlace);
        EXPECT_EQ(s.place(s.id(middle)), firstPlace);
    }

    // Three batches of 16, a whole number of rows, each time: nothing
    // selected and the pointer on the sidebar, the first card in view stays.
    ASSERT_TRUE(s.w.store.selectedClipIDs().isEmpty());
    s.pointAtSidebar();
    s.import(QStringLiteral("0_a"), 48, s.id(middle));

    // Nothing selected, the pointer resting on a card: that card.
    QTest::keyClick(s.grid, Qt::Key_Escape);
    const QUuid pointed = s.id(middle + 4); // second row, second column
    s.pointAt(s.place(pointed).center());
    ASSERT_TRUE(s.w.store.selectedClipIDs().isEmpty());
    ASSERT_EQ(s.w.store.hoveredClipID(), pointed);
    s.import(QStringLiteral("0_b"), 48, pointed);

    // A card selected in view: that card, wherever the pointer is.
    const QUuid clicked = s.id(middle + 2); // first row, third column
    s.pointAt(s.place(clicked).center(), true);
    ASSERT_EQ(s.w.store.selectedClipIDs(), QSet<QUuid>{clicked});
    s.pointAtSidebar();
    s.import(QStringLiteral("0_c"), 48, clicked);
}

TEST(CardsHoldStill, LoadingThatEndsInAScrolledGridSelectsTheFirstCardInView)
{
    ScrolledSession s;
    const QUuid first = s.id(middle);
    s.pointAtSidebar();
    s.import(QStringLiteral("0_a"), 3);
    // The card the user sees, with the ring and the keyboard scrub; the keys act on it.
    ASSERT_EQ(s.w.store.selectedClipIDs(), QSet<QUuid>{first});
    EXPECT_TRUE(s.grid->viewport()->rect().contains(s.grid->cardFor(first)->geometry().adjusted(8, 8, -8, -8)));
    EXPECT_TRUE(s.grid->cardFor(first)->inputs().isKeyboardCurrent);
    EXPECT_EQ(s.grid->gridScrubClipID(), first);
    QTest::keyClick(s.grid, Qt::Key_5);
    EXPECT_EQ(s.w.store.clips().at(middle).rating, 5);
    EXPECT_EQ(s.w.store.sortedAndFilteredClips().first().rating, 0);
    QTest::keyClick(s.grid, Qt::Key_Return);
    ASSERT_TRUE(s.grid->expandedClip().has_value());
    EXPECT_EQ(s.grid->expandedClip()->id, first);

    // A grid showing its top selects its first clip.
    QTest::keyClick(s.grid, Qt::Key_Escape);
    QTest::keyClick(s.grid, Qt::Key_Escape);
    s.grid->verticalScrollBar()->setValue(0);
    s.import(QStringLiteral("z_"), 3);
    EXPECT_EQ(s.w.store.selectedClipIDs(), QSet<QUuid>{s.w.store.sortedAndFilteredClips().first().id});
}
