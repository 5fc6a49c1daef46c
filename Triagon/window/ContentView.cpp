/*
 * Builds the main window's root view: a toolbar row and divider above a row holding the
 * fixed-width sidebar, its divider and the grid area, with the tour overlay and the new-version
 * presenter over them. Store signals drive updateLayout and onClipsChanged. Theme and palette
 * changes drive updateTint and then updateSurface, and WindowSheets' changes are passed on as
 * windowStateChanged. Drops of local files anywhere on the view go through importDroppedURLs to
 * the StoreIntake, which holds the current import panel until the destructor clears it. After
 * sheets, alerts, the tour or the import panel, returnKeyboardFocus hands the keys to the tour or
 * to the grid.
 */
#include "window/ContentView.h"

#include "AppUpdates/WhatsNewPresenter.h"
#include "app/AppSettings.h"
#include "app/Loggers.h"
#include "app/ThemeColor.h"
#include "app/widgets/WidgetStyle.h"
#include "grid/ClipGridView.h"
#include "library/ClipStore.h"
#include "library/model/VideoExtensions.h"
#include "settings/TourManager.h"
#include "settings/ui/OnboardingOverlay.h"
#include "window/EmptyStateView.h"
#include "window/GridAreaView.h"
#include "window/LogoView.h"
#include "window/MainToolbar.h"
#include "window/OpenPanel.h"
#include "window/SidebarView.h"
#include "window/StoreIntake.h"
#include "window/WindowSheets.h"
#include "markers/MarkerDetector.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMimeData>
#include <QTimer>
#include <QCursor>
#include <QVBoxLayout>

