/*
 * Drives MarkerDetectView, the sheet that scans the session's clips for hand markers, lists the
 * short ones by confidence and applies marker flags and tags to the store. The fixture supplies a
 * store and settings, and makeView counts each time the sheet is dismissed. seed puts clips into
 * the store together with metrics it already keeps, so a scan reaches the results phase with known
 * confidences. The view moves from ready through analyzing to results, and the tests check each
 * phase's widgets, what a cancel or close leaves behind, how saved settings are read and clamped,
 * which clips are included, and what Apply writes.
 */
#include "MarkerUiTestSupport.h"

#include "markers/ui/MarkerDetectView.h"
#include "markers/ui/MarkerDetectionSettingsPanel.h"
#include "markers/ui/FillBar.h"
#include "markers/ui/MarkerResultRow.h"
#include "markers/MarkerDetector.h"
#include "markers/HandMarkerScan.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

using namespace MarkerUiTest;

namespace {

class MarkerDetectViewTest : public SheetFixture
{
protected:
    std::unique_ptr<MarkerDetectView> makeView()
    {
        // The callback is how the sheet asks to be closed: Escape, the results' Cancel button and
        // Apply each raise dismissed by one.
        auto view = std::make_unique<MarkerDetectView>(store, *settings, [this] { ++dismissed; });
        view->show();
        return view;
    }
    // Clips whose metrics the store already keeps, so that a scan only
    // reads them back.
    void seed(const QList<QPair<Clip, MarkerDetector::Metrics>> &entries)
    {
        QList<Clip> clips;
        QHash<QUuid, MarkerDetector::Metrics> metrics;
        for (const auto &[c, m] : entries) {
            clips.append(c);
            metrics.insert(c.id, m);
        }
        store.setClips(clips);
        store.setMarkerMetrics(metrics);
    }
    // An ASSERT failing in this void helper returns only from the helper, so the calling test
    // carries on after reporting the failure.
    void scan(MarkerDetectView &view)
    {
        view.startScan();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.phase() == MarkerDetectView::Phase::results; }, 20000));
    }
    // Only rows that are currently shown are listed, so a clip hidden by the maximum length drops
    // out and returns when the maximum is raised again.
    QStringList listedNames(const MarkerDetectView &view)
    {
        QStringList names;
        for (MarkerResultRow *row : view.visibleRows())
            names.append(row->clip().filename);
        return names;
    }
};

} // namespace

