/*
 * Runs the Organize Clips sheet. Setters store the user's choices and call refresh(), which also
 * answers the store's signals and picks one of three pages from the state: form, progress, or a
 * result page built on first use. While the form shows, each refresh turns what it displays into a
 * disk question. When no answer matches that question, the disks are asked off the window's thread
 * one question at a time, and a timer marks a slow disk. startOrganize() hands the run to the
 * store, and its callback clears the running flag, keeps the result and refreshes.
 */
#include "organize/ui/ExportView.h"

#include "app/SymbolCatalog.h"
#include "app/AppSettings.h"
#include "app/ThemeColor.h"
#include "app/widgets/Reveal.h"
#include "library/ClipStore.h"
#include "library/DiskQuestion.h"
#include "organize/FolderPlan.h"
#include "organize/OrganizeRunner.h"
#include "organize/VerifiedMove.h"
#include "organize/ui/ExportViewStyle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace ExportViewStyle;

namespace {

constexpr int kSheetWidth = 760;
constexpr int kSheetMaxHeight = 640;

QString plural(int count, const QString &one, const QString &many)
{
    // Singular only for exactly one, so 0 and 2 both take the plural form.
    return count == 1 ? one : many;
}

} // namespace

ExportView::ExportView(ClipStore &store, AppSettings &settings, std::function<void()> onDismiss, QWidget *parent)
    : QDialog(parent), m_store(store), m_settings(settings), m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("organizeClipsSheet"));
    setWindowTitle(QStringLiteral("Organize Clips"));
    setAccessibleName(QStringLiteral("Organize Clips"));
    setModal(true);
    setFixedWidth(kSheetWidth);
    setMaximumHeight(kSheetMaxHeight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(hairline(this));
    // Page order matters: the form is index 0 and progress index 1, which refresh() selects by
    // number. The result page is appended later.
    m_bodies = new QStackedWidget(this);
    m_bodies->addWidget(buildForm());

    auto *progressPage = new QWidget(m_bodies);
    auto *progressColumn = new QVBoxLayout(progressPage);
    progressColumn->setContentsMargins(20, 20, 20, 20);
    progressColumn->setSpacing(20);
    progressColumn->addWidget(buildProgressView());
    m_bodies->addWidget(progressPage);
    column->addWidget(m_bodies, 1);

    m_diskTimer = new QTimer(this);
    // The timer is single-shot: it fires once per wait, after waitingForDiskMs, to mark the disk
    // as slow and refresh so the waiting notice shows.
    m_diskTimer->setSingleShot(true);
    m_diskTimer->setInterval(waitingForDiskMs);
    connect(m_diskTimer, &QTimer::timeout, this, [this] {
        m_diskSlow = true;
        refreshWhileShown();
    });

    // Everything the sheet shows follows the store.
    connect(&m_store, &ClipStore::clipsChanged, this, &ExportView::refresh);
    connect(&m_store, &ClipStore::selectionChanged, this, &ExportView::refresh);
    connect(&m_store, &ClipStore::viewOptionsChanged, this, &ExportView::refresh);
    connect(&m_store, &ClipStore::folderOrganizationChanged, this, &ExportView::refresh);
    connect(&m_store, &ClipStore::exportProgressChanged, this, &ExportView::refreshProgress);
    connect(&m_settings, &AppSettings::themeColorRawChanged, this, &ExportView::refresh);
    // The header and pages must exist before this call, since refresh() uses the close button and
    // the page stack.
    refresh();
}

ExportView::~ExportView() = default;

// ---- Presentation ------------------------------------------------------------

void ExportView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The default destination is applied on the first show only; later shows leave a cleared or
    // chosen destination as it is.
    if (!m_appeared) {
        m_appeared = true;
        applyDefaultDestination();
    }
}

void ExportView::changeEvent(QEvent *event)
{
    // Palette changes that come before the first show are skipped; the constructor's refresh
    // already drew the sheet.
    QDialog::changeEvent(event);
    // The organize button's colours come from the palette: a sheet on
    // screen follows a switch of the appearance.
    if (event->type() == QEvent::PaletteChange && m_appeared)
        refresh();
}

void ExportView::dismiss()
{
    // With a dismiss callback the owner decides how the sheet goes away; without one the sheet is
    // only hidden.
    if (m_onDismiss)
        m_onDismiss();
    else
        hide();
}

void ExportView::reject()
{
    // Escape cancels the form; a run and its result are closed by their own controls.
    if (body() == Body::form)
        dismiss();
}