namespace {

// True as soon as one URL is a local file, so a drag mixing web links with one file is still
// taken. Null mime data or no URLs gives false.
bool carriesFileUrls(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

} // namespace

// A function-local static built on first call, so every caller shares the same list by reference.
const QList<ContentView::ShortcutSection> &ContentView::keyboardShortcutSections()
{
    static const QList<ShortcutSection> sections{
        {QStringLiteral("Grid"),
         {{QStringLiteral("1\u20135"), QStringLiteral("Rate selected clip(s)")},
          {QStringLiteral("T"), QStringLiteral("Open tag picker")},
          {QStringLiteral("Return"), QStringLiteral("Expand selected clip")},
          {QStringLiteral("Delete"), QStringLiteral("Remove selected clip(s)")},
          {QStringLiteral("Arrow keys"), QStringLiteral("Navigate grid")},
          {QStringLiteral("Shift+Click"), QStringLiteral("Range select")},
          {QStringLiteral("Ctrl+Click"), QStringLiteral("Toggle select")},
          {QStringLiteral("Ctrl+A"), QStringLiteral("Select all")},
          {QStringLiteral("Escape"), QStringLiteral("Deselect all")}}},
        {QStringLiteral("Player"),
         {{QStringLiteral("Space"), QStringLiteral("Play / Pause")},
          {QStringLiteral("J"), QStringLiteral("Reverse shuttle (press again to go faster)")},
          {QStringLiteral("K"), QStringLiteral("Stop / Pause")},
          {QStringLiteral("L"), QStringLiteral("Forward shuttle (press again to go faster)")},
          {QStringLiteral(", (comma)"), QStringLiteral("Step one frame back")},
          {QStringLiteral(". (period)"), QStringLiteral("Step one frame forward")},
          {QStringLiteral("["), QStringLiteral("Jump back 5 seconds")},
          {QStringLiteral("]"), QStringLiteral("Jump forward 5 seconds")},
          {QStringLiteral("\u2190 \u2192"), QStringLiteral("Previous / Next clip")},
          {QStringLiteral("1\u20135"), QStringLiteral("Rate current clip")},
          {QStringLiteral("T"), QStringLiteral("Open tag picker")},
          {QStringLiteral("Escape"), QStringLiteral("Close player")}}},
        {QStringLiteral("App"),
         {{QStringLiteral("Ctrl+Z"), QStringLiteral("Undo")},
          {QStringLiteral("Ctrl+Shift+Z"), QStringLiteral("Redo")},
          {QStringLiteral("Ctrl+?"), QStringLiteral("Take a Tour")}}},
    };
    return sections;
}

QString ContentView::saveFailureMessage(const QString &error)
{
    return QStringLiteral("Your ratings and tags could not be written to disk, so recent triage work may be lost if you quit. ") + error;
}

// An empty keptAs yields the short message with no reason. Otherwise the wording depends on
// whether the file is still at the session path or was kept elsewhere, and the reason closes the
// text in brackets. For example, a file kept elsewhere with reason "bad header" ends in "…was kept
// as “…”. (bad header)".
QString ContentView::restoreFailureMessage(const UnreadableSession &error)
{
    if (error.keptAs.isEmpty())
        return QStringLiteral("The saved session file was empty, so Triagon started with an empty session.");
    const QString kept = error.keptAs == ClipStore::sessionFilePath()
                             ? QStringLiteral("The unreadable file is still at \u201C") + error.keptAs + QStringLiteral("\u201D.")
                             : QStringLiteral("The unreadable file was kept as \u201C") + error.keptAs + QStringLiteral("\u201D.");
    return QStringLiteral("The saved session could not be read, so Triagon started with an empty session. ") + kept + QStringLiteral(" (")
           + error.reason + QLatin1Char(')');
}

// Members initialise in declaration order, so m_ownPanel exists before m_panel is taken from it.
// The intake gets that panel only near the end, after the sheets and grid exist.
ContentView::ContentView(ClipStore &store, AppSettings &settings, TourManager &tourManager, QWidget *parent)
    : QWidget(parent), m_store(store), m_settings(settings), m_tourManager(tourManager), m_intake(new StoreIntake(store, this)),
      m_ownPanel(std::make_unique<OpenPanel>(this)), m_panel(m_ownPanel.get())
{
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(800, 600);
    setAcceptDrops(true);
    setAutoFillBackground(true);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_sheets = new WindowSheets(*this);
    connect(m_sheets, &WindowSheets::changed, this, &ContentView::windowStateChanged);
    // Every sheet change retries a tour that startPendingTour held back. The flag is cleared only
    // once no sheet is left.
    connect(m_sheets, &WindowSheets::changed, this, [this] {
        if (m_tourWaitsForSheets)
            startPendingTour();
    });
    m_toolbar = new MainToolbar(*this, this);
    root->addWidget(m_toolbar);
    m_toolbarDivider = WidgetStyle::hairline(this);
    root->addWidget(m_toolbarDivider);

    auto *contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(0);
    m_sidebar = new QWidget(this);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setFixedWidth(sidebarWidth);
    m_sidebar->setAutoFillBackground(true);
    auto *sidebarColumn = new QVBoxLayout(m_sidebar);
    sidebarColumn->setContentsMargins(0, 0, 0, 0);
    sidebarColumn->setSpacing(0);
    m_sidebarView = new SidebarView(*this, m_sidebar);
    sidebarColumn->addWidget(m_sidebarView);
    contentRow->addWidget(m_sidebar);
    m_sidebarDivider = WidgetStyle::hairline(this, Qt::Vertical);
    contentRow->addWidget(m_sidebarDivider);

    // The accent is read through a lambda, so the grid area sees the current accent each time
    // rather than the one at construction.
    m_gridArea = new GridAreaView(
        m_store, m_settings, [this] { return m_settings.accentColor(); }, surfaceBg(), this);
    connect(m_gridArea, &GridAreaView::chooseFootage, this, &ContentView::chooseFootage);
    connect(m_gridArea, &GridAreaView::locateFiles, this, [this] { setShowMissingMedia(true); });
    m_gridArea->setNumberingResetHandler([this](const MarkerDetector::NumberingReset &reset) { reviewNumberingReset(reset); });
    // The default action, which a later setRemoveMarkerClipsAction call replaces.
    setRemoveMarkerClipsAction([this] { m_store.removeMarkerClips(); });
    contentRow->addWidget(m_gridArea, 1);
    root->addLayout(contentRow, 1);

    connect(&m_store, &ClipStore::clipsChanged, this, &ContentView::onClipsChanged);
    connect(&m_store, &ClipStore::loadingChanged, this, &ContentView::updateLayout);
    connect(&m_settings, &AppSettings::themeColorRawChanged, this, &ContentView::updateTint);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ContentView::onApplicationStateChanged);

    // The guided tour lies over the whole window while a tour is active; the
    // notes of a new version are offered each time the window comes on screen.
    m_tour = new OnboardingOverlay(m_tourManager, brandAccentColor(), this);
    // However the tour ends (a click, a key, a screen reader's action on
    // "Skip"), the keys go back to the clips; connected after the overlay,
    // which lets go of the focus first.
    connect(&m_tourManager, &TourManager::activeTourChanged, this, [this] {
        if (!m_tourManager.activeTour())
            returnKeyboardFocus();
    });
    auto *whatsNew = new WhatsNewPresenter(this, m_settings, brandAccentColor(),
                                           [] { return new LogoView(40, [] { return brandAccentColor(); }); });
    connect(whatsNew, &WhatsNewPresenter::sheetClosed, this, &ContentView::returnKeyboardFocus);

