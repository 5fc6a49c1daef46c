// Where the keyboard is can be seen: every control of the window and of its
// sheets that Tab reaches paints a ring along its edge that stands out by at
// least 3:1 from what was there without the focus, in Light and in Dark;
// the grid shows it on the card its keys act on.
#include "WindowTestSupport.h"

#include "app/AppearanceMode.h"
#include "app/ThemeColor.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/FocusRingStyle.h"
#include "grid/ClipGridView.h"
#include "grid/ClipThumbnailView.h"
#include "media/ui/PlayerView.h"
#include "support/TestMedia.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QStyleFactory>

#include <functional>

namespace {

// Where a control shows that it has the focus: the card the grid's keys act
// on, the frame around a list (whose rows and scroll bar cover its own
// edges), any other control itself.
QWidget *indicatorOf(QWidget *focused)
{
    if (auto *grid = qobject_cast<ClipGridView *>(focused)) {
        for (ClipThumbnailView *card : grid->liveCards()) {
            if (card->isKeyboardCurrent())
                return card;
        }
        return grid;
    }
    if (qobject_cast<QAbstractScrollArea *>(focused))
        return focused->parentWidget();
    return focused;
}

// The share of the pixels along the middle of the ring's band (one pixel in
// from the edge; the rounded corners left out) that differ by 3:1 or more
// between where `focused` shows its focus drawn with and without it.
double ringShareOf(QWidget *focused)
{
    QWidget *indicator = indicatorOf(focused);
    const QImage with = indicator->grab().toImage();
    focused->clearFocus();
    QCoreApplication::processEvents();
    const QImage without = indicator->grab().toImage();
    focused->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const int w = with.width(), h = with.height(), corner = std::min({16, w / 4, h / 4});
    int counted = 0, changed = 0;
    const auto sample = [&](int x, int y) {
        ++counted;
        changed += FocusRing::contrast(with.pixelColor(x, y), without.pixelColor(x, y)) >= FocusRing::minimumContrast;
    };
    for (int i = corner; i < std::max(w, h) - corner; ++i) {
        if (i < w - corner)
            sample(i, 1), sample(i, h - 2);
        if (i < h - corner)
            sample(1, i), sample(w - 2, i);
    }
    return counted ? double(changed) / counted : 0;
}

QString nameOf(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return QStringLiteral("%1 '%2' '%3' \"%4\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), widget->accessibleName(),
             button ? button->text() : QString());
}

// Tabs once round the focus chain of the window that has the keys, and
// names every control whose ring cannot be seen.
QStringList unringedControls(QWidget *window)
{
    QStringList unringed;
    QWidget *start = QApplication::focusWidget();
    if (!start)
        return {QStringLiteral("nothing has the focus in ") + nameOf(window)};
    QWidget *focused = start;
    for (int step = 0; step < 60; ++step) {
        const double share = ringShareOf(focused);
        if (share < 0.9)
            unringed << QStringLiteral("%1 (%2% of its edge)").arg(nameOf(focused)).arg(qRound(share * 100));
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        focused = QApplication::focusWidget();
        if (!focused || focused == start)
            break;
    }
    return unringed;
}

} // namespace

TEST(FocusRing, EveryControlThatTabReachesShowsARingThatStandsOutInLightAndDark)
{
    const QPalette saved = QApplication::palette();
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        // Whatever accent the user chose, the ring keeps 3:1 against the
        // window, the fields, the buttons and the clips' dark surface, and is
        // never the accent, which marks what is selected.
        for (ThemeColor theme : allThemeColors()) {
            const QPalette accented = appearancePalette(mode, QPalette(), themeColorValue(theme));
            const QColor ring = FocusRing::color(accented);
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
                EXPECT_GE(FocusRing::contrast(ring, accented.color(role)), 3.0) << themeColorRawValue(theme).toStdString();
            if (mode == AppearanceMode::dark) {
                EXPECT_GE(FocusRing::contrast(ring, ContentView::surfaceBg()), 3.0);
            }
            EXPECT_NE(ring, themeColorValue(theme));
        }

        // The application's Light or Dark, as it applies them: Fusion under the rings.
        FocusRingStyle::install(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(appearancePalette(mode, QPalette()));
        TestWindow w;
        Clip offline = taggedClip(QStringLiteral("c.mov"), 0, {QStringLiteral("Crowd")});
        offline.isMissing = true;
        w.store.setClips({taggedClip(QStringLiteral("a.mov"), 4, {QStringLiteral("Dunk")}),
                          taggedClip(QStringLiteral("b.mov"), 0, {QStringLiteral("Crowd")}), offline});
        QCoreApplication::processEvents();
        w.view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.view.get()));
        ASSERT_EQ(QApplication::focusWidget(), w.area().grid());
        QStringList unringed = unringedControls(w.view.get());
        // The full player takes the keys as a whole: the ring runs along its panel.
        QList<Clip> clips = w.store.clips();
        clips[1] = makeClip(TestMedia::path(QStringLiteral("counter.mp4")));
        w.store.setClips(clips);
        w.area().grid()->expandClip(w.store.clips().at(1));
        ASSERT_NE(w.area().grid()->playerView(), nullptr);
        if (ringShareOf(w.area().grid()->playerView()) < 0.9)
            unringed << QStringLiteral("the player");
        w.area().grid()->closeExpandedClip();
        for (const auto &[name, open] : windowSheets()) {
            open(w);
            QDialog *sheet = presentedSheet(w);
            ASSERT_NE(sheet, nullptr) << name;
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }, 5000)) << name;
            for (const QString &control : unringedControls(sheet))
                unringed << QString::fromLatin1(name) + QStringLiteral(": ") + control;
            QTest::keyClick(sheet->windowHandle(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return presentedSheet(w) == nullptr; }, 5000)) << name;
        }
        EXPECT_TRUE(unringed.isEmpty()) << unringed.join(QStringLiteral("\n")).toStdString();
    }
    QApplication::setPalette(saved);
}
