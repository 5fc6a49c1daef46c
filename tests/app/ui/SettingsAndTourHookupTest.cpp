/*
 * Drives a fully started TriagonApp through the commands of its main window and checks how the
 * settings window, the onboarding tour overlay and the what's-new sheet are hooked up. Every test
 * builds its own app and waits for launch with startAndWait before touching any window. Tour
 * completion lives in QSettings and the active tour lives in TourManager::shared(), and both
 * outlive a single app. Tests that rely on this state clear or reset it themselves.
 */
#include "AppTestSupport.h"

#include "AppUpdates/WhatsNewPresenter.h"
#include "AppUpdates/WhatsNewView.h"
#include "app/AppSettings.h"
#include "app/ui/AppCommands.h"
#include "app/ui/MainWindow.h"
#include "app/ui/TriagonApp.h"
#include "library/ClipStore.h"
#include "settings/TourManager.h"
#include "settings/ui/OnboardingOverlay.h"
#include "settings/ui/SettingsView.h"
#include "window/ContentView.h"
#include "support/Children.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns false only if launch neither finished during start() nor signalled within five seconds.
bool startAndWait(TriagonApp &app)
{
    QSignalSpy spy(&app, &TriagonApp::launchFinished);
    app.start();
    // The state check covers a launch that finished inside start(): QSignalSpy::wait only returns
    // true for an emission that happens during the wait.
    return app.isLaunchFinished() || spy.wait(5000);
}

OnboardingOverlay *overlayOf(TriagonApp &app)
{
    // Finds the overlay among the content view's descendants, or returns null when the window has
    // none.
    return app.mainWindow()->contentView()->findChild<OnboardingOverlay *>();
}

} // namespace

TEST(SettingsAndTourHookup, settingsOpensOnGeneralAndIsMadeAnewAfterClosing)
{
    TriagonApp app;
    ASSERT_TRUE(startAndWait(app));
    QAction *settings = app.mainWindow()->commands()->settingsAction();
    EXPECT_EQ(settings->text(), QStringLiteral("Settings\u2026"));
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    ASSERT_TRUE(settings->isEnabled());
    settings->trigger();
    auto *window = qobject_cast<SettingsView *>(app.settingsWindow());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->tab(), QStringLiteral("general"));
    EXPECT_EQ(window->size(), QSize(450, 380));
    // Moves off "general", so the check after reopening shows that a new window does not keep the
    // old tab.
    window->setTab(QStringLiteral("scrub"));

    // Asked again while open: the same window.
    settings->trigger();
    EXPECT_EQ(app.settingsWindow(), window);
    window->close();
    // The window does not go away at the moment close() returns, so the test polls until the app
    // no longer holds it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.settingsWindow(); }));
    settings->trigger();
    auto *again = qobject_cast<SettingsView *>(app.settingsWindow());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->tab(), QStringLiteral("general"));
    again->close();
}

// The settings window opens centred over the main window, wholly on its
// screen (the test screen is as small as the main window may be).
TEST(SettingsAndTourHookup, settingsOpensOverTheMainWindowOnItsScreen)
{
    TriagonApp app;
    ASSERT_TRUE(startAndWait(app));
    MainWindow *main = app.mainWindow();
    const QRect screen = main->screen()->availableGeometry();
    main->setGeometry(screen);
    // Lets the new geometry take effect before the settings window positions itself against it.
    QCoreApplication::processEvents();
    main->commands()->settingsAction()->trigger();
    QWidget *window = app.settingsWindow();
    ASSERT_TRUE(window);
    QCoreApplication::processEvents();
    const QRect placed = window->frameGeometry();
    EXPECT_TRUE(screen.contains(placed));
    EXPECT_TRUE(main->frameGeometry().contains(placed));
    // Allows up to two pixels in total between the centres, for rounding when centring.
    EXPECT_LE((placed.center() - main->frameGeometry().center()).manhattanLength(), 2);
    window->close();
}

// A change made in the settings window reaches the main window through the
// settings model: the accent of the window follows the theme colour at once.
TEST(SettingsAndTourHookup, mainWindowFollowsTheThemeColourWhileSettingsAreOpen)
{
    TriagonApp app;
    ASSERT_TRUE(startAndWait(app));
    app.mainWindow()->commands()->settingsAction()->trigger();
    auto *window = qobject_cast<SettingsView *>(app.settingsWindow());
    ASSERT_TRUE(window);
    ContentView *content = app.mainWindow()->contentView();
    // Before any change, the highlight is the starting accent.
    EXPECT_EQ(content->palette().color(QPalette::Highlight), QColor(249, 115, 22));
    app.settings().setThemeColorRaw(QStringLiteral("Teal"));
    // Checked with no event processing in between, so the palette must update synchronously on the
    // setting change.
    EXPECT_EQ(content->palette().color(QPalette::Highlight), app.settings().accentColor());
    // Guards against the new theme giving the starting colour, which would make the previous check
    // prove nothing.
    EXPECT_NE(app.settings().accentColor(), QColor(249, 115, 22));
    window->close();
}