// With no clips the scan button is disabled and Return starts nothing; Escape dismisses exactly
// once.
TEST_F(MarkerDetectViewTest, AnEmptySessionCannotBeScanned)
{
    auto view = makeView();
    EXPECT_EQ(view->phase(), MarkerDetectView::Phase::ready);
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Detect Hand Markers"));
    EXPECT_TRUE(view->closeButton()->isVisible());
    EXPECT_EQ(view->closeButton()->accessibleName(), QStringLiteral("Close"));
    EXPECT_FALSE(view->cancelScanButton()->isVisible());
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(view->noClipsWarning()->isVisible());
    EXPECT_FALSE(view->scanButton()->isEnabled());
    EXPECT_EQ(view->scanButton()->text(), QStringLiteral("Scan 0 Clips"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->phase(), MarkerDetectView::Phase::ready);
    EXPECT_EQ(dismissed, 0);
    // Escape is "Cancel".
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
}

// The tag base is trimmed before it is shown, so "  take  " reads take and one of only spaces
// falls back to banger. Missing clips are left out of the count, so five clips with two missing
// give 3. The same view follows setClips and the settings without being rebuilt.
TEST_F(MarkerDetectViewTest, TheReadyPhaseFollowsTheStore)
{
    settings->setMarkerTagBase(QStringLiteral("  take  "));
    auto view = makeView();
    const QStringList lines{view->explanationLines()[1]->text(), view->explanationLines()[2]->text()};
    EXPECT_EQ(lines[0], QStringLiteral("The clip <b>before</b> each marker gets the <b>take</b> tag"));
    EXPECT_EQ(lines[1], QStringLiteral("Back-to-back markers in the same camera sequence stack: <b>takex2</b>"));
    EXPECT_TRUE(view->explanationLines()[4]->text().contains(QStringLiteral("Ctrl+Z")));

    Clip off1 = clip(QStringLiteral("d.MP4")), off2 = clip(QStringLiteral("e.MP4"));
    off1.isMissing = off2.isMissing = true;
    store.setClips({clip(QStringLiteral("a.MP4")), clip(QStringLiteral("b.MP4")), clip(QStringLiteral("c.MP4")), off1, off2});
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(view->scanButton()->text(), QStringLiteral("Scan 3 Clips"));
    EXPECT_TRUE(view->scanButton()->isEnabled());
    EXPECT_FALSE(view->noClipsWarning()->isVisible());

    settings->setMarkerTagBase(QStringLiteral("   "));
    EXPECT_TRUE(view->explanationLines()[1]->text().contains(QStringLiteral("<b>banger</b>")));
}

// The only clip is offline, so the count is 0 while the button stays enabled. Progress starts at 0
// / 0 with the bar at 0 instead of dividing by a total of zero, the results are empty and Apply
// stays disabled.
TEST_F(MarkerDetectViewTest, AllOfflineScansNothingAndShowsNoDivisionByZero)
{
    Clip off = clip(QStringLiteral("a.MP4"));
    off.isMissing = true;
    store.setClips({off});
    auto view = makeView();
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(view->scanButton()->isEnabled());
    view->startScan();
    EXPECT_EQ(view->progressBar()->value(), 0);
    EXPECT_EQ(view->progressCounter()->text(), QStringLiteral("0 / 0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->phase() == MarkerDetectView::Phase::results; }, 20000));
    EXPECT_TRUE(view->results().isEmpty());
    EXPECT_TRUE(view->emptyResults()->isVisible());
    EXPECT_EQ(view->emptyResultsText()->text(), QStringLiteral("No clips under 5s to consider"));
    EXPECT_EQ(view->summaryTexts(), (QStringList{QStringLiteral("0 markers"), QStringLiteral("0 banger")}));
    EXPECT_FALSE(view->applyButton()->isEnabled());
}

// Clips of 30 s are measured without a frame, so all 20 finish quickly; the view ends on the last
// clip's name with the counter at 20 / 20.
TEST_F(MarkerDetectViewTest, TheScanCountsUpToItsTotal)
{
    QList<Clip> clips;
    for (int i = 1; i <= 20; ++i)
        clips.append(clip(QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')), 30.0)); // too long to sample
    store.setClips(clips);
    auto view = makeView();
    view->startScan();
    EXPECT_EQ(view->phase(), MarkerDetectView::Phase::analyzing);
    EXPECT_EQ(view->totalToAnalyze(), 20);
    EXPECT_EQ(view->progressBar()->accessibleName(), QStringLiteral("Scan progress"));
    EXPECT_EQ(view->progressBar()->accessibleDescription(), QStringLiteral("0 of 20 clips"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->phase() == MarkerDetectView::Phase::results; }, 20000));
    EXPECT_EQ(view->currentClipIndex(), 20);
    EXPECT_EQ(view->currentClipName(), QStringLiteral("C0020.MP4"));
    EXPECT_EQ(view->progressCounter()->text(), QStringLiteral("20 / 20"));
    EXPECT_EQ(view->results().size(), 20);
}

// Escape during the scan dismisses at once and cancels it. After the wait the view is still in
// analyzing with no results, so the scan's end never reached it.
TEST_F(MarkerDetectViewTest, EscapeWhileScanningCancelsAndCloses)
{
    seed({{clip(QStringLiteral("C0010.MP4")), black(1)}, {clip(QStringLiteral("C0011.MP4")), black(1)}});
    auto view = makeView();
    view->startScan();
    EXPECT_TRUE(view->cancelScanButton()->isVisible());
    EXPECT_FALSE(view->closeButton()->isVisible());
    EXPECT_TRUE(view->isScanning());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    QTest::qWait(50);
    // Nothing of the scan reaches the sheet.
    EXPECT_EQ(view->phase(), MarkerDetectView::Phase::analyzing);
    EXPECT_TRUE(view->results().isEmpty());
}

// Resetting the unique_ptr destroys the view while its scan runs. The scan must be cancelled, keep
// no metrics and no longer be a child of the store. The second view lets the same scan finish and
// does keep metrics, so the empty store above comes from the cancel.
TEST_F(MarkerDetectViewTest, ClosingMidScanLeavesNothingBehind)
{
    store.setClips({clip(QStringLiteral("C0010.MP4"), 30.0)}); // measured at once, without a frame
    auto view = makeView();
    view->startScan();
    view.reset(); // the sheet goes away before the scan's first batch
    QTest::qWait(100);
    // The scan was cancelled: it kept nothing, and its end reached no sheet.
    EXPECT_TRUE(store.markerMetrics().isEmpty());
    EXPECT_TRUE(store.findChildren<HandMarkerScan *>().isEmpty());

    // Left to run, the same scan keeps the clip's metrics.
    auto kept = makeView();
    kept->startScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept->phase() == MarkerDetectView::Phase::results; }, 20000));
    EXPECT_EQ(store.markerMetrics().size(), 1);
}

// A second startScan takes over from the first; only one set of results, one row for the one clip,
// reaches the view.
TEST_F(MarkerDetectViewTest, SecondStartLeavesOnlyTheSecondScanInCharge)
{
    seed({{clip(QStringLiteral("C0010.MP4")), black(1)}});
    auto view = makeView();
    view->startScan();
    view->startScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->phase() == MarkerDetectView::Phase::results; }, 20000));
    EXPECT_EQ(view->results().size(), 1);
}

