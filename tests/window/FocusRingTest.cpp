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

// The application's Light or Dark, as it applies them: Fusion under the rings.
void applyAppearance(const QPalette &palette)
{
    FocusRingStyle::install(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
}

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
// between the control drawn with and without the focus.
double ringShare(const QImage &with, const QImage &without)
{
    const int w = with.width();
    const int h = with.height();
    const int corner = std::min({16, w / 4, h / 4});
    int counted = 0;
    int changed = 0;
    const auto sample = [&](int x, int y) {
        ++counted;
        if (FocusRing::contrast(with.pixelColor(x, y), without.pixelColor(x, y)) >= FocusRing::minimumContrast)
            ++changed;
    };
    for (int x = corner; x < w - corner; ++x) {
        sample(x, 1);
        sample(x, h - 2);
    }
    for (int y = corner; y < h - corner; ++y) {
        sample(1, y);
        sample(w - 2, y);
    }
    return counted ? double(changed) / counted : 0;
}

// The ring's share of the edge of where `focused` shows its focus.
double ringShareOf(QWidget *focused)
{
    QWidget *indicator = indicatorOf(focused);
    const QImage with = indicator->grab().toImage();
    focused->clearFocus();
    QCoreApplication::processEvents();
    const QImage without = indicator->grab().toImage();
    focused->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    return ringShare(with, without);
}

QString nameOf(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    for (const QString &part : {widget->objectName(), widget->accessibleName()}) {
        if (!part.isEmpty())
            name += QStringLiteral(" '") + part + QLatin1Char('\'');
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        name += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    return name;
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

void fillWindow(TestWindow &w)
{
    Clip offline = taggedClip(QStringLiteral("c.mov"), 0, {QStringLiteral("Crowd")});
    offline.isMissing = true;
    w.store.setClips({taggedClip(QStringLiteral("a.mov"), 4, {QStringLiteral("Dunk")}),
                      taggedClip(QStringLiteral("b.mov"), 0, {QStringLiteral("Crowd")}), offline});
    QCoreApplication::processEvents();
    w.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.view.get()));
}

} // namespace

TEST(FocusRing, TheRingStandsOutFromEverySurfaceWhateverTheAccent)
{
    for (const auto &[appearance, palette] : {std::pair{"Light", lightAppearancePalette()}, std::pair{"Dark", darkAppearancePalette()}}) {
        for (ThemeColor theme : allThemeColors()) {
            SCOPED_TRACE(std::string(appearance) + " " + themeColorRawValue(theme).toStdString());
            const QPalette accented = appearancePalette(appearance == std::string("Light") ? AppearanceMode::light : AppearanceMode::dark,
                                                        QPalette(), themeColorValue(theme));
            const QColor ring = FocusRing::color(accented);
            // The window, the fields and buttons, and the dark surface of the clips.
            for (const QColor &surface :
                 {accented.color(QPalette::Window), accented.color(QPalette::Base), accented.color(QPalette::Button),
                  accented.color(QPalette::AlternateBase),
                  palette.color(QPalette::Window).lightnessF() < 0.5 ? ContentView::surfaceBg() : palette.color(QPalette::Window)})
                EXPECT_GE(FocusRing::contrast(ring, surface), 3.0) << surface.name().toStdString();
            // Never the accent, which marks what is selected.
            EXPECT_NE(ring, themeColorValue(theme));
        }
    }
    // A palette whose text falls short on its own surfaces gets black or white.
    QPalette grey;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        grey.setColor(role, QColor(120, 120, 120));
    grey.setColor(QPalette::WindowText, QColor(140, 140, 140));
    EXPECT_GE(FocusRing::contrast(FocusRing::color(grey), QColor(120, 120, 120)), 3.0);
}

TEST(FocusRing, TabThroughTheWindowShowsARingOnEveryControlInLightAndDark)
{
    const QPalette saved = QApplication::palette();
    for (const auto &[appearance, palette] : {std::pair{"Light", lightAppearancePalette()}, std::pair{"Dark", darkAppearancePalette()}}) {
        SCOPED_TRACE(appearance);
        applyAppearance(palette);
        TestWindow w;
        fillWindow(w);
        ASSERT_EQ(QApplication::focusWidget(), w.area().grid());
        const QStringList unringed = unringedControls(w.view.get());
        EXPECT_TRUE(unringed.isEmpty()) << unringed.join(QStringLiteral("\n")).toStdString();

        // The full player takes the keys as a whole: the ring runs along its panel.
        QList<Clip> clips = w.store.clips();
        clips[1] = makeClip(TestMedia::path(QStringLiteral("counter.mp4")));
        w.store.setClips(clips);
        w.area().grid()->expandClip(w.store.clips().at(1));
        QWidget *player = w.area().grid()->playerView();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->hasFocus());
        EXPECT_GE(ringShareOf(player), 0.9);
        w.area().grid()->closeExpandedClip();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication::setPalette(saved);
}

TEST(FocusRing, TabThroughEverySheetShowsARingOnEveryControlInLightAndDark)
{
    const QPalette saved = QApplication::palette();
    const QList<QPair<const char *, std::function<void(TestWindow &)>>> sheets{
        {"Organize Clips", [](TestWindow &w) { w.view->setShowCommit(true); }},
        {"Locate Files", [](TestWindow &w) { w.view->setShowMissingMedia(true); }},
        {"Session Tags", [](TestWindow &w) { w.view->setShowSessionTags(true); }},
        {"Audio Triage", [](TestWindow &w) { w.view->setShowAudioTriage(true); }},
        {"Detect Hand Markers", [](TestWindow &w) { w.view->setShowMarkerDetect(true); }},
        {"Keyboard Shortcuts", [](TestWindow &w) { w.view->setShowKeyboardShortcuts(true); }},
        {"Start a new session?", [](TestWindow &w) { w.view->setShowResetConfirm(true); }},
    };
    for (const auto &[appearance, palette] : {std::pair{"Light", lightAppearancePalette()}, std::pair{"Dark", darkAppearancePalette()}}) {
        for (const auto &[name, open] : sheets) {
            SCOPED_TRACE(std::string(appearance) + " " + name);
            applyAppearance(palette);
            TestWindow w;
            fillWindow(w);
            open(w);
            QDialog *sheet = nullptr;
            for (QDialog *dialog : w.view->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (dialog->isVisible())
                    sheet = dialog;
            }
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }, 5000));
            const QStringList unringed = unringedControls(sheet);
            EXPECT_TRUE(unringed.isEmpty()) << unringed.join(QStringLiteral("\n")).toStdString();
        }
    }
    QApplication::setPalette(saved);
}
