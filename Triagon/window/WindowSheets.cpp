/*
 * Holds every sheet and alert of the main window, each as a Sheet made of a shown flag and a
 * SheetPresenter. Each Sheet is built from a Registration whose make builds the dialog and hands
 * it a Close that leads back to Sheet::dismiss. setShown stores the flag, syncs the presenter, and
 * emits changed only when the flag really flips. dismiss then runs the registration's dismissed
 * hook, which clears state behind the sheet: the reset under review, the not-opened list, or the
 * store's save or restore error. Store errors drive their alerts through followStore, both on the
 * store's signals and once after construction.
 */
#include "window/WindowSheets.h"

#include "app/Loggers.h"
#include "audiotriage/ui/AudioTriageView.h"
#include "library/ClipStore.h"
#include "markers/ui/MarkerDetectView.h"
#include "markers/ui/NumberingResetReviewView.h"
#include "organize/ui/ExportView.h"
#include "window/AppNotifier.h"
#include "window/ContentView.h"
#include "window/KeyboardShortcutsView.h"
#include "window/MissingMediaView.h"
#include "window/NotOpenedItems.h"
#include "window/OrganizeDestinationPanel.h"
#include "window/SessionTagsView.h"

#include <QTimer>

#include <algorithm>

QString WindowSheets::resetReviewMessage(qsizetype clipCount)
{
    // The plain count, also "all 1 clips".
    return QStringLiteral("Clear ratings, tags, and hand-marker flags from all ") + QString::number(clipCount)
           + QStringLiteral(" clips. Your imported clips and filenames stay in this session. You can undo this.");
}

QString WindowSheets::newSessionMessage()
{
    return QStringLiteral("This will discard all ratings, tags, and clip data from the current session. This cannot be undone.");
}

// ---- The sheets -----------------------------------------------------------------

WindowSheets::WindowSheets(ContentView &window)
    : QObject(&window), m_window(window),
      m_organize(*this, {.make =
                             [this](const Close &close) {
                                 // The export sheet is given OrganizeDestinationPanel::run as the
                                 // way it asks for a folder.
                                 auto *sheet = new ExportView(m_window.store(), m_window.settings(), close, &m_window);
                                 sheet->setFolderChooser(&OrganizeDestinationPanel::run);
                                 return sheet;
                             }}),
      m_markerDetect(
          *this,
          {.make = [this](const Close &close) { return new MarkerDetectView(m_window.store(), m_window.settings(), close, &m_window); }}),
      m_numberingReview(
          *this,
          {.make =
               [this](const Close &close) {
                   // This dereferences m_numberingReset, so it only works because
                   // reviewNumberingReset sets the reset before showing the sheet. The current
                   // check compares the reset held by the sheet now up with m_numberingReset, so
                   // reviewing a different reset replaces that sheet.
                   return new NumberingResetReviewView(m_window.store(), m_window.settings(), *m_numberingReset, close, &m_window);
               },
           .dismissed = [this] { m_numberingReset.reset(); },
           .current =
               [this](const QDialog *sheet) { return static_cast<const NumberingResetReviewView *>(sheet)->reset() == m_numberingReset; }}),
      m_audioTriage(
          *this,
          {.make = [this](const Close &close) { return new AudioTriageView(m_window.store(), m_window.settings(), close, &m_window); }}),
      m_shortcuts(*this,
                  {.make = [this](const Close &) { return new KeyboardShortcutsView(ContentView::keyboardShortcutSections(), &m_window); },
                   .command = keyboardShortcutsCommand()}),
      m_missingMedia(*this, {.make = [this](const Close &) { return new MissingMediaView(m_window.store(), &m_window); }}),
      m_sessionTags(*this,
                    {.make = [this](const Close &) { return new SessionTagsView(m_window.store(), m_window.settings(), &m_window); }}),
      m_resetReview(*this, {.make = [this](const Close &) { return SheetPresenter::makeAlert(resetReviewAlert(), &m_window); }}),
      m_newSession(*this, {.make = [this](const Close &) { return SheetPresenter::makeAlert(newSessionAlert(), &m_window); }}),
      m_saveFailure(*this, {.make = [this](const Close &) { return SheetPresenter::makeAlert(*saveFailureAlert(), &m_window); },
                            .dismissed = [this] { m_window.store().setSessionSaveError(std::nullopt); }}),
      m_restoreFailure(*this, {.make = [this](const Close &) { return SheetPresenter::makeAlert(*restoreFailureAlert(), &m_window); },
                               .dismissed = [this] { m_window.store().setSessionRestoreError(std::nullopt); }}),
      m_notOpenedAlert(*this, {.make = [this](const Close &) { return SheetPresenter::makeAlert(notOpenedContent(), &m_window); },
                               .dismissed = [this] { m_notOpened.clear(); }})
{
    ClipStore &store = m_window.store();
    // A save error that appears, changes or is cleared shows, updates or hides its alert.
    connect(&store, &ClipStore::sessionSaveErrorChanged, this, [this] { followStore(m_saveFailure, saveFailureAlert()); });
    connect(&store, &ClipStore::sessionRestoreErrorChanged, this, [this] { followStore(m_restoreFailure, restoreFailureAlert()); });
    // A save or restore that failed before the window existed is reported as well.
    QTimer::singleShot(0, this, [this] {
        // The zero-delay timer runs this once the event loop is running and the object is fully
        // built. An error the store already holds then gets its alert even though no signal will
        // come for it.
        followStore(m_saveFailure, saveFailureAlert());
        followStore(m_restoreFailure, restoreFailureAlert());
    });
}

