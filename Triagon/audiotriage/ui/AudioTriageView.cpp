/*
 * Shows a modal sheet that measures clip loudness and tags the extremes, walking through ready,
 * analyzing and results pages that setPhase switches between. The constructor builds a header and
 * three stacked pages, then wires store, settings and rule-panel signals to the update methods.
 * Showing loads the rule settings once. Analyze starts a run whose progress signal feeds the
 * counters and whose finished signal stores the sorted results, proposes thresholds and moves to
 * results. Apply hands the plan to the store and dismisses; every exit goes through the onDismiss
 * callback, and reject and window-manager closes do nothing while analyzing.
 */
#include "audiotriage/ui/AudioTriageView.h"

#include "app/AppSettings.h"
#include "app/widgets/SymbolView.h"
#include "audiotriage/AudioTriageRun.h"
#include "audiotriage/ui/AudioRulePanel.h"
#include "audiotriage/ui/AudioTriageStyle.h"
#include "library/ClipStore.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Style = AudioTriageStyle;
AudioTriageView::AudioTriageView(ClipStore &store, AppSettings &settings, std::function<void()> onDismiss, QWidget *parent)
    : QDialog(parent), m_store(store), m_settings(settings), m_watch(LoudnessQueue::of(store)), m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("audioTriageView"));
    setWindowTitle(QStringLiteral("Audio Triage"));
    setAccessibleName(QStringLiteral("Audio Triage"));
    setWindowModality(Qt::WindowModal);
    setModal(true);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    buildHeader(frame);
    frame->addWidget(Style::hairline(this));
    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(0);
    // The pages must exist before the connections and setPhase below: buildResultsPage creates the
    // two rule panels connected next, and setPhase and updateColors use the page widgets without
    // null checks.
    m_readyPage = buildReadyPage();
    m_analyzingPage = buildAnalyzingPage();
    m_resultsPage = buildResultsPage();
    content->addWidget(m_readyPage);
    content->addWidget(m_analyzingPage);
    content->addWidget(m_resultsPage);
    frame->addLayout(content);

    // updateReady runs on every store change, whatever the phase, so the ready page's count is
    // current if the sheet returns to it.
    connect(&m_store, &ClipStore::clipsChanged, this, &AudioTriageView::updateReady);
    connect(&m_settings, &AppSettings::themeColorRawChanged, this, &AudioTriageView::updateColors);
    connect(m_loudPanel, &AudioRulePanel::ruleChanged, this, &AudioTriageView::updateResults);
    connect(m_quietPanel, &AudioRulePanel::ruleChanged, this, &AudioTriageView::updateResults);

    // m_phase already starts as ready, but this call sets page visibility, default buttons and
    // first texts.
    setPhase(Phase::ready);
    updateColors();
}

AudioTriageView::~AudioTriageView() = default;

QColor AudioTriageView::themeColor() const
{
    return m_settings.accentColor();
}

void AudioTriageView::buildHeader(QVBoxLayout *frame)
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->addWidget(Style::label(QStringLiteral("Audio Triage"), 18, this, QFont::Bold));
    header->addStretch(1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setIconSize(QSize(18, 18));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, &AudioTriageView::dismiss);
    header->addWidget(close);
    m_closeButton = close;
    frame->addLayout(header);
}

// ---- State and actions ---------------------------------------------------------

void AudioTriageView::loadSettingsOnce()
{
    // showEvent calls this on every show; the flag keeps later shows from overwriting labels and
    // percentages the user changed in the panels.
    if (m_didLoadSettings)
        return;
    m_didLoadSettings = true;
    m_loud.label = m_settings.audioLoudLabel();
    m_loud.percentage = AudioTriageRule::usablePercentage(m_settings.audioLoudPercentage());
    m_quiet.label = m_settings.audioQuietLabel();
    m_quiet.percentage = AudioTriageRule::usablePercentage(m_settings.audioQuietPercentage());
    // The panels are refreshed so their controls show the loaded values; updateResults then
    // recomputes counts and summary from them.
    m_loudPanel->refresh();
    m_quietPanel->refresh();
    updateResults();
}

