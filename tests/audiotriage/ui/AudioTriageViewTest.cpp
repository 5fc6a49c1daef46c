/*
 * Runs the audio triage sheet through its ready, analyzing and results phases using Qt's test
 * tools, checking labels, buttons and the clip store after keys and clicks. Each test fills the
 * store and then opens the view over a settings file written fresh for that test. The fixture
 * keeps the store, the settings and the view alive together. The view is handed a callback that
 * only counts, so a test sees a close request as a number and the view is never destroyed.
 * Analysis starts from the analyze button, from Return or from startAnalysis, and tests wait for
 * the results phase before they read rankings or apply tags.
 */
#include "audiotriage/AudioTriageTestSupport.h"

#include "app/AppSettings.h"
#include "app/SystemColor.h"
#include "app/ThemeColor.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/SymbolView.h"
#include "app/widgets/ToggleSwitch.h"
#include "audiotriage/ui/AudioRulePanel.h"
#include "audiotriage/ui/AudioTriageView.h"
#include "library/ClipStore.h"
#include "support/StallingDisk.h"
#include "support/StoreWithEngines.h"
#include "support/SettingsFileFixture.h"
#include "support/Children.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace AudioTriageTest;
using Phase = AudioTriageView::Phase;
using Mode = AudioTriageRule::SelectionMode;