// The third figure of each Settings is the sharpness ceiling. Saved values beyond the sliders are
// clamped for use, 50 s to 10 and 0.05 to 0.1, and the panel shows the clamped values, yet an
// Apply that moved no slider leaves 50 and 0.05 stored. Infinity and NaN fall back to 5 s and 0.3.
TEST_F(MarkerDetectViewTest, SavedSettingsAreReadOnceAndClampedForUse)
{
    useSettings("[General]\nmarkerMaxDuration=3\nmarkerConfidenceThreshold.v2=0.5\n");
    {
        auto view = makeView();
        EXPECT_TRUE(view->didLoadSettings());
        EXPECT_EQ(view->detection(), (MarkerDetector::Settings{3.0, 0.5, 3000.0}));
    }
    // Values that no slider offers are used within the sliders' ranges and
    // are not written back by an Apply that did not touch them.
    useSettings("[General]\nmarkerMaxDuration=50\nmarkerConfidenceThreshold.v2=0.05\n");
    seed({{clip(QStringLiteral("C0010.MP4")), black(1)}, {clip(QStringLiteral("C0011.MP4")), black(1)}});
    auto view = makeView();
    EXPECT_EQ(view->detection(), (MarkerDetector::Settings{10.0, 0.1, 3000.0}));
    scan(*view);
    EXPECT_EQ(view->settingsPanel()->maxDurationValue()->text(), QStringLiteral("10s"));
    EXPECT_EQ(view->settingsPanel()->thresholdValue()->text(), QStringLiteral("10%"));
    view->applyMarkers();
    EXPECT_EQ(storedSettings()->markerMaxDuration(), 50.0);
    EXPECT_EQ(storedSettings()->markerConfidenceThreshold(), 0.05);

    useSettings("[General]\nmarkerMaxDuration=inf\nmarkerConfidenceThreshold.v2=nan\n");
    auto fallback = makeView();
    EXPECT_EQ(fallback->detection(), (MarkerDetector::Settings{5.0, 0.3, 3000.0}));
}

