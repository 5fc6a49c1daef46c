/*
 * Checks the onboarding overlay as a child of a host window. Each test builds fresh settings on a
 * new file, a TourManager over them, a button placed under the overlay's area, and the overlay.
 * Tours are started and ended through the TourManager or through keys and clicks on the overlay,
 * and the test reads the overlay's state afterwards. `completedInNextRun` reopens the settings
 * file, so completion is checked from what was stored rather than from memory. `Host` counts the
 * mouse presses and key presses that get past the overlay.
 */
#include "support/SettingsFileFixture.h"
#include "app/AppSettings.h"
#include "app/SymbolCatalog.h"
#include "settings/TourManager.h"
#include "settings/ui/OnboardingOverlay.h"
#include "settings/ui/TourStepIndicator.h"
#include "support/Children.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the pointer events that reach the window below the tour.
class Host : public QWidget
{
public:
    // Tests expect this to stay 0 while a tour is presented, and also after a click on the card's
    // own surface.
    int presses = 0;
    // Stays 0 while the overlay has focus, even for keys the tour ignores. It becomes 1 only once
    // the overlay is gone and the host has focus again.
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void keyPressEvent(QKeyEvent *) override { ++keys; }
};

class OnboardingOverlayTest : public SettingsFileFixture
{
protected:
    // Settings come before `tours` because TourManager takes them by reference. The button is made
    // before the overlay, so the later sibling lies on top of it.
    void SetUp() override
    {
        path = freshFile();
        settings = std::make_unique<AppSettings>(path);
        tours = std::make_unique<TourManager>(*settings);
        // 1000x700 leaves room for a corner far from the card and for the backdrop point (5, 690)
        // used in the click test.
        host.resize(1000, 700);
        below = new QPushButton(QStringLiteral("Below"), &host);
        below->setGeometry(10, 10, 100, 30);
        overlay = new OnboardingOverlay(*tours, QColor(249, 115, 22), &host);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void start()
    {
        // The overlay reacts to the manager starting the tour. The assert ends a test whose
        // overlay never presented.
        tours->showOnboardingTour();
        ASSERT_TRUE(overlay->isPresented());
    }
    void key(Qt::Key k) { QTest::keyClick(overlay, k); }
    // A second AppSettings and TourManager read the same file again, so only what was written out
    // counts.
    QStringList completedInNextRun()
    {
        AppSettings next(reopened(path));
        return TourManager(next).completedTourIDs();
    }

    QString path;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<TourManager> tours;
    // Members are destroyed in reverse order, so `host` goes first and deletes its children
    // `below` and `overlay`. `tours`, which the overlay refers to, goes only after that.
    Host host;
    QPushButton *below = nullptr;
    OnboardingOverlay *overlay = nullptr;
};

TEST_F(OnboardingOverlayTest, hiddenWithoutATourAndCoveringTheWindowWithOne)
{
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->isPresented());
    start();
    EXPECT_TRUE(overlay->isVisible());
    // The overlay fills the window, and after the resize below it still matches the new size.
    EXPECT_EQ(overlay->geometry(), host.rect());
    EXPECT_TRUE(overlay->hasFocus());
    EXPECT_EQ(overlay->card()->width(), OnboardingOverlay::cardWidth);
    // Over every child of the window, also one added later.
    auto *later = new QWidget(&host);
    later->show();
    EXPECT_EQ(host.childAt(500, 20), overlay);
    host.resize(1200, 800);
    EXPECT_EQ(overlay->geometry(), host.rect());
}

TEST_F(OnboardingOverlayTest, theBackdropDimsTheWholeWindow)
{
    host.setStyleSheet(QStringLiteral("background: white;"));
    host.setAutoFillBackground(true);
    start();
    // Once faded in, a corner far from the card is white under black at 60 %.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay->graphicsEffect(); }));
    const QImage shot = host.grab().toImage();
    const QColor corner = shot.pixelColor(QPoint(shot.width() - 5, shot.height() - 5));
    // White 255 under black at 60 % gives 255 × 0.4 = 102 per channel. The tolerance of 3 allows
    // for rounding.
    EXPECT_NEAR(corner.red(), 102, 3);
    EXPECT_NEAR(corner.green(), 102, 3);
    EXPECT_NEAR(corner.blue(), 102, 3);
}

