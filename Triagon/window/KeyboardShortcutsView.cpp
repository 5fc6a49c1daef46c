/*
 * Builds a fixed-size sheet of keyboard shortcuts grouped in sections: a header with the title and
 * a close button, a scrolling list in which each section has a title above rows of keys beside
 * their action, and a footer with a Done button. The list sits in ListFrame, which leaves room
 * around it and paints the focus ring there whenever the list has the focus. Section titles and
 * the label pairs of their rows are kept in m_titles and m_rows, one entry per section and in the
 * order the sections were given.
 */
#include "window/KeyboardShortcutsView.h"

#include "app/widgets/FocusRing.h"
#include "app/widgets/WidgetStyle.h"
#include "app/SymbolCatalog.h"
#include "window/SymbolButton.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Holds the list of shortcuts, which Tab reaches to scroll it with the
// keys, and shows the focus ring around it: the list's rows and scroll bar
// cover its own edges.
class ListFrame : public QWidget
{
public:
    ListFrame(QAbstractScrollArea *list, QWidget *parent) : QWidget(parent), m_list(list)
    {
        auto *layout = new QVBoxLayout(this);
        // The margins are the room the ring is painted in, outside the list's own rectangle.
        layout->setContentsMargins(FocusRing::room, FocusRing::room, FocusRing::room, FocusRing::room);
        layout->addWidget(list);
        // Focus changes are events of the list, not of this frame, so the frame filters them to
        // learn when to repaint.
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The ring appears or goes only on a repaint, so one is asked for on every focus change;
        // every other event passes on untouched.
        if (watched == m_list && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // While the list has no ring to show, nothing is painted and the frame stays blank.
        if (FocusRing::shown(m_list))
            FocusRing::paint(painter, QRectF(rect()), 4, palette());
    }

private:
    QAbstractScrollArea *m_list;
};

} // namespace

KeyboardShortcutsView::KeyboardShortcutsView(const QList<Section> &sections, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("keyboardShortcutsSheet"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    // The sheet never grows with more sections; the list scrolls instead.
    setFixedSize(sheetWidth, sheetHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->addWidget(WidgetStyle::label(QStringLiteral("Keyboard Shortcuts"), 18, this, QFont::Bold));
    header->addStretch(1);
    m_close = new SymbolButton(QString(), SymbolCatalog::drawer(QStringLiteral("xmark.circle.fill")), 18, this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    // The close button rejects and Done accepts, so a caller can tell the two apart.
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close);
    column->addLayout(header);
    column->addWidget(WidgetStyle::hairline(this));

    auto *scroll = new QScrollArea(this);
    // It takes the focus so that the keys scroll the list: a screen reader
    // names it then.
    scroll->setAccessibleName(QStringLiteral("Shortcuts"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content widget follows the viewport's width, so no horizontal scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *blocks = new QVBoxLayout(content);
    blocks->setContentsMargins(20, 20, 20, 20);
    blocks->setSpacing(20);
    // Each section becomes one block; its title and its rows are appended together, so the same
    // index in m_titles and m_rows names the same section.
    for (const Section &section : sections) {
        auto *block = new QVBoxLayout;
        block->setSpacing(8);
        QLabel *title = WidgetStyle::secondaryLabel(section.title, 14, content, QFont::DemiBold);
        block->addWidget(title);
        m_titles.append(title);
        // A section with no shortcuts still gets its title and an empty list of rows.
        QList<QPair<QLabel *, QLabel *>> rows;
        for (const auto &shortcut : section.shortcuts) {
            auto *row = new QHBoxLayout;
            row->setSpacing(0);
            QLabel *keys = WidgetStyle::label(shortcut.first, 12, content, QFont::Medium);
            // The label's font is copied so the size and weight WidgetStyle gave it stay; the
            // style hint lets Qt pick a monospace face when no family is named "monospace".
            QFont mono = keys->font();
            mono.setFamily(QStringLiteral("monospace"));
            mono.setStyleHint(QFont::Monospace);
            keys->setFont(mono);
            // The action texts all start at the same place.
            keys->setFixedWidth(keyColumnWidth);
            QLabel *action = WidgetStyle::secondaryLabel(shortcut.second, 12, content);
            row->addWidget(keys);
            row->addWidget(action);
            // The stretch keeps each pair at the left edge.
            row->addStretch(1);
            block->addLayout(row);
            rows.append(qMakePair(keys, action));
        }
        m_rows.append(rows);
        blocks->addLayout(block);
    }
    // When the sections are shorter than the viewport, this keeps them at the top.
    blocks->addStretch(1);
    scroll->setWidget(content);
    // Stretch factor 1: the list takes all the height that the header and footer leave.
    column->addWidget(new ListFrame(scroll, this), 1);
    column->addWidget(WidgetStyle::hairline(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    // Return presses Done.
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(m_done);
    column->addLayout(footer);
}