void AudioTriageView::startAnalysis()
{
    // Only a ready sheet starts a run, so a repeated click or a call in another phase does
    // nothing.
    if (m_phase != Phase::ready)
        return;
    // The clip list is taken once; the total stays fixed for the run even if the store's clips
    // change meanwhile.
    const QList<Clip> clips = m_store.clips();
    m_totalToAnalyze = clips.size();
    m_currentClipIndex = 0;
    // Switching first shows the analyzing page at "0 / total" before any progress arrives.
    setPhase(Phase::analyzing);
    // m_run is a QPointer, so it reads null once the run object is destroyed; both connections use
    // this sheet as context and drop with it.
    m_run = AudioTriageRun::start(m_store, clips);
    connect(m_run, &AudioTriageRun::progress, this, [this](qsizetype index, const QString &filename) {
        // Each progress signal replaces index and name; index 3 of 10 clips shows "3 / 10" and a
        // bar three tenths full.
        m_currentClipIndex = index;
        m_currentClipName = filename;
        updateProgress();
    });
    connect(m_run, &AudioTriageRun::finished, this, &AudioTriageView::runFinished);
}

void AudioTriageView::runFinished(const QList<AudioTriageResult> &sortedResults)
{
    m_sortedResults = sortedResults;
    // A threshold is replaced only when a proposal exists; otherwise the rule keeps the threshold
    // it already had.
    if (const std::optional<double> loud = AudioTriageRule::proposedThreshold(AudioTriageRule::Side::loud, sortedResults))
        m_loud.threshold = *loud;
    if (const std::optional<double> quiet = AudioTriageRule::proposedThreshold(AudioTriageRule::Side::quiet, sortedResults))
        m_quiet.threshold = *quiet;
    m_loudPanel->refresh();
    m_quietPanel->refresh();
    // The phase changes last, so the updateResults inside setPhase sees the new results and
    // thresholds.
    setPhase(Phase::results);
}

void AudioTriageView::applyAudioTags()
{
    if (m_phase != Phase::results)
        return;
    // plan() is computed at this moment from the current rules and results, the same plan the
    // summary lines show.
    m_store.applyAudioTriageTags(plan().pairs);
    // An existing grouping is kept; only an ungrouped grid is switched to grouping by category.
    if (m_store.groupMode() == GroupMode::none)
        m_store.setGroupMode(GroupMode::category);
    // Also makes the organize preview be planned again with the new tags.
    m_store.setFolderOrganization(FolderOrganization::byTag);
    dismiss();
}

void AudioTriageView::dismiss()
{
    // With an empty callback nothing happens and the sheet stays open.
    if (m_onDismiss)
        m_onDismiss();
}

void AudioTriageView::reject()
{
    // While the analysis runs the sheet offers no way out.
    if (m_phase == Phase::analyzing)
        return;
    // Instead of QDialog::reject, so Escape never hides the dialog directly; the presenter decides
    // through onDismiss.
    dismiss();
}

void AudioTriageView::setPhase(Phase phase)
{
    m_phase = phase;
    // Exactly one page is visible; the other two stay in the layout but hidden.
    m_readyPage->setVisible(phase == Phase::ready);
    m_analyzingPage->setVisible(phase == Phase::analyzing);
    m_resultsPage->setVisible(phase == Phase::results);
    // Hiding the close button during analysis matches reject, which ignores Escape in that phase.
    m_closeButton->setVisible(phase != Phase::analyzing);
    // Enter triggers Analyze on the ready page and Apply on the results page; during analysis
    // neither is default.
    m_analyze->setDefault(phase == Phase::ready);
    m_apply->setDefault(phase == Phase::results);
    // All three pages are refreshed whatever the phase, so a page is already current when it
    // becomes visible.
    updateReady();
    updateProgress();
    updateResults();
    // Changing page visibility changes the needed height, so the sheet is refitted last.
    fitHeight();
}

