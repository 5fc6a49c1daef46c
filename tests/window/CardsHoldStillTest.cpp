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

constexpr int sessionSize = 3000;
constexpr int columns = 3;
// Three of the import's batches of 16, a whole number of rows.
constexpr int importSize = 3 * 16;

struct ScrolledSession
{
    TestWindow w;
    QTemporaryDir footage;
    ClipGridView *grid = nullptr;
    int imports = 0;

    ScrolledSession()
    {
        // Links to one small file: no clip goes offline meanwhile.
        const QString media = TestMedia::path(QStringLiteral("clip.mkv"));
        QList<Clip> clips;
        for (int i = 0; i < sessionSize; ++i) {
            const QString path = footage.filePath(QStringLiteral("m_%1.mkv").arg(i, 4, 10, QLatin1Char('0')));
            EXPECT_TRUE(QFile::link(media, path));
            clips << makeClip(path);
        }
        w.store.setGridColumns(columns);
        w.store.setClips(clips);
        EXPECT_TRUE(QTest::qWaitFor([this] { return (grid = w.area().grid()) && grid->isVisible() && grid->liveCards().size() > 0; }));
        w.view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.view.get()));
        // The middle clip's row 8 pixels below the top: the row before it is out of view.
        const QRectF middle = grid->layoutModel().cells().at(sessionSize / 2).rect;
        grid->verticalScrollBar()->setValue(static_cast<int>(std::lround(middle.top())) - 8);
        QCoreApplication::processEvents();
    }
    QUuid middleClip() const { return w.store.clips().at(sessionSize / 2).id; }
    // Where a clip's card lies in the window.
    QRect place(const QUuid &id) const
    {
        const ClipThumbnailView *card = grid->cardFor(id);
        return card ? QRect(card->mapTo(w.view.get(), QPoint(0, 0)), card->size()) : QRect();
    }
    // The pointer and its clicks as the window system delivers them.
    void pointAt(const QPoint &windowPos) const
    {
        QTest::mouseMove(w.view->windowHandle(), windowPos);
        QCoreApplication::processEvents();
    }
    void clickAt(const QPoint &windowPos, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::mouseClick(w.view->windowHandle(), Qt::LeftButton, modifiers, windowPos);
        QCoreApplication::processEvents();
    }
    // Imports clips whose names sort before every clip of the session (a
    // whole number of rows, in several batches) and checks after each batch
    // that the card stays in its row on the screen; once loading ended, the
    // card is exactly where it was.
    void importAboveKeeping(const QUuid &held)
    {
        const QRect before = place(held);
        ASSERT_TRUE(before.isValid());
        const QString folder = footage.filePath(QStringLiteral("import%1").arg(++imports));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < importSize; ++i)
            TestMedia::copyTo(QStringLiteral("clip.mkv"), folder,
                              QStringLiteral("0_%1_%2.mkv").arg(imports).arg(i, 3, 10, QLatin1Char('0')));
        int batches = 0;
        const QMetaObject::Connection watch = QObject::connect(&w.store, &ClipStore::clipsChanged, [&] {
            ++batches;
            EXPECT_EQ(place(held).top(), before.top()) << "batch " << batches;
        });
        w.store.addURLs(QUrl::fromLocalFile(folder), {});
        EXPECT_TRUE(waitUntilIdle(w.store));
        QObject::disconnect(watch);
        QCoreApplication::processEvents();
        EXPECT_GT(batches, 1);
        EXPECT_EQ(place(held), before);
    }
};

} // namespace

TEST(CardsHoldStill, TheWorkingCardKeepsItsPlaceWhileAnImportLandsAbove)
{
    ScrolledSession s;
    const QUuid first = s.middleClip();
    const QUuid pointed = s.w.store.clips().at(sessionSize / 2 + columns + 1).id; // second row, second column

    // Nothing selected, the pointer on the sidebar: the first card in view.
    QTest::keyClick(s.grid, Qt::Key_Escape);
    ASSERT_TRUE(s.w.store.selectedClipIDs().isEmpty());
    s.pointAt(QPoint(40, s.w.view->height() / 2));
    s.importAboveKeeping(first);

    // Nothing selected, the pointer resting on a card: that card.
    QTest::keyClick(s.grid, Qt::Key_Escape);
    ASSERT_TRUE(s.w.store.selectedClipIDs().isEmpty());
    s.pointAt(s.place(pointed).center());
    ASSERT_EQ(s.w.store.hoveredClipID(), pointed);
    s.importAboveKeeping(pointed);

    // A card selected in view: that card, wherever the pointer is.
    const QUuid clicked = s.w.store.clips().at(sessionSize / 2 + 2).id; // first row, third column
    s.clickAt(s.place(clicked).center());
    ASSERT_EQ(s.w.store.selectedClipIDs(), QSet<QUuid>{clicked});
    s.pointAt(QPoint(40, s.w.view->height() / 2));
    s.importAboveKeeping(clicked);
}

