#include "GridTestSupport.h"

#include "grid/BackToTopButton.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace {

QList<Clip> manyClips(int count)
{
    QList<Clip> clips;
    for (int i = 0; i < count; ++i)
        clips << testClip(QStringLiteral("c%1.mov").arg(i, 3, 10, QLatin1Char('0')));
    return clips;
}

QRect sliderHandle(QScrollBar *bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// At the end of the grid the floating back-to-top button must not lie over
// the tag button of the last row's cards.
TEST(GridScrollEnd, AtTheEndTheBackToTopButtonLeavesTheLastRowsTagButtonsFree)
{
    GridFixture f(manyClips(12), {}, QSize(1000, 600));
    f.store->setGridColumns(4);
    QScrollBar *bar = f.grid->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const QRect button = f.grid->backToTopButton()->geometry();
    ASSERT_TRUE(f.grid->backToTopButton()->isVisible());
    int checked = 0;
    for (int i = 8; i < 12; ++i) {
        ClipThumbnailView *card = f.card(i);
        ASSERT_NE(card, nullptr) << i;
        const QRect tag = card->tagIconRect().translated(card->pos()).toAlignedRect();
        EXPECT_FALSE(tag.intersects(button)) << "card " << i;
        EXPECT_LE(card->geometry().bottom(), f.grid->viewport()->height());
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

// A scroll bar dragged to the bottom shows the last row, also when cards
// measured on the way make the content taller than estimated.
TEST(GridScrollEnd, DraggingTheScrollBarToItsEndShowsTheLastRow)
{
    GridFixture f(manyClips(300), {}, QSize(1000, 600));
    QScrollBar *bar = f.grid->verticalScrollBar();
    const QRect handle = sliderHandle(bar);
    ASSERT_FALSE(handle.isEmpty());
    // Pressed on the handle, pulled in one go to the bottom of the bar, released there.
    const QPoint start = handle.center();
    const QPoint end(start.x(), bar->height() - 1);
    sendMouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    ASSERT_TRUE(bar->isSliderDown());
    sendMouse(bar, QEvent::MouseMove, end, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, end, Qt::NoButton);
    QCoreApplication::processEvents();

    EXPECT_EQ(bar->value(), bar->maximum());
    ClipThumbnailView *last = f.card(299);
    ASSERT_NE(last, nullptr);
    EXPECT_LE(last->geometry().bottom(), f.grid->viewport()->height());
    EXPECT_GE(last->geometry().top(), 0);
}

// At every scroll position, in grids of large, small and portrait cards, the
// back-to-top button lies over no card's controls: its hover buttons, name,
// stars, tag chips or tag button. With nothing under its corner, it is there.
TEST(GridScrollEnd, AtEveryScrollPositionTheBackToTopButtonLeavesTheCardsControlsFree)
{
    const struct
    {
        QSize size;
        int columns;
        bool portrait;
    } cases[] = {{QSize(1000, 600), 3, false}, {QSize(575, 520), 5, false}, {QSize(900, 560), 5, true}, {QSize(500, 420), 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.columns);
        QList<Clip> clips = manyClips(30);
        for (Clip &clip : clips) {
            clip.tags = {QStringLiteral("Dunk"), QStringLiteral("B-roll")};
            if (c.portrait)
                std::swap(clip.width, clip.height);
        }
        GridFixture f(clips, {}, c.size);
        f.store->setGridColumns(c.columns);
        QWidget *viewport = f.grid->viewport();
        QScrollBar *bar = f.grid->verticalScrollBar();
        int covered = 0;
        for (int value = 0; value <= bar->maximum(); value += 3) {
            bar->setValue(value);
            const BackToTopButton *top = f.grid->backToTopButton();
            const QRect button(viewport->mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->size());
            EXPECT_TRUE(top->isVisible() && f.grid->rect().contains(button.translated(viewport->pos())));
            for (ClipThumbnailView *card : f.grid->liveCards()) {
                const QRectF ratingRow(card->starRowRect().topLeft(), card->tagIconRect().bottomRight());
                for (const QRectF &control : {card->expandButtonRect(), card->removeButtonRect(), card->nameRect(), ratingRow})
                    covered += control.translated(card->pos()).toAlignedRect().intersected(viewport->rect()).intersects(button);
            }
        }
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(covered, 0);
    }
    // With nothing to scroll "Top" is there too: over the cards, in its
    // corner; on cards too small to hold it, in the strip kept below them.
    GridFixture f(manyClips(3), {}, QSize(1000, 600));
    ASSERT_EQ(f.grid->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(f.grid->backToTopButton()->isVisible());
    EXPECT_EQ(f.grid->backToTopButton()->geometry().bottomRight(), f.grid->viewport()->rect().bottomRight() - QPoint(16, 16));
    GridFixture small(manyClips(3), {}, QSize(575, 520));
    small.store->setGridColumns(5);
    EXPECT_TRUE(small.grid->backToTopButton()->isVisible());
    EXPECT_GT(small.grid->backToTopButton()->geometry().top(), small.grid->viewport()->geometry().bottom());
}
