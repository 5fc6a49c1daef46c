/*
 * Tests the application's menu commands on a started TriagonApp: the items and shortcuts of the
 * Help and Edit menus, what triggering them does to the tour manager, the content view and the
 * clip store's undo history, and where "Quit" is offered. Each test builds a RunningApp, which
 * starts the app and waits for its main window to be active, so key clicks sent to that window are
 * handled by it. The actions are reached through the AppCommands held by the main window.
 */
#include "AppTestSupport.h"

#include "app/ui/AppCommands.h"
#include "app/ui/MainWindow.h"
#include "app/ui/TriagonApp.h"
#include "grid/ClipGridView.h"
#include "grid/ClipThumbnailView.h"
#include "library/ClipStore.h"
#include "settings/TourManager.h"
#include "window/ContentView.h"
#include "window/GridAreaView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Separators become "-", so a whole menu's layout, separators included, compares as one string
// list.
QStringList itemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The spy is made before start() so a launchFinished emitted during start() is not missed. The
// wait of up to 30 s is only entered when the launch has not already finished. EXPECT rather than
// ASSERT is used because a constructor cannot return early from a test.
struct RunningApp
{
    TriagonApp app;
    RunningApp()
    {
        QSignalSpy spy(&app, &TriagonApp::launchFinished);
        app.start();
        if (!app.isLaunchFinished())
            spy.wait(30000);
        QWidget *window = app.mainWindow();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Dereferences the main window's commands with no null check, so it is only usable once the
    // launch has made the window.
    AppCommands &commands() const { return *app.mainWindow()->commands(); }
};

} // namespace

// Help lists the tour, the shortcuts and, after a separator, the support and website items. Only
// the tour has a key (Ctrl+?), and the support link uses the mailto scheme.
TEST(AppCommands, HelpMenuItemsAndShortcuts)
{
    RunningApp r;
    AppCommands &c = r.commands();
    EXPECT_EQ(itemTexts(c.helpMenu()),
              (QStringList{QStringLiteral("Take a Tour"), QStringLiteral("Keyboard Shortcuts"), QStringLiteral("-"),
                           QStringLiteral("Contact Support..."), QStringLiteral("Triagon Website")}));
    EXPECT_EQ(c.takeTourAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Question));
    EXPECT_TRUE(c.keyboardShortcutsAction()->shortcut().isEmpty());
    EXPECT_EQ(AppCommands::supportUrl().scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(AppCommands::websiteUrl().isValid());

    // "Check for Updates…" comes right after "About".
    const QList<QAction *> appItems = r.app.mainWindow()->menuBar()->actions().first()->menu()->actions();
    // The first menu-bar entry is taken as the application menu; the size check guards the two
    // indexes read below.
    ASSERT_GE(appItems.size(), 2);
    EXPECT_EQ(appItems[0]->text(), QStringLiteral("About Triagon"));
    EXPECT_EQ(appItems[1]->text(), QStringLiteral("Check for Updates\u2026"));
}

// The onboarding tour is marked completed and cleared before the trigger, so the test shows that
// the action starts it anyway: 9 steps, with its completion still recorded.
TEST(AppCommands, TakeATourShowsTheOnboardingTourEvenWhenFinished)
{
    RunningApp r;
    TourManager &tours = r.app.tourManager();
    tours.markCompleted(TourManager::onboardingTourID());
    tours.setActiveTour(std::nullopt);
    r.commands().takeTourAction()->trigger();
    ASSERT_TRUE(tours.activeTour().has_value());
    EXPECT_EQ(tours.activeTour()->id, QStringLiteral("onboarding-v1"));
    EXPECT_EQ(tours.activeTour()->steps.size(), 9);
    EXPECT_TRUE(tours.completedTourIDs().contains(QStringLiteral("onboarding-v1")));

    // The same from the keyboard: Ctrl+? (Shift gives the question mark).
    tours.setActiveTour(std::nullopt);
    // Ctrl is combined with Key_Question itself, which is how the shortcut Ctrl+? is stored on the
    // action.
    QTest::keyClick(r.app.mainWindow(), Qt::Key_Question, Qt::ControlModifier);
    ASSERT_TRUE(tours.activeTour().has_value());
    EXPECT_EQ(tours.activeTour()->id, QStringLiteral("onboarding-v1"));
}

TEST(AppCommands, KeyboardShortcutsReachesTheMainWindow)
{
    RunningApp r;
    ContentView *view = r.app.mainWindow()->contentView();
    // The flag starts false, so the true seen afterwards can only come from the trigger.
    ASSERT_FALSE(view->showKeyboardShortcuts());
    r.commands().keyboardShortcutsAction()->trigger();
    EXPECT_TRUE(view->showKeyboardShortcuts());
}

