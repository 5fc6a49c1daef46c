/*
 * Lists the store's offline clips, each with a "Locate…" button that asks for the file through the
 * panel function in m_panel and relinks the clip in the store. Rows are rebuilt from the store on
 * each clipsChanged, but only when the offline clips shown differ from the last ones, kept in
 * m_shown. While no clip is offline a check-marked line takes the list's place. A relink the store
 * refuses shows its description in red until the next locate that is not cancelled.
 */
#include "window/MissingMediaView.h"

#include "app/widgets/WidgetStyle.h"
#include "library/ClipStore.h"
#include "app/SymbolCatalog.h"
#include "window/FileAndFolderDialog.h"
#include "window/PathLabel.h"
#include "window/SheetChrome.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

MissingMediaView::MissingMediaView(ClipStore &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_panel(&MissingMediaView::runFilePanel)
{
    setObjectName(QStringLiteral("missingMediaSheet"));
    setWindowTitle(QStringLiteral("Locate Offline Files"));
    setFixedSize(sheetWidth, sheetHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->addWidget(WidgetStyle::label(QStringLiteral("Locate Offline Files"), SheetChrome::title2Pixels, this, QFont::Bold));
    header->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    // Not auto-default: having the focus does not make this button the one Return presses.
    m_done->setAutoDefault(false);
    // Done rejects: there is nothing to accept, each relink is made as its file is located.
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(m_done);
    column->addLayout(header);

    QLabel *explanation = WidgetStyle::secondaryLabel(
        QStringLiteral("Reconnect your drive and check again, or locate each original file. Ratings, tags, and hand markers stay saved."),
        SheetChrome::bodyPixels, this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    m_allAvailable = new QWidget(this);
    m_allAvailable->setObjectName(QStringLiteral("allAvailable"));
    auto *available = new QHBoxLayout(m_allAvailable);
    available->setContentsMargins(0, 0, 0, 0);
    auto *check = new QLabel(m_allAvailable);
    // The pixmap is sized in device pixels and tagged with the ratio, so the 16×16 symbol stays
    // sharp: at a ratio of 2 it is 32×32 pixels drawn at 16×16.
    QPixmap mark(16 * devicePixelRatio(), 16 * devicePixelRatio());
    mark.setDevicePixelRatio(devicePixelRatio());
    mark.fill(Qt::transparent);
    {
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The check takes the window text color the palette had when the sheet was built.
        SymbolCatalog::draw(p, QRectF(0, 0, 16, 16), u"checkmark.circle", palette().color(QPalette::WindowText));
    }
    check->setPixmap(mark);
    available->addWidget(check);
    available->addWidget(WidgetStyle::label(QStringLiteral("All files are available"), SheetChrome::bodyPixels, m_allAvailable));
    available->addStretch(1);
    column->addWidget(m_allAvailable);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("offlineList"));
    // Tab goes to the rows' "Locate…" buttons, and the list scrolls to them;
    // the list itself needs no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = scroll;
    auto *listContent = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(listContent);
    m_listLayout->setContentsMargins(8, 4, 8, 4);
    m_listLayout->setSpacing(0);
    // This stretch stays the last item: rows are inserted before it, so they pack at the top of
    // the list.
    m_listLayout->addStretch(1);
    scroll->setWidget(listContent);
    column->addWidget(scroll, 1);

    m_error = WidgetStyle::label(QString(), SheetChrome::captionPixels, this);
    m_error->setObjectName(QStringLiteral("locateError"));
    m_error->setWordWrap(true);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, QColor(255, 59, 48));
    m_error->setPalette(red);
    m_error->hide();
    column->addWidget(m_error);

    m_checkAgain = new QPushButton(QStringLiteral("Check Again"), this);
    m_checkAgain->setObjectName(QStringLiteral("checkAgainButton"));
    m_checkAgain->setAutoDefault(false);
    // The rows change only through the clipsChanged connection below, not from this click itself.
    connect(m_checkAgain, &QPushButton::clicked, this, [this] { m_store.refreshAvailability(); });
    column->addWidget(m_checkAgain, 0, Qt::AlignLeft);
    column->addStretch(0);

    connect(&m_store, &ClipStore::clipsChanged, this, &MissingMediaView::refresh);
    // The first fill of the list, before any change of the store.
    refresh();
}

void MissingMediaView::setLocatePanel(LocatePanel panel)
{
    // An empty handler falls back to runFilePanel, so locate always has a panel to call.
    m_panel = panel ? std::move(panel) : LocatePanel(&MissingMediaView::runFilePanel);
}

QString MissingMediaView::locateMessage(const QString &filename)
{
    return QStringLiteral("Locate the original file for ") + filename;
}

std::optional<QUrl> MissingMediaView::runFilePanel(QWidget *parent, const QString &message, const QUrl &original)
{
    // One file; a folder chosen is opened in the panel. It starts where the
    // file used to be, when that folder is still there.
    const std::optional<FileAndFolderDialog::Outcome> outcome = FileAndFolderDialog::run(
        parent, {.chooses = FileAndFolderDialog::Chooses::oneFile,
                 .message = message,
                 .startFolder = QFileInfo(original.toLocalFile()).absolutePath()});
    // A cancelled panel and one that returns nothing chosen both count as cancelled; a one-file
    // panel's answer is its first URL.
    if (!outcome || outcome->chosen.isEmpty())
        return std::nullopt;
    return outcome->chosen.constFirst();
}

void MissingMediaView::locate(const QUuid &clipID)
{
    // The clip may have left the store since its row was built; then the click does nothing.
    const std::optional<qsizetype> at = m_store.indexOfClip(clipID);
    if (!at)
        return;
    // A copy, so its id and URL stay usable after relinkClip changes the store.
    const Clip clip = m_store.clips().at(*at);
    const std::optional<QUrl> chosen = m_panel(this, locateMessage(clip.filename), clip.url);
    // Cancelled: an earlier message stays.
    if (!chosen)
        return;
    const std::optional<DomainError> refusal = m_store.relinkClip(clip.id, *chosen);
    // A relink that succeeds clears any earlier message; a refusal replaces it with the store's
    // description.
    setLocateError(refusal ? std::optional<QString>(refusal->localizedDescription) : std::nullopt);
}

void MissingMediaView::setLocateError(const std::optional<QString> &error)
{
    // The message is kept apart from the label's text as well.
    m_locateError = error;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

QPushButton *MissingMediaView::locateButtonOf(QWidget *row)
{
    // Found by the object name refresh gives each row's button; null for a null row or one without
    // such a button.
    return row ? row->findChild<QPushButton *>(QStringLiteral("locateButton")) : nullptr;
}

void MissingMediaView::refresh()
{
    // What is shown is the id, name and URL of each offline clip, in the store's order.
    const QList<Clip> offline = m_store.offlineClips();
    QList<std::tuple<QUuid, QString, QUrl>> shown;
    shown.reserve(offline.size());
    for (const Clip &clip : offline)
        shown.append({clip.id, clip.filename, clip.url});
    // Visibility is brought up to date on every call, even when the rows stay.
    m_allAvailable->setVisible(offline.isEmpty());
    m_list->setVisible(!offline.isEmpty());
    // Rows are rebuilt only when the id, name or URL of an offline clip, or their order, changed;
    // any other clipsChanged keeps the rows and their buttons as they are.
    if (shown == m_shown)
        return;
    m_shown = shown;

    for (QWidget *row : std::as_const(m_rows)) {
        m_listLayout->removeWidget(row);
        // deleteLater lets the row go after the current event, so a row whose own button's click
        // led here is not destroyed during that click.
        row->deleteLater();
    }
    m_rows.clear();
    // New rows go into the scroll area's content widget, which owns the list layout.
    QWidget *content = m_listLayout->parentWidget();
    for (const Clip &clip : offline) {
        auto *row = new QWidget(content);
        row->setObjectName(QStringLiteral("offlineRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *name = WidgetStyle::label(clip.filename, SheetChrome::bodyPixels, row);
        name->setObjectName(QStringLiteral("filename"));
        texts->addWidget(name);
        auto *path = new PathLabel(clip.url.toLocalFile(), 2, row);
        path->setObjectName(QStringLiteral("path"));
        texts->addWidget(path);
        layout->addLayout(texts, 1);
        auto *locateButton = new QPushButton(QStringLiteral("Locate\u2026"), row);
        locateButton->setObjectName(QStringLiteral("locateButton"));
        locateButton->setAutoDefault(false);
        // The id, not the row or an index, is captured: locate looks the clip up again when
        // clicked.
        const QUuid id = clip.id;
        connect(locateButton, &QPushButton::clicked, this, [this, id] { locate(id); });
        layout->addWidget(locateButton, 0, Qt::AlignVCenter);
        // Inserted just before the trailing stretch, so rows keep the store's order.
        m_listLayout->insertWidget(m_listLayout->count() - 1, row);
        // The content widget is already on screen, so each new row is shown explicitly.
        row->show();
        m_rows.append(row);
    }
}