namespace {

// Holds the store with its engines, the settings and the view for one test. The view stays null
// until open is called, so every test calls open before touching it.
class AudioTriageSheet : public SettingsFileFixture
{
protected:
    // Writes the given bytes (none by default) to a fresh file, then builds the settings and the
    // view over it. An ASSERT inside this void helper returns only from the helper, so a window
    // that never gets exposed records a failure but does not stop the calling test by itself.
    void open(const QByteArray &settingsFile = {})
    {
        settingsPath = freshFile(settingsFile);
        settings = std::make_unique<AppSettings>(settingsPath);
        // The dismiss callback only increments a counter, so the view stays alive after Escape,
        // Cancel or Apply and tests keep reading it.
        view = std::make_unique<AudioTriageView>(store, *settings, [this] { ++dismissed; });
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Appends to the store's current clips and replaces the whole list in one call, so an open
    // view sees the new count without reopening, as in 1 then 3 below.
    void addClips(const QStringList &media)
    {
        QList<Clip> clips = store.clips();
        for (const QString &name : media)
            clips.append(mediaClip(name));
        store.setClips(clips);
    }

    // Waits on the phase rather than on a timer, so tests read results only once the run has
    // finished every clip.
    void analyze()
    {
        view->startAnalysis();
        ASSERT_TRUE(waitUntil([&] { return view->phase() == Phase::results; }));
    }

    // Returns the first clip with that filename. On a miss it records a non-fatal failure and
    // returns a default static Clip, so the caller's check runs against empty values instead of a
    // dangling reference.
    const Clip &clipNamed(const QString &name) const
    {
        for (const Clip &clip : store.clips()) {
            if (clip.filename == name)
                return clip;
        }
        static Clip none;
        ADD_FAILURE() << "no clip " << name.toStdString();
        return none;
    }

    // isVisible is true only when the widget and all its ancestors are shown, so this is
    // meaningful only after open has shown the view.
    static bool shown(QWidget *widget) { return widget->isVisible(); }

    // Declared before store, so it is built before store binds a reference into it.
    StoreWithEngines withEngines;
    ClipStore &store = withEngines.store;
    QString settingsPath;
    std::unique_ptr<AppSettings> settings;
    // Declared after settings, so it is destroyed first and never outlives the AppSettings it was
    // built over.
    std::unique_ptr<AudioTriageView> view;
    int dismissed = 0;
};

// Builds the quoted tag name that the summary lines end with, such as "Loud Peaks" in quotes.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// With no clips the analyze button is off, so Return does nothing. Escape, the ready-phase Cancel
// and the close button each dismiss once, which shows as dismissed going 1, 2, 3.
TEST_F(AudioTriageSheet, EmptySessionCannotBeAnalyzedButCanBeLeft)
{
    open();
    EXPECT_EQ(view->phase(), Phase::ready);
    EXPECT_EQ(view->width(), AudioTriageView::sheetWidth);
    EXPECT_EQ(view->clipCountLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(shown(view->emptyWarning()));
    EXPECT_EQ(child<QPushButton>(view.get(), "analyzeButton")->text(), QStringLiteral("Analyze 0 Clips"));
    EXPECT_FALSE(child<QPushButton>(view.get(), "analyzeButton")->isEnabled());
    EXPECT_TRUE(shown(view->closeButton()));
    EXPECT_EQ(view->closeButton()->accessibleName(), QStringLiteral("Close"));

    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->phase(), Phase::ready);
    EXPECT_EQ(dismissed, 0);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    QTest::mouseClick(view->readyCancelButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 2);
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 3);
}

TEST_F(AudioTriageSheet, TheClipCountFollowsTheStore)
{
    // Added before open, so the first count the sheet shows is 1.
    addClips({QStringLiteral("tone_half_mono16k.mov")});
    open();
    // One clip still reads "Clips".
    EXPECT_EQ(child<QPushButton>(view.get(), "analyzeButton")->text(), QStringLiteral("Analyze 1 Clips"));
    EXPECT_TRUE(child<QPushButton>(view.get(), "analyzeButton")->isEnabled());
    EXPECT_FALSE(shown(view->emptyWarning()));
    // Added while the sheet is open, so the label and the button text must follow the store live,
    // going from 1 to 3.
    addClips({QStringLiteral("tone_tenth_mono16k.mov"), QStringLiteral("noaudio.mp4")});
    EXPECT_EQ(view->clipCountLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QPushButton>(view.get(), "analyzeButton")->text(), QStringLiteral("Analyze 3 Clips"));
    // Return analyzes the clips there are now.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->phase(), Phase::analyzing);
    EXPECT_EQ(view->totalToAnalyze(), 3);
    ASSERT_TRUE(waitUntil([&] { return view->phase() == Phase::results; }));
}

TEST_F(AudioTriageSheet, RuleDefaultsComeFromTheSettingsOnceAndOutOfRangeValuesAreNotWrittenBack)
{
    // Both percentages are out of range: 500 is expected to come out as 50 and inf as 15, while
    // both labels pass through as written.
    const QByteArray file =
        "[General]\naudioLoudLabel=Highlights\naudioLoudPercentage=500\naudioQuietLabel=B-roll\naudioQuietPercentage=inf\n";
    open(file);
    EXPECT_TRUE(view->didLoadSettings());
    EXPECT_EQ(view->loudRule().label, QStringLiteral("Highlights"));
    EXPECT_EQ(view->loudRule().percentage, 50);
    EXPECT_EQ(view->quietRule().label, QStringLiteral("B-roll"));
    EXPECT_EQ(view->quietRule().percentage, 15);
    EXPECT_EQ(child<AudioRulePanel>(view.get(), "loudPanel")->percentageText()->text(), QStringLiteral("50%"));
    EXPECT_EQ(child<AudioRulePanel>(view.get(), "loudPanel")->labelField()->text(), QStringLiteral("Highlights"));
    // Thresholds, modes and switches are the sheet's own.
    EXPECT_EQ(view->loudRule().threshold, 0.25);
    EXPECT_EQ(view->quietRule().threshold, 0.05);
    EXPECT_EQ(view->loudRule().mode, Mode::percentage);

    // Nothing was written back.
    QFile stored(settingsPath);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), file);

    // Later changes of the settings reach later sheets only.
    settings->setAudioLoudLabel(QStringLiteral("Later"));
    view->hide();
    view->show();
    EXPECT_EQ(view->loudRule().label, QStringLiteral("Highlights"));
}