void ExportView::closeEvent(QCloseEvent *event)
{
    // The window's close button: any state but a running organize.
    event->ignore();
    // The event is always ignored, so the window never closes by itself; dismiss() decides
    // instead.
    if (!m_isExporting)
        dismiss();
}

// ---- State ---------------------------------------------------------------------

void ExportView::setExportURL(const std::optional<QUrl> &url)
{
    // Each setter stores its value and refreshes, so the form, the preview and the disk question
    // follow every edit.
    m_exportURL = url;
    refresh();
}

void ExportView::setScope(ExportScope scope)
{
    m_scope = scope;
    refresh();
}

void ExportView::setCreateFolder(bool create)
{
    m_createFolder = create;
    refresh();
}

void ExportView::setFolderName(const QString &name)
{
    m_folderName = name;
    refresh();
}

void ExportView::setGenerateManifest(bool generate)
{
    m_generateManifest = generate;
    refresh();
}

// ---- Derived values ----------------------------------------------------------------

ExportOptions ExportView::exportOptions() const
{
    // A folder name is passed only when a new folder is to be made; otherwise nullopt is passed.
    return ExportOptions{m_createFolder ? std::optional<QString>(m_folderName) : std::nullopt, m_generateManifest};
}

std::optional<QUrl> ExportView::destinationFolderURL() const
{
    if (!m_exportURL)
        return std::nullopt;
    const ExportOptions options = exportOptions();
    // validateFolderName yields something truthy for a name it rejects, and then no folder is
    // returned. canOrganize and startOrganize use the same test.
    if (FolderPlan::validateFolderName(options.folderName))
        return std::nullopt;
    const QUrl folder = destinationFacts().exportFolder;
    // An empty folder in the facts counts as no folder.
    return folder.isEmpty() ? std::nullopt : std::optional<QUrl>(folder);
}

DestinationFacts ExportView::destinationFacts() const
{
    // Until the disks answer the current question, only the facts known from the question alone
    // are returned.
    return isWaitingForDisk() ? DestinationFacts::unasked(m_question) : m_answered;
}

bool ExportView::isWaitingForDisk() const
{
    // With no destination there is nothing to ask, so the sheet is never waiting. Otherwise it
    // waits until the stored answer is for exactly the current question.
    return m_exportURL && m_answeredQuestion != m_question;
}

int ExportView::outsideScopeCount() const
{
    // All session clips minus those in scope: 40 clips with 25 in scope gives 15.
    return static_cast<int>(m_store.clips().size() - m_store.clipsInScope(m_scope).size());
}

bool ExportView::isDifferentVolume() const
{
    // Only an answer counts here: while the sheet waits this is false, and canOrganize refuses on
    // the wait itself.
    return m_exportURL && !isWaitingForDisk() && m_answered.differentVolume;
}

bool ExportView::canOrganize() const
{
    // Every condition must hold: a destination, a non-empty scope, no run under way, an answer
    // from the disks, the same volume, and an accepted folder name.
    return m_exportURL && !m_store.clipsInScope(m_scope).isEmpty() && !m_isExporting && !isWaitingForDisk() && !isDifferentVolume()
           && !FolderPlan::validateFolderName(exportOptions().folderName);
}

ExportView::Body ExportView::body() const
{
    // A stored result outranks the running flag, so once a result arrives the result page stays.
    if (m_exportResult)
        return Body::result;
    return m_isExporting ? Body::progress : Body::form;
}

QColor ExportView::accentColor() const
{
    return themeColorValue(m_settings.themeColorRaw());
}

// ---- Actions ---------------------------------------------------------------------

void ExportView::startOrganize()
{
    // These guards repeat part of canOrganize, so a second run is never started and no run starts
    // on an unanswered question.
    if (!m_exportURL || m_isExporting || isWaitingForDisk())
        return;
    const ExportOptions options = exportOptions();
    if (FolderPlan::validateFolderName(options.folderName))
        return;
    // Destination and scope are copied before refresh() switches pages, so the run gets the values
    // that were set when it was started.
    const QUrl destination = *m_exportURL;
    const ExportScope scope = m_scope;
    // Setting the flag before refresh() makes it show the progress page and disable the close
    // button.
    m_isExporting = true;
    refresh();
    runOrganize(destination, scope, options);
}

void ExportView::runOrganize(const QUrl &destination, ExportScope scope, const ExportOptions &options)
{
    // Through the QPointer, the completion callback can tell that the sheet was deleted before the
    // run finished, and then does nothing.
    QPointer<ExportView> self(this);
    m_store.organizeClips(scope, destination, options.folderName, options.generateManifest, [self](const ExportResult &result) {
        if (!self)
            return;
        self->m_isExporting = false;
        self->m_exportResult = result;
        self->refresh();
    });
}