TEST(SettingsAndTourHookup, takeATourShowsTheOverlayOverTheWindowAndFinishingRecordsIt)
{
    TriagonApp app;
    ASSERT_TRUE(startAndWait(app));
    OnboardingOverlay *overlay = overlayOf(app);
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->isPresented());

    QAction *tour = app.mainWindow()->commands()->takeTourAction();
    EXPECT_EQ(tour->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Question));
    tour->trigger();
    EXPECT_TRUE(overlay->isPresented());
    EXPECT_TRUE(overlay->isVisible());
    // The overlay covers the whole content view, not just part of it.
    EXPECT_EQ(overlay->geometry(), app.mainWindow()->contentView()->rect());
    EXPECT_EQ(overlay->titleLabel()->text(), QStringLiteral("Welcome to Triagon"));

    // Escape ends the tour and records it as completed.
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(app.tourManager().activeTour());
    // Accepts the completed id whether it is read back as a list or as a single string.
    EXPECT_TRUE(QSettings().value(TourManager::completedKey()).toStringList().contains(QStringLiteral("onboarding-v1"))
                || QSettings().value(TourManager::completedKey()).toString() == QStringLiteral("onboarding-v1"));
}

// The first clips of the window start the tour the user has not finished.
TEST(SettingsAndTourHookup, aTourEndsWithTheApplicationThatShowedIt)
{
    {
        // The inner scope destroys this app before the shared manager is checked.
        TriagonApp app;
        ASSERT_TRUE(startAndWait(app));
        app.mainWindow()->commands()->takeTourAction()->trigger();
        ASSERT_TRUE(TourManager::shared().activeTour().has_value());
    }
    EXPECT_FALSE(TourManager::shared().activeTour().has_value());
    TriagonApp next;
    ASSERT_TRUE(startAndWait(next));
    ASSERT_TRUE(overlayOf(next));
    // A new app starts with no tour presented, so nothing carried over from the destroyed one.
    EXPECT_FALSE(overlayOf(next)->isPresented());
}

TEST(SettingsAndTourHookup, firstClipsStartTheTourOverlay)
{
    // Clears earlier completions so the onboarding tour counts as unfinished.
    QSettings().remove(TourManager::completedKey());
    QTemporaryDir footage;
    ASSERT_TRUE(
        plantSession({plantedClip(footage.filePath(QStringLiteral("A001.mov")))}, {QStringLiteral("Dunk")}, QStringLiteral("By Tag"), 3));
    TriagonApp app;
    ASSERT_TRUE(startAndWait(app));
    OnboardingOverlay *overlay = overlayOf(app);
    ASSERT_TRUE(overlay);
    // Presentation can come after launch finishes, so the test waits for it instead of checking at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->isPresented(); }));
    EXPECT_EQ(overlay->currentStep(), 0);
    QTest::mouseClick(child<QPushButton>(overlay, "tourLeadingButton"), Qt::LeftButton);
    EXPECT_FALSE(overlay->isPresented());
    // Clears the shared active tour so it does not leak into later tests.
    app.tourManager().setActiveTour(std::nullopt);
}

// The main window runs the what's-new check when it comes on screen: after
// an update from a version recorded under the older key, the sheet shows the
// application's own notes.
TEST(SettingsAndTourHookup, whatsNewSheetAfterAnUpdate)
{
    // Records a last-seen version under the older key, so the app sees this launch as an update.
    ASSERT_TRUE(writeSettingsFile("[General]\nlastSeenVersion=0.9.0\n"));
    // The sheet title is built from the application version, so the test fixes it. It is reset at
    // the end of the test.
    QCoreApplication::setApplicationVersion(QStringLiteral(TRIAGON_TEST_VERSION));
    TriagonApp app;
    ASSERT_TRUE(startAndWait(app));
    auto *presenter = app.mainWindow()->contentView()->findChild<WhatsNewPresenter *>();
    ASSERT_TRUE(presenter);
    ASSERT_TRUE(presenter->whatsNewNotes());
    ASSERT_TRUE(presenter->sheet());
    EXPECT_EQ(presenter->sheet()->titleLabel()->text(), QStringLiteral("What's New in Triagon ") + QStringLiteral(TRIAGON_TEST_VERSION));
    QTest::mouseClick(presenter->sheet()->dismissButton(), Qt::LeftButton);
    // Dismissing the sheet clears the pending notes.
    EXPECT_FALSE(presenter->whatsNewNotes());
    QCoreApplication::setApplicationVersion(QString());
}