TEST_F(AudioTriageSheet, AnalyzingShowsEachClipAndOffersNoWayOut)
{
    addClips({QStringLiteral("tone_tenth_mono16k.mov"), QStringLiteral("silence_mono16k.mov"), QStringLiteral("tone_half_mono16k.mov")});
    open();
    QTest::mouseClick(child<QPushButton>(view.get(), "analyzeButton"), Qt::LeftButton);
    ASSERT_EQ(view->phase(), Phase::analyzing);
    EXPECT_EQ(view->totalToAnalyze(), 3);
    EXPECT_EQ(view->progressCounterLabel()->text(), QStringLiteral("0 / 3"));
    EXPECT_EQ(view->progressBar()->value(), 0);
    EXPECT_FALSE(shown(view->closeButton()));
    EXPECT_TRUE(view->analyzingSymbol()->isPulsing());
    EXPECT_EQ(view->progressBar()->accessibleName(), QStringLiteral("Analysis progress"));

    // The visible state captured at each progress signal, compared after the run against the clip
    // order.
    struct Step
    {
        QString counter;
        int bar;
        int barMaximum;
        QString name;
        QString value;
    };
    QList<Step> steps;
    // The run is found as a child of the store, not of the view, which is why it can outlive the
    // sheet in the test below.
    auto *run = store.findChild<AudioTriageRun *>();
    ASSERT_NE(run, nullptr);
    // The view is the connection's context, so the handler runs in the view's thread. Sending keys
    // from inside it checks that neither Escape nor Return can close or restart the sheet mid-run.
    QObject::connect(run, &AudioTriageRun::progress, view.get(), [&] {
        steps.append({view->progressCounterLabel()->text(), view->progressBar()->value(), view->progressBar()->maximum(),
                      view->progressNameLabel()->text(), view->progressBar()->accessibleDescription()});
        // Nothing closes the sheet meanwhile.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTest::keyClick(view.get(), Qt::Key_Return);
    });
    ASSERT_TRUE(waitUntil([&] { return view->phase() == Phase::results; }));
    EXPECT_EQ(dismissed, 0);
    ASSERT_EQ(steps.size(), 3);
    const QStringList names{QStringLiteral("tone_tenth_mono16k.mov"), QStringLiteral("silence_mono16k.mov"),
                            QStringLiteral("tone_half_mono16k.mov")};
    // Each signal already shows the clip just counted. Step 0 reads "1 / 3", bar 1 of 3, "1 of 3
    // clips" and the first clip's name, and step 2 reads "3 / 3" with the last clip.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(steps[i].counter, QStringLiteral("%1 / 3").arg(i + 1));
        EXPECT_EQ(steps[i].bar, i + 1);
        EXPECT_EQ(steps[i].barMaximum, 3);
        EXPECT_EQ(steps[i].name, names[i]);
        EXPECT_EQ(steps[i].value, QStringLiteral("%1 of 3 clips").arg(i + 1));
    }
    // The last clip's values stay.
    EXPECT_EQ(view->currentClipIndex(), 3);
    EXPECT_EQ(view->currentClipName(), names[2]);
    EXPECT_TRUE(shown(view->closeButton()));
}