TEST_F(OnboardingOverlayTest, buttonsTextsAndCapsulesAcrossTheNineCards)
{
    start();
    const Tour &tour = TourManager::onboardingTour();
    // The loop clicks the trailing button on cards 0 to 7, so `i` keeps pace with `currentStep`.
    // On card 8 there is no click, which leaves the test on the last card for the Back check.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(overlay->currentStep(), i);
        EXPECT_EQ(overlay->titleLabel()->text(), tour.steps[i].title);
        EXPECT_EQ(child<QLabel>(overlay, "tourBody")->accessibleName(), tour.steps[i].body);
        EXPECT_EQ(overlay->iconName(), tour.steps[i].icon);
        const QString leading = i == 0 ? QStringLiteral("Skip") : QStringLiteral("Back");
        // Card 0 reads "Let's Go", card 8 reads "Done", and every card between reads "Next".
        const QString trailing = i == 8 ? QStringLiteral("Done") : i == 0 ? QStringLiteral("Let's Go") : QStringLiteral("Next");
        EXPECT_EQ(child<QPushButton>(overlay, "tourLeadingButton")->text(), leading);
        EXPECT_EQ(child<QPushButton>(overlay, "tourTrailingButton")->text(), trailing);
        // Chevrons on Back and Next only.
        EXPECT_EQ(child<QPushButton>(overlay, "tourLeadingButton")->icon().isNull(), i == 0);
        EXPECT_EQ(child<QPushButton>(overlay, "tourTrailingButton")->icon().isNull(), i == 0 || i == 8);
        // Nine capsules at `otherWidth`, except the current one at `currentWidth`.
        QList<int> widths(9, TourStepIndicator::otherWidth);
        widths[i] = TourStepIndicator::currentWidth;
        EXPECT_EQ(overlay->stepIndicator()->capsuleWidths(), widths);
        if (i < 8)
            QTest::mouseClick(child<QPushButton>(overlay, "tourTrailingButton"), Qt::LeftButton);
    }
    // Back from the last card.
    QTest::mouseClick(child<QPushButton>(overlay, "tourLeadingButton"), Qt::LeftButton);
    EXPECT_EQ(overlay->currentStep(), 7);
    // Going back keeps the tour active.
    EXPECT_TRUE(tours->activeTour());
}

TEST_F(OnboardingOverlayTest, keysMoveAndAreTakenEvenWhereTheyChangeNothing)
{
    start();
    key(Qt::Key_Left);
    EXPECT_EQ(overlay->currentStep(), 0);
    key(Qt::Key_Return);
    EXPECT_EQ(overlay->currentStep(), 1);
    key(Qt::Key_Right);
    EXPECT_EQ(overlay->currentStep(), 2);
    key(Qt::Key_Left);
    EXPECT_EQ(overlay->currentStep(), 1);
    // Jumps straight to the last card to try Right where there is no next card.
    overlay->setCurrentStep(8);
    key(Qt::Key_Right);
    EXPECT_EQ(overlay->currentStep(), 8);
    // Left on the first card and Right on the last changed nothing, yet neither reached the host.
    EXPECT_EQ(host.keys, 0);
    // Return on the last card finishes.
    key(Qt::Key_Return);
    EXPECT_FALSE(tours->activeTour());
    EXPECT_FALSE(overlay->isPresented());
    // Finishing resets the overlay to the first card.
    EXPECT_EQ(overlay->currentStep(), 0);
    EXPECT_EQ(completedInNextRun(), QStringList{QStringLiteral("onboarding-v1")});
    // Visibility drops later than `isPresented`, so the test polls for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }));
    // Gone: the keys reach the window again.
    host.setFocus();
    QTest::keyClick(&host, Qt::Key_Left);
    EXPECT_EQ(host.keys, 1);
}