    m_intake->setImportPanel(m_panel);
    m_intake->setNotOpenedReport([this](const QList<NotOpenedItem> &items) { m_sheets->reportNotOpened(items); });
    // Seeded with the count at construction. onClipsChanged then acts only when a later change
    // gives a different size.
    m_lastClipCount = m_store.clips().size();
    // With no parent yet there is no other window to watch. event() calls this again on
    // ParentChange.
    watchTopLevelWindow();
    updateTint();
    updateLayout();
}

ContentView::~ContentView()
{
    // The store outlives the window: it must not keep the window's panel.
    m_intake->setImportPanel(nullptr);
}

void ContentView::setImportPanel(ImportPanel *panel)
{
    // A null panel falls back to the view's own OpenPanel, so m_panel never ends up null.
    m_panel = panel ? panel : m_ownPanel.get();
    m_intake->setImportPanel(m_panel);
}

QWidget *ContentView::toolbarRow() const
{
    return m_toolbar;
}

void ContentView::chooseFootage()
{
    m_intake->showImportPanel(*m_panel);
    // Not left on "Add Clips": the next key goes to the clips.
    returnKeyboardFocus();
}

// ---- Layout and look ----------------------------------------------------------

void ContentView::updateLayout()
{
    // The toolbar shows while clips exist or a load runs. The sidebar needs both its switch and
    // clips, so with the switch on and an empty session it stays hidden.
    const bool hasClips = !m_store.clips().isEmpty();
    const bool showToolbar = hasClips || m_store.isLoading();
    m_toolbar->setVisible(showToolbar);
    m_toolbarDivider->setVisible(showToolbar);
    const bool showSidebar = m_sidebarVisible && hasClips;
    m_sidebar->setVisible(showSidebar);
    m_sidebarDivider->setVisible(showSidebar);
}

void ContentView::updateTint()
{
    // Starts from the application palette each time, not the view's own, so a new accent replaces
    // the old one. updateSurface then builds on the palette set here.
    QPalette pal = QApplication::palette();
    const QColor accent = m_settings.accentColor();
    pal.setColor(QPalette::Highlight, accent);
    pal.setColor(QPalette::Link, accent);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(pal);
    updateSurface();
}

void ContentView::updateSurface()
{
    QPalette pal = palette();
    // Dark means the application's window colour has lightness below 0.5. At 0.2 the fixed
    // surfaceBg is used; at 0.9 the palette's own window colour is kept.
    const bool darkPalette = QApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    const QColor surface = darkPalette ? surfaceBg() : QApplication::palette().color(QPalette::Window);
    pal.setColor(QPalette::Window, surface);
    setPalette(pal);
    // The empty state stands in the same window: with a light palette it is
    // light too, so the window does not flip at the first import.
    m_gridArea->emptyState()->setSurface(surface, darkPalette ? QColor(Qt::white) : QApplication::palette().color(QPalette::WindowText));

    // The sidebar copies the view's palette but fills its Window role with the base colour at half
    // opacity.
    QPalette side = pal;
    QColor control = QApplication::palette().color(QPalette::Base);
    control.setAlphaF(0.5);
    side.setColor(QPalette::Window, control);
    m_sidebar->setPalette(side);
}

bool ContentView::event(QEvent *event)
{
    // Reparenting changes window(), so the watched top-level window is chosen again.
    if (event->type() == QEvent::ApplicationPaletteChange)
        updateTint();
    else if (event->type() == QEvent::ParentChange)
        watchTopLevelWindow();
    return QWidget::event(event);
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts only to the watched window and returns the base result, so the event still reaches
    // that window.
    if (watched == m_watchedWindow && event->type() == QEvent::ApplicationPaletteChange)
        updateTint();
    return QWidget::eventFilter(watched, event);
}

void ContentView::watchTopLevelWindow()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    // When the view is itself the top-level, nothing is watched; its own event() handles the
    // palette change.
    m_watchedWindow = window() != this ? window() : nullptr;
    if (m_watchedWindow)
        m_watchedWindow->installEventFilter(this);
}

void ContentView::setAudioEnabled(bool enabled)
{
    // Unchanged values return early, so windowStateChanged fires only on real changes;
    // setSidebarVisible follows the same rule.
    if (m_audioEnabled == enabled)
        return;
    m_audioEnabled = enabled;
    m_gridArea->setAudioEnabled(enabled);
    Q_EMIT windowStateChanged();
}

void ContentView::setSidebarVisible(bool visible)
{
    if (m_sidebarVisible == visible)
        return;
    m_sidebarVisible = visible;
    updateLayout();
    Q_EMIT windowStateChanged();
}

// ---- Store observation ----------------------------------------------------------