TEST_F(AudioTriageSheet, ResultsProposeThresholdsAndApplyTagsGroupsAndOrganizesByTag)
{
    addClips({QStringLiteral("tone_tenth_mono16k.mov"), QStringLiteral("silence_mono16k.mov"), QStringLiteral("tone_half_mono16k.mov")});
    open();
    analyze();
    EXPECT_EQ(view->headlineLabel()->text(), QStringLiteral("Analysis complete \u2014 3 clips ranked by loudness"));
    // Ranked loudest first: the half tone, then the tenth tone, then silence.
    EXPECT_EQ(names(view->sortedResults()), (QStringList{QStringLiteral("tone_half_mono16k.mov"), QStringLiteral("tone_tenth_mono16k.mov"),
                                                         QStringLiteral("silence_mono16k.mov")}));
    // The loud proposal is 0.7 times the loudest clip's level: 0.7 × 0.35355 ≈ 0.2475.
    EXPECT_NEAR(view->loudRule().threshold, 0.7 * 0.35355, 1e-4);
    EXPECT_EQ(view->quietRule().threshold, 0.01);
    // 15 % of 3 is one clip each.
    EXPECT_EQ(child<AudioRulePanel>(view.get(), "loudPanel")->countNumber()->text(), QStringLiteral("1"));
    EXPECT_EQ(child<AudioRulePanel>(view.get(), "loudPanel")->countWord()->text(), QStringLiteral("clip"));
    // The summary keeps "clips" even for one, unlike the panel's count word.
    EXPECT_EQ(view->loudSummaryLabel()->text(), QStringLiteral("1 clips will be tagged ") + quoted(QStringLiteral("Loud Peaks")));
    EXPECT_EQ(view->quietSummaryLabel()->text(), QStringLiteral("1 clips will be tagged ") + quoted(QStringLiteral("Quiet")));
    EXPECT_EQ(view->untouchedSummaryLabel()->text(), QStringLiteral("1 clips left untouched"));
    // Apply is the default button, so the Return below applies rather than doing nothing.
    EXPECT_TRUE(view->applyButton()->isDefault());

    // Set to byRating first, so the check after apply shows that the apply itself switches the
    // organization to byTag.
    store.setFolderOrganization(FolderOrganization::byRating);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(clipNamed(QStringLiteral("tone_half_mono16k.mov")).tags, QStringList{QStringLiteral("Loud Peaks")});
    EXPECT_EQ(clipNamed(QStringLiteral("silence_mono16k.mov")).tags, QStringList{QStringLiteral("Quiet")});
    EXPECT_TRUE(clipNamed(QStringLiteral("tone_tenth_mono16k.mov")).tags.isEmpty());
    EXPECT_EQ(store.groupMode(), GroupMode::category);
    EXPECT_EQ(store.folderOrganization(), FolderOrganization::byTag);
    EXPECT_TRUE(store.availableTags().contains(QStringLiteral("Loud Peaks")));
    // Only the two tagged clips count toward the undo title, and the untouched middle clip is left
    // out.
    EXPECT_EQ(store.undoTitle(), QStringLiteral("Undo Audio Triage (2 clips)"));
    // The organize preview is planned with the new tags.
    ASSERT_TRUE(store.exportPreviewTree().has_value());
    EXPECT_EQ(store.exportPreviewTree()->size(), 2);

    // A single undo reverts both tags, so the apply was recorded as one step.
    store.undo();
    EXPECT_TRUE(clipNamed(QStringLiteral("tone_half_mono16k.mov")).tags.isEmpty());
    EXPECT_TRUE(clipNamed(QStringLiteral("silence_mono16k.mov")).tags.isEmpty());
}