void ExportView::followQuestion()
{
    // The question holds everything the disks' answer depends on: the destination (an empty URL
    // when none), the folder name, the manifest choice and the folders of the clips in scope.
    DestinationFacts::Question question{m_exportURL.value_or(QUrl()), exportOptions().folderName, m_generateManifest,
                                        VerifiedMove::clipFolders(m_store.clipsInScope(m_scope))};
    // An unchanged question keeps its answer and any question already out.
    if (question == m_question)
        return;
    // Answers are about the disks as they were: one given before the
    // question changed is asked again when the question comes back.
    m_question = std::move(question);
    m_answeredQuestion.reset();
}

void ExportView::refreshWhileShown()
{
    // A sheet that was closed waits only to be deleted, and may outlive its
    // store: what the disks say reaches it no more.
    if (isVisible())
        refresh();
}

void ExportView::askTheDisks()
{
    if (!isWaitingForDisk()) {
        // Not waiting: stop the slow-disk timer and clear the notice.
        m_diskTimer->stop();
        m_diskSlow = false;
        return;
    }
    // The timer starts once per wait and each refresh leaves it running, so the notice appears
    // waitingForDiskMs after the wait began.
    if (!m_diskSlow && !m_diskTimer->isActive())
        m_diskTimer->start();
    // One question out at a time, however many edits a stalled disk
    // outlasts: the latest goes once it answers.
    if (m_asking)
        return;
    m_asking = true;
    // The run's file layer (and so its idea of a volume), held by the
    // question, which the sheet lets go if it goes first.
    const std::shared_ptr<FileOperations> files = m_store.organizeRunner().fileOperations();
    // The question is copied so the answer is filed under what was actually asked. Once it lands,
    // refreshWhileShown() runs followQuestion() and askTheDisks() again, which sends the newest
    // question if it differs.
    const DestinationFacts::Question question = m_question;
    DiskQuestion::ask<DestinationFacts>(
        this, [files, question] { return DestinationFacts::ask(*files, question); },
        [this, question](const DestinationFacts &facts) {
            m_asking = false;
            m_answeredQuestion = question;
            m_answered = facts;
            refreshWhileShown();
        });
}

void ExportView::chooseDestination()
{
    if (!m_chooser)
        return;
    const std::optional<QUrl> chosen = m_chooser(this, m_exportURL);
    if (!chosen)
        return; // cancelled: the destination stays
    // An empty URL from the chooser clears the destination; a non-empty one replaces it.
    setExportURL(chosen->isEmpty() ? std::nullopt : chosen);
}

void ExportView::applyDefaultDestination()
{
    // Only fills an unset destination, and only when the store has a source folder.
    if (!m_exportURL && m_store.sourceFolderURL())
        setExportURL(m_store.sourceFolderURL());
}

void ExportView::revealInFinder(const QUrl &folder)
{
    openFolderInFileManager(folder, this);
}

// ---- Texts ---------------------------------------------------------------------------

QString ExportView::scopeHelpText(ExportScope scope)
{
    // Each scope has its own help sentence; the empty string after the switch covers a value
    // outside the listed cases.
    switch (scope) {
    case ExportScope::shortlisted:
        return QStringLiteral("All shortlisted clips, including those hidden by filters.");
    case ExportScope::filtered:
        return QStringLiteral("Every clip in the current view, including clips outside the shortlist.");
    case ExportScope::selected:
        return QStringLiteral("Your selected clips, including those hidden by filters.");
    case ExportScope::all:
        return QStringLiteral("Every clip in the session, including unrated and untagged clips.");
    }
    return QString();
}

QString ExportView::moveButtonText(int count)
{
    return QStringLiteral("Move ") + QString::number(count) + QLatin1Char(' ')
           + plural(count, QStringLiteral("Clip"), QStringLiteral("Clips"));
}

QString ExportView::multiTagNoteText(int count)
{
    // The plural suffix carries both the noun and the verb: 1 gives "1 clip has multiple tags",
    // and 3 gives "3 clips have multiple tags".
    return QString::number(count) + QStringLiteral(" clip") + plural(count, QStringLiteral(" has"), QStringLiteral("s have"))
           + QStringLiteral(" multiple tags \u2014 placed in first tag's folder.");
}

