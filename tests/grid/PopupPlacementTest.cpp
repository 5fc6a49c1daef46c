#include "GridTestSupport.h"

#include "app/widgets/ScreenPlacement.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <gtest/gtest.h>

// A card pressed into the screen's bottom-right corner: the popups it opens
// (its tag picker, also after the picker grows, and its menu) lie wholly on
// the screen, turned to where there is room. The offscreen screen has a
// fixed size.
TEST(PopupPlacement, ACardInTheScreensCornerOpensItsPopupsWhollyOnTheScreen)
{
    const QStringList tags = {QStringLiteral("Action"),    QStringLiteral("Dunk"),      QStringLiteral("Crowd"),
                              QStringLiteral("Interview"), QStringLiteral("Timeout"),   QStringLiteral("Warmup"),
                              QStringLiteral("Highlight"), QStringLiteral("Fast Break")};
    GridFixture f({testClip(QStringLiteral("Corner.mov"))}, {}, QSize(420, 330));
    f.store->setAvailableTags(tags);
    f.store->setGridColumns(1);
    QCoreApplication::processEvents();
    const QRect screen = f.grid->screen()->availableGeometry();
    ClipThumbnailView *card = f.card(0);
    ASSERT_TRUE(card);
    const QRect cardOnScreen(card->mapToGlobal(QPoint(0, 0)), card->size());
    f.grid->move(f.grid->pos() + screen.bottomRight() - cardOnScreen.bottomRight());
    QCoreApplication::processEvents();
    ASSERT_EQ(QRect(card->mapToGlobal(QPoint(0, 0)), card->size()).bottomRight(), screen.bottomRight());

    for (const bool addMode : {false, true}) {
        SCOPED_TRACE(addMode ? "add mode" : "tags");
        card->openTagPicker(addMode);
        QFrame *popup = card->tagPickerPopup();
        ASSERT_TRUE(popup);
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.contains(popup->frameGeometry())) << popup->frameGeometry().x() << "," << popup->frameGeometry().y();
        // Above its row: there is no room below it.
        EXPECT_LT(popup->frameGeometry().bottom(), card->mapToGlobal(card->starRowRect().topLeft().toPoint()).y());
        card->closeTagPicker();
        QCoreApplication::processEvents();
    }

    const QPoint corner = card->rect().bottomRight() - QPoint(2, 2);
    QContextMenuEvent press(QContextMenuEvent::Mouse, corner, card->mapToGlobal(corner));
    QApplication::sendEvent(card, &press);
    auto *menu = card->findChild<QMenu *>();
    ASSERT_TRUE(menu);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.contains(menu->frameGeometry()));
    menu->close();

    // Where neither side of the row has room, the side with more; and never
    // past the screen's near edges.
    const QRect area(0, 0, 800, 600);
    EXPECT_EQ(ScreenPlacement::beside(QSize(200, 400), QRect(100, 250, 300, 20), 250, 4, area), QRect(150, 200, 200, 400));
    EXPECT_EQ(ScreenPlacement::beside(QSize(200, 100), QRect(-50, 10, 40, 20), -30, 4, area), QRect(0, 34, 200, 100));
    EXPECT_EQ(ScreenPlacement::centredOver(QSize(450, 380), QRect(500, 400, 400, 300), area), QRect(350, 220, 450, 380));
}