TEST_F(AudioTriageSheet, TheSummaryAnnouncesWhatTheApplyTags)
{
    addClips({QStringLiteral("tone_tenth_mono16k.mov"), QStringLiteral("silence_mono16k.mov"), QStringLiteral("tone_half_mono16k.mov")});
    open();
    analyze();
    // 50 % of 3 is two clips each, so the middle clip would be counted twice.
    child<AudioRulePanel>(view.get(), "loudPanel")->percentageSlider()->setValue(50);
    child<AudioRulePanel>(view.get(), "quietPanel")->percentageSlider()->setValue(50);
    EXPECT_EQ(child<AudioRulePanel>(view.get(), "loudPanel")->countNumber()->text(), QStringLiteral("2"));
    EXPECT_EQ(child<AudioRulePanel>(view.get(), "quietPanel")->countNumber()->text(), QStringLiteral("2"));
    // The middle clip falls under both rules and goes to loud. Quiet is left with 1 and no clip
    // stays untouched.
    EXPECT_EQ(view->loudSummaryLabel()->text(), QStringLiteral("2 clips will be tagged ") + quoted(QStringLiteral("Loud Peaks")));
    EXPECT_EQ(view->quietSummaryLabel()->text(), QStringLiteral("1 clips will be tagged ") + quoted(QStringLiteral("Quiet")));
    EXPECT_EQ(view->untouchedSummaryLabel()->text(), QStringLiteral("0 clips left untouched"));
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    EXPECT_EQ(clipNamed(QStringLiteral("tone_half_mono16k.mov")).tags, QStringList{QStringLiteral("Loud Peaks")});
    EXPECT_EQ(clipNamed(QStringLiteral("tone_tenth_mono16k.mov")).tags, QStringList{QStringLiteral("Loud Peaks")});
    EXPECT_EQ(clipNamed(QStringLiteral("silence_mono16k.mov")).tags, QStringList{QStringLiteral("Quiet")});
}

TEST_F(AudioTriageSheet, OneResultTakenByBothRulesIsTaggedLoudOnly)
{
    addClips({QStringLiteral("tone_half_mono16k.mov")});
    open();
    analyze();
    EXPECT_EQ(child<AudioRulePanel>(view.get(), "loudPanel")->countWord()->text(), QStringLiteral("clip"));
    EXPECT_EQ(child<AudioRulePanel>(view.get(), "quietPanel")->countNumber()->text(), QStringLiteral("1"));
    EXPECT_EQ(view->loudSummaryLabel()->text(), QStringLiteral("1 clips will be tagged ") + quoted(QStringLiteral("Loud Peaks")));
    EXPECT_EQ(view->quietSummaryLabel()->text(), QStringLiteral("0 clips will be tagged ") + quoted(QStringLiteral("Quiet")));
    EXPECT_EQ(view->untouchedSummaryLabel()->text(), QStringLiteral("0 clips left untouched"));
    // A single clip's proposals: 0.7 and 2 times its own level.
    EXPECT_NEAR(view->quietRule().threshold, 2 * 0.35355, 1e-4);
    EXPECT_EQ(child<AudioRulePanel>(view.get(), "quietPanel")->thresholdText()->text(), QStringLiteral("0.71"));
    // Escape leaves without tagging.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(store.clips()[0].tags.isEmpty());
    // The measured metrics stay in the store even though nothing was tagged.
    EXPECT_EQ(store.audioMetrics().size(), 1);
}

