/*
 * Builds the sidebar's column of four tool rows and keeps the last two in step with the store.
 * Audio Triage and Detect Hand Markers only ask the ContentView to show their sheets. The
 * numbering-reset row opens the review of the first pending reset, and the remove row removes the
 * marker clips. The panel holds no state besides its widgets: refresh() reads the reset list and
 * the marker count, sets the text of both rows, and hides each row whose count is zero.
 */
#include "window/ToolsPanelView.h"

#include "app/AppSettings.h"
#include "app/widgets/WidgetStyle.h"
#include "library/ClipStore.h"
#include "window/ContentView.h"
#include "app/SymbolCatalog.h"
#include "window/ToolRow.h"
#include "markers/MarkerDetector.h"

#include <QVBoxLayout>

QString ToolsPanelView::numberingResetText(qsizetype count)
{
    // Only a count of exactly 1 takes the singular: 0 gives "0 numbering resets", 1 gives "1
    // numbering reset", 2 gives "2 numbering resets".
    return QString::number(count) + (count == 1 ? QStringLiteral(" numbering reset") : QStringLiteral(" numbering resets"));
}

QString ToolsPanelView::numberingResetAccessibleName(qsizetype count)
{
    // The spoken name always uses the plural, so a count of 1 reads "Review 1 possible numbering
    // resets".
    return QStringLiteral("Review ") + QString::number(count) + QStringLiteral(" possible numbering resets");
}

QString ToolsPanelView::removeMarkersText(qsizetype count)
{
    // For example, 3 gives "Remove 3 Marker Clips" and 1 gives "Remove 1 Marker Clip".
    return QStringLiteral("Remove ") + QString::number(count)
           + (count == 1 ? QStringLiteral(" Marker Clip") : QStringLiteral(" Marker Clips"));
}

QString ToolsPanelView::removeMarkersHelp()
{
    return QStringLiteral("Removes the hand clips from this session only \u2014 files stay on disk. Ctrl+Z to undo.");
}

ToolsPanelView::ToolsPanelView(ContentView &window, QWidget *parent) : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("toolsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    const ToolRow::Look tool{12, 4, {}};
    m_audioTriage = new ToolRow(SymbolCatalog::drawer(QStringLiteral("waveform")), QStringLiteral("Audio Triage"), tool, this);
    m_audioTriage->setObjectName(QStringLiteral("audioTriageTool"));
    connect(m_audioTriage, &QAbstractButton::clicked, this, [this] { m_window.setShowAudioTriage(true); });
    column->addWidget(m_audioTriage);

    m_detectMarkers = new ToolRow(SymbolCatalog::drawer(QStringLiteral("hand.raised.fill")), QStringLiteral("Detect Hand Markers"), tool,
                                  this);
    m_detectMarkers->setObjectName(QStringLiteral("detectMarkersTool"));
    connect(m_detectMarkers, &QAbstractButton::clicked, this, [this] { m_window.setShowMarkerDetect(true); });
    column->addWidget(m_detectMarkers);

    // The colour is a callable taken from this widget's style, not a fixed value.
    const ToolRow::Look secondary{11, 3, [this] { return WidgetStyle::secondary(this); }};
    // The label starts empty; the refresh() at the end of the constructor fills it in before the
    // panel is used.
    m_resets = new ToolRow(SymbolCatalog::drawer(QStringLiteral("arrow.uturn.down")), QString(), secondary, this);
    m_resets->setObjectName(QStringLiteral("numberingResetTool"));
    // The accent colour is read through the settings each time it is asked for, not copied once
    // here.
    m_resets->setTrailing(QStringLiteral("Review"), [this] { return m_window.settings().accentColor(); });
    connect(m_resets, &QAbstractButton::clicked, this, [this] {
        // Always the first undecided reset: a decided one leaves the list.
        const QList<MarkerDetector::NumberingReset> &resets = m_window.store().numberingResets();
        // A click with no reset left does nothing; refresh() normally hides the row before that
        // can happen.
        if (!resets.isEmpty())
            m_window.reviewNumberingReset(resets.constFirst());
    });
    column->addWidget(m_resets);

    // A red at 90% opacity marks the only destructive row.
    const ToolRow::Look danger{12, 4, [] {
                                   QColor red(255, 59, 48);
                                   red.setAlphaF(0.9);
                                   return red;
                               }};
    m_removeMarkers = new ToolRow(SymbolCatalog::drawer(QStringLiteral("hand.raised.slash")), QString(), danger, this);
    m_removeMarkers->setObjectName(QStringLiteral("removeMarkersTool"));
    m_removeMarkers->setToolTip(removeMarkersHelp());
    connect(m_removeMarkers, &QAbstractButton::clicked, this, [this] { m_window.removeMarkerClips(); });
    column->addWidget(m_removeMarkers);

    // No clipsChanged has arrived yet when the panel is built, so the direct call sets the
    // starting text and visibility.
    connect(&m_window.store(), &ClipStore::clipsChanged, this, &ToolsPanelView::refresh);
    refresh();
}

void ToolsPanelView::refresh()
{
    const ClipStore &store = m_window.store();
    const qsizetype resets = store.numberingResets().size();
    m_resets->setText(numberingResetText(resets));
    m_resets->setAccessibleName(numberingResetAccessibleName(resets));
    m_resets->setVisible(resets > 0);

    const qsizetype markers = store.clipStats().markerCount;
    m_removeMarkers->setText(removeMarkersText(markers));
    // With no marker clips the row is hidden, even though its text still reads "Remove 0 Marker
    // Clips".
    m_removeMarkers->setVisible(markers > 0);
}
