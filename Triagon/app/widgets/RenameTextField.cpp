/*
 * An in-place name editor built on QLineEdit: the constructor defers focus and select-all to the
 * event loop, and the key and focus handlers turn Return, Escape and a real focus change into the
 * committed, cancelled and focusLeft signals for the owner. event() claims Escape and Return
 * before any shortcut sees them. trimmedName is a pure helper for the owner, and commitAllOpen
 * reaches every live field through the application's widget list.
 */
#include "app/widgets/RenameTextField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

RenameTextField::RenameTextField(const QString &text, const QFont &font, QWidget *parent) : QLineEdit(text, parent)
{
    setFont(font);
    setFrame(true);
    setAttribute(Qt::WA_MacShowFocusRect, true);
    // A zero timer runs this once the constructor has returned and the field may be shown; focus
    // is asked only when it is visible in a window, but the text is selected either way.
    QTimer::singleShot(0, this, [this] {
        if (window() && isVisible())
            setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

QString RenameTextField::trimmedName(const QString &text)
{
    auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    // The end > start test covers an all-blank text: start has already reached end, so an empty
    // string comes back.
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

void RenameTextField::commitAllOpen()
{
    // A commit may take other fields away with their owners (a rename that
    // re-sorts the grid removes cards): each is asked only while it lives.
    QList<QPointer<RenameTextField>> fields;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *field = qobject_cast<RenameTextField *>(widget))
            fields.append(field);
    }
    for (const QPointer<RenameTextField> &field : std::as_const(fields)) {
        if (field)
            Q_EMIT field->committed();
    }
}

void RenameTextField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepted here and not passed on to QLineEdit, so the base class's own Return handling
        // never runs; what a commit does is up to the owner.
        event->accept();
        Q_EMIT committed();
        return;
    case Qt::Key_Escape:
        event->accept();
        Q_EMIT cancelled();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void RenameTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Focus lost to a popup such as the field's context menu, to another window or to the menu bar
    // keeps the field editing; any other reason, a click elsewhere or Tab, tells the owner.
    switch (event->reason()) {
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::MenuBarFocusReason:
        return;
    default:
        Q_EMIT focusLeft();
    }
}

bool RenameTextField::event(QEvent *event)
{
    // Escape and Return are the field's own while it edits: a window-wide
    // shortcut on them must not take them away.
    if (event->type() == QEvent::ShortcutOverride) {
        // ShortcutOverride carries the key; accepting it makes Qt deliver the key to keyPressEvent
        // instead of firing a matching shortcut.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}