TEST_F(OnboardingOverlayTest, escapeFinishesOnAnyCardAndSkipOnTheFirst)
{
    start();
    overlay->setCurrentStep(4);
    key(Qt::Key_Escape);
    EXPECT_FALSE(tours->activeTour());
    // Escape on a middle card still marks the tour as completed.
    EXPECT_EQ(completedInNextRun(), QStringList{QStringLiteral("onboarding-v1")});

    // Started again from the menu: first card, and finishing again stores
    // the identifier once.
    start();
    EXPECT_EQ(overlay->currentStep(), 0);
    QTest::mouseClick(child<QPushButton>(overlay, "tourLeadingButton"), Qt::LeftButton);
    EXPECT_FALSE(tours->activeTour());
    // Finishing a second time still leaves a single entry.
    EXPECT_EQ(completedInNextRun(), QStringList{QStringLiteral("onboarding-v1")});
    // The automatic start of the next run skips it.
    AppSettings nextSettings(reopened(path));
    TourManager next(nextSettings);
    // A fresh manager over the reopened file finds nothing pending, so it starts no tour.
    next.startFirstPendingTour();
    EXPECT_FALSE(next.activeTour());
}

TEST_F(OnboardingOverlayTest, backdropTakesClicksWithoutClosing)
{
    QSignalSpy clicked(below, &QPushButton::clicked);
    start();
    // Through the window, as the pointer would: the button below is covered.
    EXPECT_EQ(host.childAt(below->geometry().center()), overlay);
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, below->geometry().center());
    // A point near the backdrop's bottom-left corner, away from the card.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(5, 690));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(host.presses, 0);
    EXPECT_TRUE(tours->activeTour());
    EXPECT_TRUE(overlay->isPresented());
    // A click on the card's surface does nothing either.
    QTest::mouseClick(overlay->card(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(overlay->currentStep(), 0);
    EXPECT_EQ(host.presses, 0);

    // Once the tour is finished the same click reaches the button again.
    overlay->finishTour();
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, below->geometry().center());
    // The earlier clicks added nothing to the count, so this single count comes from the click
    // made after finishing.
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(OnboardingOverlayTest, settingTheTourAgainKeepsTheCardAndAnIndexOutsideShowsNothing)
{
    start();
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    // Showing the tour again, or asking for the first pending tour while it runs, keeps the card
    // at 2.
    tours->showOnboardingTour();
    EXPECT_EQ(overlay->currentStep(), 2);
    tours->startFirstPendingTour();
    EXPECT_EQ(overlay->currentStep(), 2);

    // 9 is one past the nine cards and -1 is one before them. Both leave no current step and a
    // hidden card.
    overlay->setCurrentStep(9);
    EXPECT_FALSE(overlay->currentTourStep());
    EXPECT_FALSE(overlay->card()->isVisible());
    // No keys handled there.
    key(Qt::Key_Escape);
    EXPECT_TRUE(tours->activeTour());
    overlay->setCurrentStep(-1);
    EXPECT_FALSE(overlay->currentTourStep());
    overlay->setCurrentStep(0);
    ASSERT_TRUE(overlay->currentTourStep());
    EXPECT_EQ(overlay->currentTourStep()->title, QStringLiteral("Welcome to Triagon"));
}

TEST_F(OnboardingOverlayTest, aOneCardTourShowsSkipAndDone)
{
    // The one card is both first and last, so the leading button follows the first-card rule and
    // the trailing button the last-card rule.
    tours->setActiveTour(
        Tour{QStringLiteral("short"), {TourStep{0, QStringLiteral("star"), QStringLiteral("Only"), QStringLiteral("One card.")}}});
    EXPECT_EQ(child<QPushButton>(overlay, "tourLeadingButton")->text(), QStringLiteral("Skip"));
    EXPECT_EQ(child<QPushButton>(overlay, "tourTrailingButton")->text(), QStringLiteral("Done"));
    EXPECT_EQ(overlay->stepIndicator()->capsuleWidths(), QList<int>{TourStepIndicator::currentWidth});
    QTest::mouseClick(child<QPushButton>(overlay, "tourTrailingButton"), Qt::LeftButton);
    EXPECT_FALSE(tours->activeTour());
    // The stored identifier is the tour's own, "short".
    EXPECT_EQ(completedInNextRun(), QStringList{QStringLiteral("short")});
}

} // namespace

// A typo in a step's icon name would leave the card's picture empty.
TEST(OnboardingOverlaySymbols, EveryStepsPictureIsInTheSymbolCatalogue)
{
    // Looks up the "settings" variant of each step's icon. The streamed name tells which step
    // failed.
    for (const TourStep &step : TourManager::onboardingTour().steps)
        EXPECT_TRUE(SymbolCatalog::contains(SymbolCatalog::variant(step.icon, u"settings"))) << step.icon.toStdString();
}