void WindowSheets::reviewNumberingReset(const MarkerDetector::NumberingReset &reset)
{
    // The reset is stored before setShown, because both make and the current check read it. A
    // second call while the sheet is up changes the value, and the shown sheet then no longer
    // counts as current.
    m_numberingReset = reset;
    m_numberingReview.setShown(true);
}

void WindowSheets::closeNumberingResetReview()
{
    // With nothing under review there is nothing to close.
    if (!m_numberingReset)
        return;
    m_numberingReset.reset();
    // This goes through setShown, not dismiss, so the dismissed hook does not run.
    // m_numberingReset is cleared by hand on the line above for that reason.
    m_numberingReview.setShown(false);
}

// ---- Alerts ---------------------------------------------------------------------

SheetPresenter::Alert WindowSheets::resetReviewAlert() const
{
    // The count comes from the store's clips at the moment the alert is built.
    SheetPresenter::Alert alert = confirmation(resetReviewTitle(), resetReviewMessage(m_window.store().clips().size()));
    // Here "Reset Review" is the default button, so Return confirms. Cancel is the button that
    // Escape triggers.
    alert.buttons = {{.text = QStringLiteral("Reset Review"),
                      .role = QDialogButtonBox::AcceptRole,
                      .objectName = QStringLiteral("confirmButton"),
                      .isDefault = true,
                      .clicked = [this] { m_window.store().resetReview(true); }},
                     {.text = QStringLiteral("Cancel"), .role = QDialogButtonBox::RejectRole, .isEscape = true}};
    return alert;
}

SheetPresenter::Alert WindowSheets::newSessionAlert() const
{
    // Unlike the reset-review alert, the confirm button here takes the destructive role and is not
    // the default.
    SheetPresenter::Alert alert = confirmation(newSessionTitle(), newSessionMessage());
    // "&&": a single ampersand would mark a shortcut letter.
    alert.buttons = {{.text = QStringLiteral("Discard && Start Fresh"),
                      .role = QDialogButtonBox::DestructiveRole,
                      .objectName = QStringLiteral("confirmButton"),
                      .clicked = [this] { m_window.discardAndStartFresh(); }},
                     // Not undoable: Return must not discard the session.
                     {.text = QStringLiteral("Cancel"), .role = QDialogButtonBox::RejectRole, .isDefault = true, .isEscape = true}};
    return alert;
}

SheetPresenter::Alert WindowSheets::confirmation(const QString &title, const QString &message)
{
    // The title is also used as the main text, set as plain text. No buttons are given here; each
    // caller adds its own.
    return {.icon = SheetPresenter::Alert::Icon::warning,
            .title = title,
            .text = title,
            .textFormat = Qt::PlainText,
            .informativeText = message};
}

SheetPresenter::Alert WindowSheets::storeAlert(const QString &name, const QString &title, const QString &message)
{
    // Store alerts have a single OK button, which is both the default and the Escape button. Its
    // role is RejectRole, so closing the alert only acknowledges it.
    return {.objectName = name,
            .icon = SheetPresenter::Alert::Icon::warning,
            .title = title,
            .text = title,
            .informativeText = message,
            .buttons = {{.text = QStringLiteral("OK"), .role = QDialogButtonBox::RejectRole, .isDefault = true, .isEscape = true}}};
}

std::optional<SheetPresenter::Alert> WindowSheets::saveFailureAlert() const
{
    const std::optional<QString> &error = m_window.store().sessionSaveError();
    // With no error this returns nullopt, which followStore turns into hiding the alert.
    if (!error)
        return std::nullopt;
    return storeAlert(QStringLiteral("saveFailureAlert"), ContentView::saveFailureTitle(), ContentView::saveFailureMessage(*error));
}

std::optional<SheetPresenter::Alert> WindowSheets::restoreFailureAlert() const
{
    const std::optional<UnreadableSession> &error = m_window.store().sessionRestoreError();
    if (!error)
        return std::nullopt;
    return storeAlert(QStringLiteral("restoreFailureAlert"), ContentView::restoreFailureTitle(),
                      ContentView::restoreFailureMessage(*error));
}

SheetPresenter::Alert WindowSheets::notOpenedContent() const
{
    // Both the summary and the details are built from the whole list gathered so far, not just the
    // latest report.
    return {.objectName = QStringLiteral("notOpenedAlert"),
            .icon = SheetPresenter::Alert::Icon::warning,
            .title = QStringLiteral("Items Not Opened"),
            .text = NotOpenedItems::summary(m_notOpened),
            .textFormat = Qt::PlainText,
            .informativeText = NotOpenedItems::details(m_notOpened),
            .buttons = {{.text = QStringLiteral("OK"), .role = QDialogButtonBox::RejectRole, .isDefault = true, .isEscape = true}}};
}