QString ExportView::willBeMovedMarkup(int count, FolderOrganization organization)
{
    // The result is rich text: the bold tag shows as bold only in a label that reads markup.
    return QString::number(count) + QLatin1Char(' ') + plural(count, QStringLiteral("clip"), QStringLiteral("clips"))
           + QStringLiteral(" will be <b>moved</b> into ") + textsOf(organization).folderNoun + QStringLiteral(" folders");
}

QString ExportView::leftInPlaceText(int count)
{
    return QString::number(count) + QStringLiteral(" other ") + plural(count, QStringLiteral("clip"), QStringLiteral("clips"))
           + QStringLiteral(" left in place");
}

QString ExportView::movedText(int count)
{
    return QString::number(count) + QLatin1Char(' ') + plural(count, QStringLiteral("clip"), QStringLiteral("clips"))
           + QStringLiteral(" moved");
}

QString ExportView::errorCountText(int count)
{
    return QString::number(count) + QLatin1Char(' ') + plural(count, QStringLiteral("error"), QStringLiteral("errors"));
}

int ExportView::percent(double progress)
{
    // NaN and infinities show as 0.
    if (!std::isfinite(progress))
        return 0;
    // The small nudge keeps 0.29 at 29 (0.29 * 100 is 28.999…).
    const double value = std::floor(progress * 100 + 1e-9);
    // Clamped to 0..100: 1.5 gives 100, -0.2 gives 0, and 0.999 gives floor(99.9) = 99.
    return static_cast<int>(qBound(0.0, value, 100.0));
}

// ---- Frame -----------------------------------------------------------------------------

QWidget *ExportView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 20);
    QLabel *title = label(QStringLiteral("Organize Clips"), 18, header, QFont::Bold);
    row->addWidget(title);
    row->addStretch(1);
    m_closeButton = new QToolButton(header);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setAutoRaise(true);
    QIcon close;
    // Pixmaps at device pixel ratios 1 and 2 for the normal and disabled modes. The disabled one
    // shows while a run disables the button.
    for (const qreal dpr : {1.0, 2.0}) {
        close.addPixmap(SymbolCatalog::pixmap(QStringLiteral("xmark.circle.fill/organize"), 18, secondary(this), dpr), QIcon::Normal);
        close.addPixmap(SymbolCatalog::pixmap(QStringLiteral("xmark.circle.fill/organize"), 18, secondary(this, 0.4), dpr),
                        QIcon::Disabled);
    }
    m_closeButton->setIcon(close);
    m_closeButton->setIconSize(QSize(18, 18));
    m_closeButton->setAccessibleName(QStringLiteral("Close"));
    m_closeButton->setToolTip(QStringLiteral("Close"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        // The flag is checked here as well, even though refresh() already disables the button
        // during a run.
        if (!m_isExporting)
            dismiss();
    });
    row->addWidget(m_closeButton);
    return header;
}

void ExportView::refresh()
{
    // A change that arrives while the sheet updates itself (a picker set
    // from the state) is already part of this update.
    if (m_refreshing)
        return;
    // Nothing below returns early, so the flag is always cleared at the end and later changes
    // refresh again.
    m_refreshing = true;
    m_closeButton->setEnabled(!m_isExporting);
    switch (body()) {
    case Body::result: {
        // The result page is built once, from the first result; later refreshes only show it
        // again.
        const bool arrived = !m_resultPage;
        if (arrived) {
            m_resultPage = new QWidget(m_bodies);
            auto *column = new QVBoxLayout(m_resultPage);
            column->setContentsMargins(20, 20, 20, 20);
            column->setSpacing(16);
            column->addWidget(buildResultView(*m_exportResult));
            m_bodies->addWidget(m_resultPage);
        }
        m_bodies->setCurrentWidget(m_resultPage);
        // The button that started the run went with the form: the keys go to
        // "Done" (what Return presses) once it is shown, not to nothing.
        if (arrived) {
            if (auto *done = m_resultPage->findChild<QPushButton *>(QStringLiteral("doneButton")))
                done->setFocus(Qt::OtherFocusReason);
        }
        break;
    }
    case Body::progress:
        // Index 1 is the progress page added in the constructor.
        m_bodies->setCurrentIndex(1);
        refreshProgress();
        break;
    case Body::form:
        m_bodies->setCurrentIndex(0);
        // Order matters: the question is updated before the disks are asked, and the form and
        // summary are drawn afterwards, so they see whether the sheet still waits.
        followQuestion();
        askTheDisks();
        refreshForm();
        refreshSummary();
        break;
    }
    m_refreshing = false;
}