TEST_F(AudioTriageSheet, RulesSwitchedOffLeaveOnlyTheUntouchedLine)
{
    addClips({QStringLiteral("tone_tenth_mono16k.mov"), QStringLiteral("silence_mono16k.mov"), QStringLiteral("tone_half_mono16k.mov")});
    open();
    analyze();
    // With loud off, its body and summary line hide, but Apply stays on while quiet is still on.
    QTest::mouseClick(child<AudioRulePanel>(view.get(), "loudPanel")->enabledSwitch(), Qt::LeftButton);
    EXPECT_FALSE(view->loudRule().enabled);
    EXPECT_FALSE(shown(child<AudioRulePanel>(view.get(), "loudPanel")->body()));
    EXPECT_FALSE(shown(view->loudSummaryLine()));
    EXPECT_TRUE(view->applyButton()->isEnabled());
    // With both rules off, Apply turns off and Return below does not dismiss.
    QTest::mouseClick(child<AudioRulePanel>(view.get(), "quietPanel")->enabledSwitch(), Qt::LeftButton);
    EXPECT_FALSE(view->applyButton()->isEnabled());
    EXPECT_FALSE(shown(view->quietSummaryLine()));
    EXPECT_EQ(view->untouchedSummaryLabel()->text(), QStringLiteral("3 clips left untouched"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(dismissed, 0);

    // Switched on again, a rule comes back as it was.
    QTest::mouseClick(child<AudioRulePanel>(view.get(), "loudPanel")->enabledSwitch(), Qt::LeftButton);
    EXPECT_TRUE(shown(child<AudioRulePanel>(view.get(), "loudPanel")->body()));
    EXPECT_EQ(child<AudioRulePanel>(view.get(), "loudPanel")->percentageText()->text(), QStringLiteral("15%"));

    // With nothing to tag the apply still groups and organizes; a grouping by
    // rating stays.
    QTest::mouseClick(child<AudioRulePanel>(view.get(), "loudPanel")->enabledSwitch(), Qt::LeftButton);
    store.setGroupMode(GroupMode::rating);
    store.setFolderOrganization(FolderOrganization::byRating);
    // Both rules are off again and the button is disabled, so the apply is called directly. It
    // still organizes by tag, keeps the rating grouping and leaves the undo stack empty because no
    // tag changed.
    view->applyAudioTags();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(store.groupMode(), GroupMode::rating);
    EXPECT_EQ(store.folderOrganization(), FolderOrganization::byTag);
    EXPECT_TRUE(store.undoStack().isEmpty());
}

TEST_F(AudioTriageSheet, ModesSlidersAndLabelsUpdateTheCountsAtOnce)
{
    addClips({QStringLiteral("tone_tenth_mono16k.mov"), QStringLiteral("silence_mono16k.mov"), QStringLiteral("tone_half_mono16k.mov")});
    open();
    analyze();
    AudioRulePanel *loud = child<AudioRulePanel>(view.get(), "loudPanel");
    // After analysis the proposed threshold is about 0.2475, shown to two decimals as "0.25".
    QTest::mouseClick(loud->modeButton(Mode::threshold), Qt::LeftButton);
    EXPECT_EQ(view->loudRule().mode, Mode::threshold);
    EXPECT_TRUE(shown(loud->thresholdSlider()));
    EXPECT_FALSE(shown(loud->percentageSlider()));
    EXPECT_EQ(loud->thresholdText()->text(), QStringLiteral("0.25"));
    EXPECT_EQ(loud->modeButton(Mode::percentage)->text(), QStringLiteral("Top/Bottom %"));

    // Above every clip: none chosen, the button stays.
    loud->thresholdSlider()->setValue(50);
    EXPECT_EQ(loud->thresholdText()->text(), QStringLiteral("0.50"));
    EXPECT_EQ(loud->countNumber()->text(), QStringLiteral("0"));
    EXPECT_EQ(loud->countWord()->text(), QStringLiteral("clips"));
    EXPECT_TRUE(view->applyButton()->isEnabled());
    // At 0.07 both tones lie above the threshold and only silence falls below, giving 2.
    loud->thresholdSlider()->setValue(7);
    EXPECT_EQ(loud->thresholdText()->text(), QStringLiteral("0.07"));
    EXPECT_EQ(loud->thresholdSlider()->accessibleDescription(), QStringLiteral("0.07"));
    EXPECT_EQ(loud->countNumber()->text(), QStringLiteral("2"));

    // The percentage slider moves in steps of 5. (The segment is toggled the
    // way assistive tools press it, without a click.)
    loud->modeButton(Mode::percentage)->toggle();
    EXPECT_EQ(view->loudRule().mode, Mode::percentage);
    // 37 snaps to 35, and the rule's percentage follows the snapped value rather than the raw one.
    loud->percentageSlider()->setValue(37);
    EXPECT_EQ(loud->percentageSlider()->value(), 35);
    EXPECT_EQ(view->loudRule().percentage, 35);
    EXPECT_EQ(loud->percentageText()->text(), QStringLiteral("35%"));
    EXPECT_EQ(loud->percentageSlider()->accessibleDescription(), QStringLiteral("35 percent"));
    EXPECT_EQ(loud->percentageSlider()->accessibleName(), QStringLiteral("Loud Peaks percentage"));

    // The label as typed, also empty; an empty label tags nothing.
    QLineEdit *field = loud->labelField();
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Loud Peaks tag label"));
    // Selecting all and pressing Backspace empties the label, and the summary then shows 0 clips
    // with empty quotes.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(view->loudRule().label, QString());
    EXPECT_EQ(view->loudSummaryLabel()->text(), QStringLiteral("0 clips will be tagged \"\""));
    QTest::keyClicks(field, QStringLiteral("Hype"));
    // 35 % of 3 results is ceil(1.05) = 2.
    EXPECT_EQ(view->loudSummaryLabel()->text(), QStringLiteral("2 clips will be tagged ") + quoted(QStringLiteral("Hype")));
    // The panel keeps its title.
    EXPECT_EQ(loud->enabledSwitch()->accessibleName(), QStringLiteral("Loud Peaks group"));
}

TEST_F(AudioTriageSheet, TheThemeColourRecoloursTheLoudRuleOnly)
{
    addClips({QStringLiteral("tone_half_mono16k.mov")});
    open();
    analyze();
    // Reads the label's text colour from its palette, where the recolouring is expected to land.
    auto textColor = [](QLabel *label) { return label->palette().color(QPalette::WindowText); };
    EXPECT_EQ(textColor(view->loudSummaryLabel()), brandAccentColor());
    // Changing the setting recolours the open view without reopening it.
    settings->setThemeColorRaw(QStringLiteral("Purple"));
    EXPECT_EQ(textColor(view->loudSummaryLabel()), themeColorValue(ThemeColor::purple));
    EXPECT_EQ(textColor(child<AudioRulePanel>(view.get(), "loudPanel")->countNumber()), themeColorValue(ThemeColor::purple));
    EXPECT_EQ(view->applyButton()->palette().color(QPalette::Button), themeColorValue(ThemeColor::purple));
    // The quiet rule keeps the system blue whatever the theme.
    EXPECT_EQ(textColor(view->quietSummaryLabel()), systemColor(SystemColor::blue));
    // A stored value that names no theme is the brand orange.
    settings->setThemeColorRaw(QStringLiteral("Mauve"));
    EXPECT_EQ(textColor(view->loudSummaryLabel()), brandAccentColor());
}

TEST_F(AudioTriageSheet, AnEmptySessionsRunEndsAtOnceAndTheApplyStillOrganizes)
{
    open();
    analyze();
    EXPECT_EQ(view->headlineLabel()->text(), QStringLiteral("Analysis complete \u2014 0 clips ranked by loudness"));
    // With no results to propose from, the thresholds stay at 0.25 and 0.05.
    EXPECT_EQ(view->loudRule().threshold, 0.25);
    EXPECT_EQ(view->quietRule().threshold, 0.05);
    EXPECT_EQ(view->untouchedSummaryLabel()->text(), QStringLiteral("0 clips left untouched"));
    EXPECT_TRUE(view->applyButton()->isEnabled());
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    // The apply still switches grouping to category with nothing analyzed.
    EXPECT_EQ(store.groupMode(), GroupMode::category);
}

TEST_F(AudioTriageSheet, TheRunGoesOnWhenTheSheetCloses)
{
    // The second clip's disk does not answer until the sheet is closed: the
    // run is held there, mid-way, however fast it went so far.
    QTemporaryDir heldDisk;
    // Copied into its own directory, so the stalling disk holds only this clip while the other two
    // read normally.
    const QString burst = TestMedia::copyTo(QStringLiteral("burst_mono16k.mov"), heldDisk.path());
    StallingDisk disk(heldDisk.path());
    store.setClips(
        {mediaClip(QStringLiteral("tone_tenth_mono16k.mov")), clipAt(burst), mediaClip(QStringLiteral("tone_half_stereo48k.mkv"))});
    open();
    // Stalled only after open, so opening the sheet does not hang on that disk.
    disk.stall();
    QTest::mouseClick(child<QPushButton>(view.get(), "analyzeButton"), Qt::LeftButton);
    // Waits until the second clip is current and a read on it is blocked. By then exactly one clip
    // has its metrics.
    ASSERT_TRUE(waitUntil([&] { return view->currentClipIndex() == 2 && disk.stalledCalls() > 0; }));
    EXPECT_EQ(store.audioMetrics().size(), 1);
    // The sheet is destroyed while the run is held. The run belongs to the store, so it goes on
    // once the disk answers.
    view.reset();
    disk.answer();
    ASSERT_TRUE(waitUntil([&] { return store.audioMetrics().size() == 3; }));
    EXPECT_NEAR(store.audioMetrics().value(clipNamed(QStringLiteral("burst_mono16k.mov")).id).peakAmplitude, 0.9, 1e-4);

    // A new sheet starts from the beginning and reuses every record.
    open();
    EXPECT_EQ(view->phase(), Phase::ready);
    analyze();
    // All three records are already in the store, so the new run reaches results with three ranked
    // clips.
    EXPECT_EQ(view->sortedResults().size(), 3);
}

TEST_F(AudioTriageSheet, ALabelThatBreaksTheTagNameRuleKeepsApplyOffAndSaysWhy)
{
    addClips({QStringLiteral("tone_tenth_mono16k.mov"), QStringLiteral("silence_mono16k.mov"), QStringLiteral("tone_half_mono16k.mov")});
    open();
    analyze();
    AudioRulePanel *loud = child<AudioRulePanel>(view.get(), "loudPanel");
    AudioRulePanel *quiet = child<AudioRulePanel>(view.get(), "quietPanel");
    EXPECT_FALSE(shown(child<QLabel>(loud, "labelNotice")));
    EXPECT_TRUE(view->applyButton()->isEnabled());

    QLineEdit *field = loud->labelField();
    field->selectAll();
    // Selecting all and then typing replaces the label. The slash breaks the tag name rule, which
    // turns Apply off and shows the notice.
    QTest::keyClicks(field, QStringLiteral("Crowd/Noise"));
    EXPECT_FALSE(view->applyButton()->isEnabled());
    ASSERT_TRUE(shown(child<QLabel>(loud, "labelNotice")));
    EXPECT_EQ(child<QLabel>(loud, "labelNotice")->text(), QStringLiteral("Names cannot contain slashes, colons, or control characters."));
    // Return does not apply either.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(dismissed, 0);
    // Return was refused, so no clip got a tag.
    for (const Clip &clip : store.clips())
        EXPECT_TRUE(clip.tags.isEmpty());

    // Mended: the notice goes and Apply comes back.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Crowd Noise"));
    EXPECT_FALSE(shown(child<QLabel>(loud, "labelNotice")));
    EXPECT_TRUE(view->applyButton()->isEnabled());

    // ".." in the quiet rule, then the quiet rule switched off: its label no
    // longer counts.
    quiet->labelField()->selectAll();
    QTest::keyClicks(quiet->labelField(), QStringLiteral(".."));
    EXPECT_TRUE(shown(child<QLabel>(quiet, "labelNotice")));
    EXPECT_FALSE(view->applyButton()->isEnabled());
    // click() toggles the switch without a mouse event. Once the rule is off its bad label no
    // longer blocks Apply.
    quiet->enabledSwitch()->click();
    EXPECT_FALSE(view->quietRule().enabled);
    EXPECT_TRUE(view->applyButton()->isEnabled());
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    // Only the loud rule was on, so silence stays untagged.
    EXPECT_EQ(clipNamed(QStringLiteral("tone_half_mono16k.mov")).tags, QStringList{QStringLiteral("Crowd Noise")});
    EXPECT_TRUE(clipNamed(QStringLiteral("silence_mono16k.mov")).tags.isEmpty());
}