// Cancel in the results phase stores none of the moved sliders and adds no undo step. Apply stores
// the maximum length and threshold, tags the clip before the marker, flags the marker, and adds
// one undo step counting 3 changes; a new view then reads the stored values back.
TEST_F(MarkerDetectViewTest, ApplyStoresTheChosenSettingsAndCancelStoresNothing)
{
    // Files that are there (a preview of a file that is gone takes its clip
    // offline, and the markers leave offline clips alone).
    QTemporaryDir footage;
    for (const char *name : {"C0010.MP4", "C0011.MP4"})
        QFile(footage.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    seed({{clip(QStringLiteral("C0010.MP4"), 1.0, footage.path()), blurred(1, 3000)},
          {clip(QStringLiteral("C0011.MP4"), 1.0, footage.path()), black(1)}});
    {
        auto view = makeView();
        scan(*view);
        view->settingsPanel()->maxDurationSlider()->setValue(7); // 3.5 s
        view->settingsPanel()->thresholdSlider()->setValue(45);
        view->settingsPanel()->sharpnessSlider()->setValue(60);
        QTest::mouseClick(view->resultsCancelButton(), Qt::LeftButton);
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(storedSettings()->markerMaxDuration(), 5.0);
        EXPECT_TRUE(store.undoStack().isEmpty());
    }
    auto view = makeView();
    scan(*view);
    // A new view reads the settings again, so a ceiling still at 3000 shows that the cancelled
    // view stored nothing from its sharpness slider either.
    EXPECT_EQ(view->detection().sharpnessCeiling, 3000.0);
    view->settingsPanel()->maxDurationSlider()->setValue(7);
    view->settingsPanel()->thresholdSlider()->setValue(45);
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(storedSettings()->markerMaxDuration(), 3.5);
    EXPECT_EQ(storedSettings()->markerConfidenceThreshold(), 0.45);
    EXPECT_EQ(store.clips()[0].tags, QStringList{QStringLiteral("banger")});
    EXPECT_EQ(store.clips()[1].markerFlag, MarkerFlag::marker());
    EXPECT_EQ(store.undoTitle(), QStringLiteral("Undo Detect Markers (3 changes)"));

    auto next = makeView();
    EXPECT_EQ(next->detection(), (MarkerDetector::Settings{3.5, 0.45, 3000.0}));
}

// Listed are clips with a frame up to the maximum length, by confidence from high to low: the
// black B and D show 100% and the blurred A and C 30%, so at the threshold of 0.3 all four are
// included. E has no frame and F, at 6 s, exceeds the 5 s maximum, so neither is listed.
TEST_F(MarkerDetectViewTest, CandidatesAreMeasuredShortClipsMostConfidentFirst)
{
    const Clip a = clip(QStringLiteral("A.MP4")), b = clip(QStringLiteral("B.MP4")), c = clip(QStringLiteral("C.MP4")),
               d = clip(QStringLiteral("D.MP4"), 3.0), frameless = clip(QStringLiteral("E.MP4")),
               tooLong = clip(QStringLiteral("F.MP4"), 6.0);
    seed({{a, blurred(1, 1500)},
          {b, black(1)},
          {c, blurred(1, 1500)},
          {d, black(3.0)},
          {frameless, MarkerDetector::Metrics{1, std::nullopt}},
          {tooLong, black(6.0)}});
    auto view = makeView();
    scan(*view);
    // Equal confidences keep the store's order.
    EXPECT_EQ(listedNames(*view), (QStringList{"B.MP4", "D.MP4", "A.MP4", "C.MP4"}));
    EXPECT_EQ(view->visibleRows()[0]->percentLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(view->visibleRows()[2]->percentLabel()->text(), QStringLiteral("30%"));
    // 0.3 reaches the threshold of 0.3.
    EXPECT_EQ(view->includedMarkerIDs(), (QSet<QUuid>{a.id, b.id, c.id, d.id}));

    // A clip without a frame is never a marker, whatever the user says.
    view->setOverride(frameless.id, true);
    EXPECT_FALSE(view->includedMarkerIDs().contains(frameless.id));

    // Shorter maximum: D goes, and comes back with its checkbox as it was.
    view->setOverride(d.id, false);
    view->settingsPanel()->maxDurationSlider()->setValue(4); // 2 s
    EXPECT_EQ(listedNames(*view), (QStringList{"B.MP4", "A.MP4", "C.MP4"}));
    view->settingsPanel()->maxDurationSlider()->setValue(10);
    EXPECT_EQ(listedNames(*view), (QStringList{"B.MP4", "D.MP4", "A.MP4", "C.MP4"}));
    // Row 1 is D again, and its override to false survived the time it was hidden.
    EXPECT_FALSE(view->visibleRows()[1]->checkbox()->isChecked());
    // Raised to its upper end, the longer clip is listed too.
    view->settingsPanel()->maxDurationSlider()->setValue(20);
    EXPECT_TRUE(listedNames(*view).contains(QStringLiteral("F.MP4")));
}

// Clicking a checkbox sets an override that wins over the threshold both ways, taking the sure
// clip out and putting the unsure one in, and moving the threshold later leaves both overrides as
// they are.
TEST_F(MarkerDetectViewTest, TheCheckboxOverrulesTheThreshold)
{
    const Clip sure = clip(QStringLiteral("A.MP4")), unsure = clip(QStringLiteral("B.MP4"));
    seed({{sure, black(1)}, {unsure, blurred(1, 3000)}}); // confidences 1 and 0
    auto view = makeView();
    scan(*view);
    MarkerResultRow *sureRow = view->visibleRows()[0];
    MarkerResultRow *unsureRow = view->visibleRows()[1];
    EXPECT_TRUE(sureRow->checkbox()->isChecked());
    EXPECT_FALSE(unsureRow->checkbox()->isChecked());
    EXPECT_EQ(unsureRow->percentLabel()->text(), QStringLiteral("0%"));
    EXPECT_EQ(unsureRow->checkbox()->accessibleName(), QStringLiteral("Include B.MP4 as hand marker"));

    sureRow->checkbox()->click();
    unsureRow->checkbox()->click();
    EXPECT_EQ(view->includedMarkerIDs(), QSet<QUuid>{unsure.id});
    view->settingsPanel()->thresholdSlider()->setValue(10);
    EXPECT_EQ(view->includedMarkerIDs(), QSet<QUuid>{unsure.id});

    // Threshold 0: everything without an override false is in.
    MarkerDetector::Settings open = view->detection();
    open.confidenceThreshold = 0;
    view->setDetection(open);
    view->setOverride(sure.id, true);
    EXPECT_EQ(view->includedMarkerIDs(), (QSet<QUuid>{sure.id, unsure.id}));
}

// Each take is one blurred clip followed by its markers numbered on from it, so C0011 to C0013
// stack onto C0010 as bangerx3. The summary gives all 7 markers first and then the stacks, largest
// first. With removal checked, Apply deletes the 7 markers and leaves 4 clips, and a single undo
// brings all 11 back with no tags.
TEST_F(MarkerDetectViewTest, TheSummaryNamesTheStacksLargestFirst)
{
    // Takes C0010 (three markers), C0020 (two), C0030 and C0040 (one each).
    QList<QPair<Clip, MarkerDetector::Metrics>> entries;
    const QList<QPair<int, int>> runs{{10, 3}, {20, 2}, {30, 1}, {40, 1}};
    for (const auto &[take, markers] : runs) {
        entries.append({clip(QStringLiteral("C%1.MP4").arg(take, 4, 10, QLatin1Char('0'))), blurred(1, 3000)});
        for (int m = 1; m <= markers; ++m)
            entries.append({clip(QStringLiteral("C%1.MP4").arg(take + m, 4, 10, QLatin1Char('0'))), black(1)});
    }
    seed(entries);
    auto view = makeView();
    scan(*view);
    EXPECT_EQ(view->summaryTexts(), (QStringList{QStringLiteral("7 markers"), QStringLiteral("1 bangerx3"), QStringLiteral("1 bangerx2"),
                                                 QStringLiteral("2 banger")}));
    EXPECT_FALSE(view->startWarning()->isVisible());
    EXPECT_TRUE(view->applyButton()->isEnabled());
    // stackSummary turns each tagged clip's stack size into pairs of size and how many clips have
    // it, ordered from the largest size down.
    EXPECT_EQ(MarkerDetectView::stackSummary({{QUuid::createUuid(), 1}, {QUuid::createUuid(), 3}, {QUuid::createUuid(), 2}}),
              (QList<QPair<int, int>>{{3, 1}, {2, 1}, {1, 1}}));

    view->removeCheckBox()->click();
    view->applyMarkers();
    // The markers are gone, within the same undo step as the tags.
    EXPECT_EQ(store.clips().size(), 4);
    EXPECT_EQ(store.clips()[0].tags, QStringList{QStringLiteral("bangerx3")});
    store.undo();
    EXPECT_EQ(store.clips().size(), 11);
    EXPECT_TRUE(store.clips()[0].tags.isEmpty());
}

// The store lists C0002 before the marker C0001, yet C0002 gets no tag, so the clip before a
// marker is not taken from store order. The start warning shows, the summary counts 1 marker and
// no tag, and Apply still flags the marker.
TEST_F(MarkerDetectViewTest, AMarkerThatOpensTheSessionIsFlaggedButTagsNothing)
{
    const Clip first = clip(QStringLiteral("C0001.MP4")), second = clip(QStringLiteral("C0002.MP4"));
    seed({{second, blurred(1, 3000)}, {first, black(1)}});
    auto view = makeView();
    scan(*view);
    EXPECT_TRUE(view->startWarning()->isVisible());
    EXPECT_TRUE(view->applyButton()->isEnabled());
    EXPECT_EQ(view->summaryTexts(), (QStringList{QStringLiteral("1 markers"), QStringLiteral("0 banger")}));
    view->applyMarkers();
    EXPECT_EQ(store.clips()[1].markerFlag, MarkerFlag::marker());
    EXPECT_TRUE(store.clips()[0].tags.isEmpty());
}

// Rows go by confidence, so the black B is row 0 and A is row 1. The measures are cut, not
// rounded, when shown: 1234.9 reads 1234, 20.7 reads σ 20 and 0.126 reads 12%. Moving the
// sharpness slider changes the ceiling the blur bar is measured against, and the fraction must
// rise.
TEST_F(MarkerDetectViewTest, ARowExpandsToShowTheMeasures)
{
    const Clip a = clip(QStringLiteral("A.MP4")), b = clip(QStringLiteral("B.MP4"));
    seed({{a, MarkerDetector::Metrics{1, MarkerDetector::FrameStats{0, 1234.9, 0.126, 0.5, 20.7}}}, {b, black(1)}});
    auto view = makeView();
    scan(*view);
    MarkerResultRow *rowA = view->visibleRows()[1];
    MarkerResultRow *rowB = view->visibleRows()[0];
    EXPECT_FALSE(rowA->detail()->isVisible());
    QTest::mouseClick(rowA, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(view->expandedResultID(), a.id);
    EXPECT_TRUE(rowA->detail()->isVisible());
    QStringList texts;
    for (QLabel *label : rowA->measureTexts())
        texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{"Blur", "edge detail 1234", "Coverage", "skin 12% · dark 50%", "Uniformity", "luma σ 20"}));
    // The coverage bar's fraction equals skin plus dark, 0.126 + 0.5, compared within a tolerance
    // because the sum is a floating-point value.
    EXPECT_NEAR(rowA->measureBars()[1]->fraction(), 0.626, 1e-12);
    // Only one row is open at a time; a second click closes it.
    QTest::mouseClick(rowB, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(view->expandedResultID(), b.id);
    EXPECT_FALSE(rowA->detail()->isVisible());
    QTest::mouseClick(rowB, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_FALSE(view->expandedResultID());
    // The blur bar follows the sharpness ceiling.
    view->toggleExpanded(a.id);
    const double before = rowA->measureBars()[0]->fraction();
    view->settingsPanel()->advancedToggle()->click();
    view->settingsPanel()->sharpnessSlider()->setValue(60);
    EXPECT_GT(rowA->measureBars()[0]->fraction(), before);
}