void ContentView::onClipsChanged()
{
    updateLayout();
    // updateLayout runs on every change, but the rest needs a new count. A change that keeps the
    // same number of clips goes no further.
    const qsizetype count = m_store.clips().size();
    if (count == m_lastClipCount)
        return;
    m_lastClipCount = count;
    // The first clips of this window (restored or imported) start the first
    // tour the user has not finished, once per window.
    if (count > 0 && !m_didCheckTour) {
        m_didCheckTour = true;
        // The QPointer drops the call if the TourManager is destroyed within the 500 ms. Using
        // this as the timer's context drops it if the view goes first.
        QPointer<TourManager> tours(&m_tourManager);
        QTimer::singleShot(500, this, [this, tours] {
            if (tours)
                startPendingTour();
        });
    }
}

void ContentView::startPendingTour()
{
    // One thing at a time over the window: an alert up when the tour is due
    // (the items a first launch could not open, a session that could not be
    // restored) answers what the user just did and is read first; the tour
    // follows once the last sheet has gone.
    m_tourWaitsForSheets = m_sheets->anyShown();
    // While any sheet is shown, the flag stays true and the WindowSheets::changed connection calls
    // this again.
    if (!m_tourWaitsForSheets)
        m_tourManager.startFirstPendingTour();
}

// Only activation with clips present rechecks availability. Deactivation, or activation with an
// empty session, does nothing.
void ContentView::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Files may have come back or gone while the user was elsewhere.
    if (state == Qt::ApplicationActive && !m_store.clips().isEmpty())
        m_intake->refreshAvailability();
}

void ContentView::returnKeyboardFocus()
{
    // The tour lies over everything and answers the keys while it is shown
    // (it may have started while an alert was up, when the alert goes).
    if (m_tour->isPresented()) {
        // Returns so the grid cannot take the keys from the shown tour.
        m_tour->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A null grid leaves the focus where it is.
    if (ClipGridView *grid = m_gridArea->grid())
        grid->takeKeyboardFocus();
}

void ContentView::discardAndStartFresh()
{
    // The new session is started by the intake, seeded with the settings' decoded default tags.
    m_intake->startNewSession(m_settings.decodedDefaultTags());
}

void ContentView::setRemoveMarkerClipsAction(std::function<void()> action)
{
    m_removeMarkerClips = std::move(action);
}

void ContentView::removeMarkerClips()
{
    // Does nothing if the action was set to an empty function.
    if (m_removeMarkerClips)
        m_removeMarkerClips();
}

// ---- Drop intake ------------------------------------------------------------------

void ContentView::setDragTargeted(bool targeted)
{
    // Passed on to the empty state only when the value changes.
    if (m_isDragTargeted == targeted)
        return;
    m_isDragTargeted = targeted;
    m_gridArea->emptyState()->setDragTargeted(targeted);
}

void ContentView::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags with no local file are refused, so the view neither highlights nor receives a drop for
    // them.
    if (!carriesFileUrls(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDragTargeted(true);
}

void ContentView::dragMoveEvent(QDragMoveEvent *event)
{
    // Applies the same test as on entry to each move.
    if (carriesFileUrls(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ContentView::dragLeaveEvent(QDragLeaveEvent *event)
{
    // The highlight goes off first, then stale hovers are cleared, then the base handler runs.
    setDragTargeted(false);
    endHoverLeftByDrag();
    QWidget::dragLeaveEvent(event);
}

void ContentView::dropEvent(QDropEvent *event)
{
    setDragTargeted(false);
    endHoverLeftByDrag();
    const QMimeData *mime = event->mimeData();
    // Every URL is passed on; importDroppedURLs keeps only the usable local ones.
    if (mime && mime->hasUrls())
        importDroppedURLs(mime->urls());
    // Accepted whatever the items turn out to be.
    event->acceptProposedAction();
}

void ContentView::endHoverLeftByDrag()
{
    // The pointer's global position is taken once and compared with each child; children still
    // under it keep their hover.
    const QPoint pointer = QCursor::pos();
    for (QWidget *widget : findChildren<QWidget *>()) {
        // Skips children not flagged as under the mouse, and those whose own rect still holds the
        // mapped pointer. For example, a flagged button spanning (10,10)–(90,40) with the pointer
        // mapped to (200,300) is released.
        if (!widget->testAttribute(Qt::WA_UnderMouse) || widget->rect().contains(widget->mapFromGlobal(pointer)))
            continue;
        // As Qt ends a hover when the pointer leaves: the flag, then the event.
        widget->setAttribute(Qt::WA_UnderMouse, false);
        // A stack event sent synchronously, so the widget's leave handling runs before update()
        // schedules its repaint.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        widget->update();
    }
}

void ContentView::importDroppedURLs(const QList<QUrl> &urls)
{
    QList<QUrl> local;
    for (const QUrl &url : urls) {
        // Keeps only valid local URLs with a non-empty path; others are dropped silently. The
        // intake is not called when none remain.
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            local.append(url);
    }
    if (!local.isEmpty())
        m_intake->importDroppedItems(local);
}