// setClips leaves nothing to undo, so both actions start disabled. Each rating change then moves
// one entry between the undo and redo sides.
TEST(AppCommands, UndoAndRedoFollowTheStoreHistoryAndTheirKeys)
{
    RunningApp r;
    ClipStore &store = r.app.store();
    AppCommands &c = r.commands();
    EXPECT_EQ(itemTexts(c.editMenu()), (QStringList{QStringLiteral("Undo"), QStringLiteral("Redo")}));
    QTemporaryDir footage;
    const Clip clip = plantedClip(footage.filePath(QStringLiteral("E001.mov")));
    store.setClips({clip});
    EXPECT_FALSE(c.undoAction()->isEnabled());
    EXPECT_FALSE(c.redoAction()->isEnabled());

    // Ctrl+Z with nothing to undo does nothing.
    QWidget *window = r.app.mainWindow();
    // With an empty history, Ctrl+Z must leave the rating at its planted 0.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store.clips()[0].rating, 0);

    // The rating comes first, then the clip id. One change enables Undo only.
    store.setRating(4, clip.id);
    EXPECT_TRUE(c.undoAction()->isEnabled());
    EXPECT_FALSE(c.redoAction()->isEnabled());
    // Undo restores 0 and makes the change redoable, turning Undo off and Redo on.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store.clips()[0].rating, 0);
    EXPECT_FALSE(c.undoAction()->isEnabled());
    EXPECT_TRUE(c.redoAction()->isEnabled());
    // The titles stay fixed whatever the action.
    EXPECT_EQ(c.undoAction()->text(), QStringLiteral("Undo"));
    EXPECT_EQ(c.redoAction()->text(), QStringLiteral("Redo"));

    // Ctrl+Shift+Z redoes, putting the rating back to 4.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(store.clips()[0].rating, 4);
    EXPECT_TRUE(c.undoAction()->isEnabled());
    EXPECT_FALSE(c.redoAction()->isEnabled());
}

namespace {

// Where "Quit Triagon" is offered: the menus (by their titles, or what a
// screen reader calls them) that hold an item quitting with Ctrl+Q.
std::string menusOfferingQuit(const QKeySequence &quitKey)
{
    // Every live QMenu is scanned, hidden ones included, so a menu that was only ever opened once
    // still counts. A menu is appended once per matching action (same shortcut, or text containing
    // "Quit"), so a duplicate item shows up twice. Menus without a title fall back to their
    // accessible name. The result is a std::string so gtest can print it.
    QStringList menus;
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *menu = qobject_cast<QMenu *>(widget);
        if (!menu)
            continue;
        for (const QAction *action : menu->actions()) {
            if (action->shortcut() == quitKey || action->text().contains(QStringLiteral("Quit")))
                menus << (menu->title().isEmpty() ? menu->accessibleName() : menu->title());
        }
    }
    return menus.join(QStringLiteral(", ")).toStdString();
}

} // namespace

// The Ctrl+Q that works under sheets and windows of their own is given to a
// window when it gets the keys; menus get the keys too, and each of them used
// to list "Quit Triagon" from then on.
TEST(AppCommands, QuitIsInTheApplicationMenuAloneWhicheverMenusWereOpened)
{
    // The session and the finished tour are set before the app starts, so no tour covers the
    // window.
    QTemporaryDir footage;
    ASSERT_TRUE(plantSession({plantedClip(footage.filePath(QStringLiteral("A001.mov")))}, {QStringLiteral("Dunk")},
                             QStringLiteral("By Rating"), 3));
    TourManager::shared().markCompleted(TourManager::onboardingTourID());
    RunningApp r;
    const QKeySequence quitKey = r.commands().quitAction()->shortcut();
    // The title with its mnemonic; the expected answer is that menu and no other.
    const std::string alone = "&Triagon";
    QWidget *window = r.app.mainWindow();
    EXPECT_EQ(menusOfferingQuit(quitKey), alone);

    // Alt+T, then Right through the menu bar and round to the start.
    QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
    QStringList opened;
    // Alt+T opens the Triagon menu, and Right moves to Edit, then Help, then wraps back to
    // Triagon. Four steps therefore visit the three menus and the wrap.
    for (int step = 0; step < 4; ++step) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << step;
        ASSERT_TRUE(QTest::qWaitForWindowActive(menu));
        opened << menu->title();
        EXPECT_EQ(menusOfferingQuit(quitKey), alone) << menu->title().toStdString();
        QTest::keyClick(menu, Qt::Key_Right);
    }
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("&Triagon"), QStringLiteral("&Edit"), QStringLiteral("&Help"), QStringLiteral("&Triagon")}));
    // Escape closes popups one by one until none is left, before the toolbar is tried.
    while (QWidget *popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);

    // The toolbar's "Session actions", opened from the keyboard (its menu
    // runs in a loop of its own, read from inside it).
    auto *sessionActions = window->findChild<QAbstractButton *>(QStringLiteral("sessionActionsButton"));
    ASSERT_NE(sessionActions, nullptr);
    bool sessionMenuSeen = false;
    // Queued before the key press, this runs inside the menu's own event loop started by Space.
    // The check therefore happens while that menu is open, and the Escape ends its loop so
    // keyClick can return.
    QTimer::singleShot(0, window, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu && QTest::qWaitForWindowActive(menu)) {
            sessionMenuSeen = true;
            EXPECT_EQ(menusOfferingQuit(quitKey), alone);
        }
        if (QWidget *popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
    });
    // Given keyboard focus so that Space presses the button.
    sessionActions->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sessionActions, Qt::Key_Space);
    // Shows that the queued check really ran with the menu open, not after it closed.
    EXPECT_TRUE(sessionMenuSeen);
    EXPECT_EQ(menusOfferingQuit(quitKey), alone);

    // A card's menu, by a right click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.app.store().clips().size() == 1; }));
    ClipThumbnailView *card = r.app.mainWindow()->contentView()->gridArea()->grid()->cardFor(r.app.store().clips().first().id);
    ASSERT_NE(card, nullptr);
    // The poster's centre is mapped into window coordinates and clicked on the window handle, as a
    // real right click arrives.
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, card->mapTo(window, card->posterRect().center().toPoint()));
    auto *cardMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(cardMenu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(cardMenu));
    EXPECT_EQ(menusOfferingQuit(quitKey), alone);
    QTest::keyClick(cardMenu, Qt::Key_Escape);
    // Closing the card menu must not leave Quit behind in it.
    EXPECT_EQ(menusOfferingQuit(quitKey), alone);
}