TEST(CardsHoldStill, LoadingThatEndsInAScrolledGridSelectsTheFirstCardInView)
{
    ScrolledSession s;
    const QUuid first = s.middleClip();
    const auto importAndWait = [&](const QString &name) {
        const QString folder = s.footage.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < columns; ++i)
            TestMedia::copyTo(QStringLiteral("clip.mkv"), folder, name + QString::number(i) + QStringLiteral(".mkv"));
        s.w.store.addURLs(QUrl::fromLocalFile(folder), {});
        ASSERT_TRUE(waitUntilIdle(s.w.store));
        QCoreApplication::processEvents();
    };
    QTest::keyClick(s.grid, Qt::Key_Escape);
    ASSERT_TRUE(s.w.store.selectedClipIDs().isEmpty());
    s.pointAt(QPoint(40, s.w.view->height() / 2));
    importAndWait(QStringLiteral("0_above"));

    // The card the user sees, with the ring and the keyboard scrub; the keys act on it.
    ASSERT_EQ(s.w.store.selectedClipIDs(), QSet<QUuid>{first});
    ASSERT_NE(s.grid->cardFor(first), nullptr);
    EXPECT_TRUE(s.grid->viewport()->rect().contains(s.grid->cardFor(first)->geometry().adjusted(8, 8, -8, -8)));
    EXPECT_TRUE(s.grid->cardFor(first)->inputs().isKeyboardCurrent);
    EXPECT_EQ(s.grid->gridScrubClipID(), first);
    QTest::keyClick(s.grid, Qt::Key_5);
    EXPECT_EQ(s.w.store.clips().at(*s.w.store.indexOfClip(first)).rating, 5);
    EXPECT_EQ(s.w.store.sortedAndFilteredClips().first().rating, 0);
    QTest::keyClick(s.grid, Qt::Key_Return);
    ASSERT_TRUE(s.grid->expandedClip().has_value());
    EXPECT_EQ(s.grid->expandedClip()->id, first);
    QTest::keyClick(s.grid, Qt::Key_Escape);

    // A grid showing its top selects its first clip.
    QTest::keyClick(s.grid, Qt::Key_Escape);
    ASSERT_TRUE(s.w.store.selectedClipIDs().isEmpty());
    s.grid->verticalScrollBar()->setValue(0);
    importAndWait(QStringLiteral("z_below"));
    EXPECT_EQ(s.w.store.selectedClipIDs(), QSet<QUuid>{s.w.store.sortedAndFilteredClips().first().id});
}

TEST(CardsHoldStill, TheSelectionBarComingAndGoingMovesNoCard)
{
    ScrolledSession s;
    QTest::keyClick(s.grid, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_FALSE(s.w.area().selectionBar()->isVisible());
    const QUuid first = s.middleClip();
    const QUuid below = s.w.store.clips().at(sessionSize / 2 + columns).id;
    const QRect firstPlace = s.place(first);
    const QRect belowPlace = s.place(below);

    // A click near the top of a card selects it; the bar appears and the
    // same spot still lies on that card.
    const QPoint nearTop = belowPlace.topLeft() + QPoint(belowPlace.width() / 2, 20);
    s.clickAt(nearTop);
    ASSERT_EQ(s.w.store.selectedClipIDs(), QSet<QUuid>{below});
    QCoreApplication::processEvents();
    ASSERT_TRUE(s.w.area().selectionBar()->isVisible());
    EXPECT_EQ(s.place(below), belowPlace);
    EXPECT_EQ(s.place(first), firstPlace);
    s.clickAt(nearTop, Qt::ControlModifier);
    EXPECT_TRUE(s.w.store.selectedClipIDs().isEmpty()); // the same card, toggled off

    // The bar goes: nothing moves either.
    QCoreApplication::processEvents();
    ASSERT_FALSE(s.w.area().selectionBar()->isVisible());
    EXPECT_EQ(s.place(below), belowPlace);
    EXPECT_EQ(s.place(first), firstPlace);
}