// ---- Frame -----------------------------------------------------------------------

bool AudioTriageView::event(QEvent *event)
{
    // The base class handles the event first and its result is returned unchanged; the refit only
    // follows it.
    const bool handled = QDialog::event(event);
    // A layout request comes when a child's size hint changes, such as a summary line being
    // hidden, so the fixed height is recomputed.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    else if (event->type() == QEvent::ApplicationPaletteChange)
        updateColors(); // the appearance changed while the sheet is open
    return handled;
}

void AudioTriageView::fitHeight()
{
    // m_fitting stops a nested call while setFixedSize is resizing; without a layout there is
    // nothing to measure.
    if (m_fitting || !layout())
        return;
    m_fitting = true;
    // Activating first makes the size hints reflect current visibility before measuring.
    layout()->activate();
    // The width is always sheetWidth (520); the height comes from height-for-width when wrapped
    // labels make it depend on width, otherwise from the plain size hint.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(sheetWidth) : layout()->totalSizeHint().height();
    setFixedSize(sheetWidth, height);
    m_fitting = false;
}

void AudioTriageView::showEvent(QShowEvent *event)
{
    // Settings are loaded before the first fit so the panels have their final contents when
    // measured.
    loadSettingsOnce();
    fitHeight();
    QDialog::showEvent(event);
}

void AudioTriageView::closeEvent(QCloseEvent *event)
{
    // The window manager's close is a dismissal like Escape; the presenter
    // closes the sheet itself.
    if (event->spontaneous()) {
        // Ignoring the event keeps the window open; reject then dismisses, or does nothing during
        // analysis.
        event->ignore();
        reject();
        return;
    }
    // A close the program asks for itself goes through normally.
    QDialog::closeEvent(event);
}

void AudioTriageView::updateColors()
{
    // The sheet's own accent (slider fill, progress bar, focus) follows the theme.
    QPalette sheet = palette();
    // Setting Highlight on the sheet's palette passes the theme colour to child widgets that use
    // it, like the progress bar.
    sheet.setColor(QPalette::Highlight, themeColor());
    setPalette(sheet);
    Style::setTextColor(m_clipCount, themeColor());
    Style::refreshTextColors(this);
    const QColor secondary = Style::secondary();
    m_closeButton->setIcon(AudioTriageStyle::symbolIcon(QStringLiteral("xmark.circle.fill/audio"), secondary));
    // The button palette is copied after the sheet palette is set, so it carries the new highlight
    // too.
    QPalette prominent = palette();
    prominent.setColor(QPalette::Button, themeColor());
    prominent.setColor(QPalette::ButtonText, Qt::white);
    // Disabled colours are taken from the normal palette, so a disabled Analyze or Apply looks
    // like any other disabled button instead of keeping the theme fill.
    prominent.setColor(QPalette::Disabled, QPalette::Button, palette().color(QPalette::Disabled, QPalette::Button));
    prominent.setColor(QPalette::Disabled, QPalette::ButtonText, palette().color(QPalette::Disabled, QPalette::ButtonText));
    m_analyze->setPalette(prominent);
    m_analyze->setIcon(AudioTriageStyle::symbolIcon(QStringLiteral("waveform/audio"), Qt::white));
    m_apply->setPalette(prominent);
    m_apply->setIcon(AudioTriageStyle::symbolIcon(QStringLiteral("tag.fill/audio"), Qt::white));
    m_loudPanel->refreshColors();
    m_quietPanel->refreshColors();
    // The loud summary line's text colour comes from the theme, so the results texts are redone as
    // well.
    updateResults();
    update();
    // Symbols read their colour from a function when painting, so repainting each one picks up the
    // new theme.
    for (SymbolView *symbol : findChildren<SymbolView *>())
        symbol->update();
}