void WindowSheets::reportNotOpened(const QList<NotOpenedItem> &items)
{
    // Logs all the reported paths on one line, and only when the report is not empty.
    if (!items.isEmpty()) {
        QStringList paths;
        for (const NotOpenedItem &item : items)
            paths.append(item.path);
        qCInfo(sessionLogger).noquote() << QStringLiteral("Not opened: %1").arg(paths.join(QStringLiteral(", ")));
    }
    for (const NotOpenedItem &item : items) {
        // Entries are merged by path. A new path is appended. For a path already listed, the
        // reason is replaced only by a non-empty one: a listed {a, "missing"} stays as it is when
        // {a, ""} is reported, but becomes {a, "denied"} when {a, "denied"} is reported.
        const auto named = std::find_if(m_notOpened.begin(), m_notOpened.end(),
                                        [&](const NotOpenedItem &listed) { return listed.path == item.path; });
        if (named == m_notOpened.end())
            m_notOpened.append(item);
        else if (!item.reason.isEmpty())
            named->reason = item.reason;
    }
    // An empty report before anything was gathered shows nothing.
    if (m_notOpened.isEmpty())
        return;
    // An alert that is already up gets the merged content in place before setShown runs.
    if (m_notOpenedAlert.dialog())
        SheetPresenter::updateAlert(m_notOpenedAlert.dialog(), notOpenedContent());
    m_notOpenedAlert.setShown(true);
}

bool WindowSheets::anyShown() const
{
    // This is the full list of the twelve Sheet members; a sheet added to the class has to be
    // added here as well.
    for (const Sheet *sheet : {&m_organize, &m_markerDetect, &m_numberingReview, &m_audioTriage, &m_shortcuts, &m_missingMedia,
                               &m_sessionTags, &m_resetReview, &m_newSession, &m_saveFailure, &m_restoreFailure, &m_notOpenedAlert}) {
        if (sheet->isShown())
            return true;
    }
    return false;
}

void WindowSheets::followStore(Sheet &sheet, const std::optional<SheetPresenter::Alert> &alert)
{
    // A new error while the alert is up changes its message in place.
    if (alert && sheet.dialog())
        SheetPresenter::updateAlert(sheet.dialog(), *alert);
    // The alert is shown exactly while the store holds an error, so clearing the error hides it.
    sheet.setShown(alert.has_value());
}

// ---- One sheet ------------------------------------------------------------------

WindowSheets::Sheet::Sheet(WindowSheets &sheets, Registration registration)
    : m_sheets(sheets), m_dismissed(std::move(registration.dismissed)),
      m_presenter([this, make = std::move(registration.make)] { return make([this] { dismiss(); }); }, [this] { dismiss(); },
                  std::move(registration.current))
{
    // Whatever opened a sheet (the organize button, "Locate Files…", a tool
    // row, a menu), the keys go back to the clips when it closes.
    m_presenter.setAfterDismiss([&sheets] { sheets.m_window.returnKeyboardFocus(); });
    // Only sheets that have a command listen to AppNotifier. The connection's context is the
    // owning WindowSheets, which outlives the Sheet members captured in the lambda.
    if (!registration.command.isEmpty()) {
        connect(&AppNotifier::instance(), &AppNotifier::posted, &sheets, [this, command = registration.command](const QString &name) {
            if (name == command)
                setShown(true);
        });
    }
}

void WindowSheets::Sheet::setShown(bool shown)
{
    // The change is worked out before the flag is overwritten. The presenter is synced on every
    // call, but changed is emitted only on a real transition.
    const bool changed = m_shown != shown;
    m_shown = shown;
    m_presenter.sync(shown);
    if (changed)
        Q_EMIT m_sheets.changed();
}

void WindowSheets::Sheet::dismiss()
{
    // The flag is cleared before the hook runs, so a hook such as the numbering review's clearing
    // of m_numberingReset runs with the sheet already marked as hidden.
    setShown(false);
    if (m_dismissed)
        m_dismissed();
}

// ---- What tests and callers read -------------------------------------------------

KeyboardShortcutsView *WindowSheets::keyboardShortcuts() const
{
    // Returns null when no dialog is up.
    return qobject_cast<KeyboardShortcutsView *>(m_shortcuts.dialog());
}

MissingMediaView *WindowSheets::missingMedia() const
{
    return qobject_cast<MissingMediaView *>(m_missingMedia.dialog());
}

SessionTagsView *WindowSheets::sessionTags() const
{
    return qobject_cast<SessionTagsView *>(m_sessionTags.dialog());
}

SheetPresenter::AlertBox *WindowSheets::resetReviewConfirmation() const
{
    return SheetPresenter::alertBox(m_resetReview.dialog());
}

SheetPresenter::AlertBox *WindowSheets::newSessionConfirmation() const
{
    return SheetPresenter::alertBox(m_newSession.dialog());
}

SheetPresenter::AlertBox *WindowSheets::notOpenedAlert() const
{
    return SheetPresenter::alertBox(m_notOpenedAlert.dialog());
}
