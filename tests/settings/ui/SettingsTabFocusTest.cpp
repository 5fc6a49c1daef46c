// The settings window's tab bar shows where the keyboard is as the rest of
// the application does: the ring round the current tab, at 3:1 or more
// against what lies on both sides of it, in Light and Dark with any accent.
#include "app/AppSettings.h"
#include "app/AppearanceMode.h"
#include "app/ThemeColor.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/FocusRingStyle.h"
#include "settings/ui/SettingsView.h"
#include "support/SettingsFileFixture.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using SettingsTabFocus = SettingsFileFixture;

// The share of the pixels along the middle of the ring's band round `tab`
// (in `image`; corners left out) that stand out by 3:1 from the pixel just
// outside the ring and from the one just inside it.
double ringShare(const QImage &image, const QRect &tab)
{
    int counted = 0, standing = 0;
    const auto sample = [&](QPoint at, QPoint outward) {
        const QPoint outside = at + outward * 2, inside = at - outward * 2;
        if (!image.rect().contains(outside) || !image.rect().contains(inside))
            return;
        const QColor ring = image.pixelColor(at);
        ++counted;
        standing += FocusRing::contrast(ring, image.pixelColor(outside)) >= FocusRing::minimumContrast
                    && FocusRing::contrast(ring, image.pixelColor(inside)) >= FocusRing::minimumContrast;
    };
    const int corner = 6;
    for (int x = tab.left() + corner; x <= tab.right() - corner; ++x) {
        sample({x, tab.top() + 1}, {0, -1});
        sample({x, tab.bottom() - 1}, {0, 1});
    }
    for (int y = tab.top() + corner; y <= tab.bottom() - corner; ++y) {
        sample({tab.left() + 1, y}, {-1, 0});
        sample({tab.right() - 1, y}, {1, 0});
    }
    return counted ? double(standing) / counted : 0;
}

} // namespace

TEST_F(SettingsTabFocus, TheCurrentTabShowsTheRingAtThreeToOneAgainstWhatItTouchesInLightAndDark)
{
    const QPalette saved = QApplication::palette();
    FocusRingStyle::install(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        for (const ThemeColor theme : allThemeColors()) {
            SCOPED_TRACE(rawValue(mode).toStdString() + " " + themeColorRawValue(theme).toStdString());
            QApplication::setPalette(appearancePalette(mode, QPalette(), themeColorValue(theme)));
            AppSettings settings(freshFile());
            SettingsView view(settings);
            view.show();
            view.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
            // Tab round to the tab bar, then Right to the next tab.
            for (int i = 0; i < 40 && !view.tabBar()->hasFocus(); ++i)
                QTest::keyClick(view.windowHandle(), Qt::Key_Tab);
            ASSERT_TRUE(view.tabBar()->hasFocus());
            QTest::keyClick(view.windowHandle(), Qt::Key_Right);
            ASSERT_EQ(view.currentIndex(), 1);
            const QImage image = view.tabBar()->grab().toImage();
            const QRect tab = view.tabBar()->tabRect(view.currentIndex());
            EXPECT_GE(ringShare(image, tab), 0.9);
        }
    }
    QApplication::setPalette(saved);
}
