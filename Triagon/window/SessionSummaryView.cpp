/*
 * Shows four label pairs in one row (clip count, rated, tagged, duration), rebuilt from the
 * store's figures at construction and on every clipsChanged signal. texts() reads them back in the
 * same order.
 */
#include "window/SessionSummaryView.h"

#include "library/ClipStore.h"
#include "window/SummaryItem.h"

#include <QHBoxLayout>

SessionSummaryView::SessionSummaryView(ClipStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("sessionSummary"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // The pointer list fixes both creation and layout order, which is the order texts() returns.
    for (SummaryItem **item : {&m_clips, &m_rated, &m_tagged, &m_duration}) {
        *item = new SummaryItem(this);
        row->addWidget(*item, 0, Qt::AlignVCenter);
    }
    connect(&m_store, &ClipStore::clipsChanged, this, &SessionSummaryView::refresh);
    // Filled once now, so the row shows figures before the store first changes.
    refresh();
}

void SessionSummaryView::refresh()
{
    const ClipStore::ClipStats &stats = m_store.clipStats();
    // Fixed words: one clip still reads "1 clips".
    m_clips->setTexts(QString::number(m_store.clips().size()), QStringLiteral("clips"));
    // Rated and tagged come from the store's cached stats, while the clip count is read from the
    // clip list itself.
    m_rated->setTexts(QString::number(stats.ratedCount), QStringLiteral("rated"));
    m_tagged->setTexts(QString::number(stats.taggedCount), QStringLiteral("tagged"));
    // A clip whose length is not known yet adds none: "≥ " says that the
    // total leaves it out.
    if (stats.hasShortlisted)
        m_duration->setTexts(stats.shortlistedDuration.text(), QStringLiteral("shortlisted"),
                             QStringLiteral("(") + stats.totalDuration.text() + QStringLiteral(" total)"));
    else
        m_duration->setTexts(stats.totalDuration.text(), QStringLiteral("footage"));
}

// Order matches the row: clips, rated, tagged, duration.
QStringList SessionSummaryView::texts() const
{
    return {m_clips->text(), m_rated->text(), m_tagged->text(), m_duration->text()};
}
