/*
 * Builds the sidebar's filter controls over a ClipStore: a reset button, rating rows, a
 * hide-untouched switch, rows for the tags in use and a hand-marker row. Every control only asks
 * the store for a change. When the store signals that view options changed, refreshFilters sets
 * the rows' checked states and visibility back from it. refreshTags rebuilds the tag rows whenever
 * the used tag list differs from the one shown. scanForMarkers must run before refreshFilters,
 * because the hand-marker row reads the flag it sets.
 */
#include "window/FilterSectionView.h"

#include "app/AppSettings.h"
#include "app/TagColor.h"
#include "app/widgets/WidgetStyle.h"
#include "library/ClipStore.h"
#include "window/FilterRow.h"
#include "app/SymbolCatalog.h"
#include "window/SidebarSection.h"
#include "window/SwitchRow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a captioned column and hands back, through rows, the inner layout that filter rows go
// into; the rows sit 2 px apart and the caption 6 px above them.
QVBoxLayout *block(QWidget *owner, const QString &caption, QVBoxLayout **rows)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(SidebarSection::caption(caption, owner));
    *rows = new QVBoxLayout;
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->setSpacing(2);
    column->addLayout(*rows);
    return column;
}

} // namespace

QString FilterSectionView::ratingTitle(int rating)
{
    // Number, a space, then that many U+2605 star characters, so 3 gives "3 " followed by three
    // stars.
    return QString::number(rating) + QLatin1Char(' ') + QString(rating, QChar(0x2605));
}

QString FilterSectionView::ratingAccessibleName(int rating)
{
    // Spoken form for a row whose title is mostly star glyphs: 1 gives "1 star", 4 gives "4
    // stars".
    return QString::number(rating) + (rating == 1 ? QStringLiteral(" star") : QStringLiteral(" stars"));
}

FilterSectionView::FilterSectionView(ClipStore &store, AppSettings &settings, QWidget *parent)
    : QWidget(parent), m_store(store), m_settings(settings)
{
    setObjectName(QStringLiteral("filterSection"));
    // FilterRow calls this at each paint, so the rows follow a changed accent colour.
    const FilterRow::ColorSource accent = [this] { return m_settings.accentColor(); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_showAll = new QPushButton(QStringLiteral("Show All Clips"), this);
    m_showAll->setObjectName(QStringLiteral("showAllClipsButton"));
    m_showAll->setFocusPolicy(Qt::TabFocus); // a click leaves the keyboard with the grid
    m_showAll->setFont(WidgetStyle::sizedFont(m_showAll, 11));
    connect(m_showAll, &QPushButton::clicked, this, [this] { m_store.clearFilters(); });
    column->addWidget(m_showAll, 0, Qt::AlignLeft);

    QVBoxLayout *ratingList = nullptr;
    column->addLayout(block(this, QStringLiteral("Rating"), &ratingList));
    auto *allRatings = new FilterRow(QStringLiteral("All"), std::nullopt, accent, this);
    connect(allRatings, &FilterRow::activated, this, [this] { m_store.setFilterRating(0); });
    ratingList->addWidget(allRatings);
    // Index 0 is "All"; the loop below adds ratings 5 down to 1, so index i holds rating 6 - i,
    // which refreshFilters relies on.
    m_ratingRows.append(allRatings);
    for (int rating = 5; rating >= 1; --rating) {
        auto *row = new FilterRow(ratingTitle(rating), std::nullopt, accent, this);
        row->setAccessibleName(ratingAccessibleName(rating));
        // Clicking the active rating again shows every rating.
        connect(row, &FilterRow::activated, this,
                [this, rating] { m_store.setFilterRating(m_store.filterRating() == rating ? 0 : rating); });
        ratingList->addWidget(row);
        m_ratingRows.append(row);
    }

    m_hideUntouched = new SwitchRow(QStringLiteral("Hide untouched"), SymbolCatalog::drawer(QStringLiteral("eye")),
                                    SymbolCatalog::drawer(QStringLiteral("eye.slash")), this);
    m_hideUntouched->setObjectName(QStringLiteral("hideUntouchedRow"));
    connect(m_hideUntouched, &SwitchRow::toggled, this, [this](bool on) { m_store.setHideUntouched(on); });
    m_hideUntouched->addTo(column);

    m_tagBlock = new QWidget(this);
    m_tagBlock->setObjectName(QStringLiteral("tagFilters"));
    auto *tagColumn = block(m_tagBlock, QStringLiteral("Tags"), &m_tagList);
    m_tagBlock->setLayout(tagColumn);
    auto *allTags = new FilterRow(QStringLiteral("All"), std::nullopt, accent, m_tagBlock);
    connect(allTags, &FilterRow::activated, this, [this] { m_store.setFilterTag(std::nullopt); });
    m_tagList->addWidget(allTags);
    // m_tagRows[0] stays for the life of the view; refreshTags removes and rebuilds only the rows
    // after it.
    m_tagRows.append(allTags);
    column->addWidget(m_tagBlock);

    m_handMarkers = new FilterRow(QStringLiteral("Hand Markers"), QColor(142, 142, 147), accent, this);
    m_handMarkers->setObjectName(QStringLiteral("handMarkerFilter"));
    connect(m_handMarkers, &FilterRow::activated, this, [this] { m_store.setFilterHandMarkers(!m_store.filterHandMarkers()); });
    column->addWidget(m_handMarkers);

    connect(&m_store, &ClipStore::viewOptionsChanged, this, &FilterSectionView::refreshFilters);
    connect(&m_store, &ClipStore::clipsChanged, this, [this] {
        scanForMarkers();
        refreshTags();
    });
    connect(&m_store, &ClipStore::availableTagsChanged, this, &FilterSectionView::refreshTags);
    // The marker flag comes first, because refreshTags ends in refreshFilters, which reads
    // m_anyMarker.
    scanForMarkers();
    refreshTags();
}

void FilterSectionView::refreshFilters()
{
    // The reset button is offered only while some filter is active.
    m_showAll->setVisible(m_store.hasActiveFilters());
    const qint64 rating = m_store.filterRating();
    m_ratingRows[0]->setActive(rating == 0);
    for (int i = 1; i < m_ratingRows.size(); ++i)
        m_ratingRows[i]->setActive(rating == 6 - i);
    m_hideUntouched->setOn(m_store.hideUntouched());

    const std::optional<QString> &tag = m_store.filterTag();
    // The block stays visible while a tag filter is set, even when no clip uses that tag any more,
    // so the active filter can still be seen and cleared with "All".
    m_tagBlock->setVisible(!m_shownTags.isEmpty() || tag.has_value());
    m_tagRows[0]->setActive(!tag.has_value());
    for (int i = 1; i < m_tagRows.size(); ++i)
        m_tagRows[i]->setActive(tag == m_tagRows[i]->title());
    // Same rule for markers: the row shows while any clip has one or while the filter is on.
    m_handMarkers->setVisible(m_anyMarker || m_store.filterHandMarkers());
    m_handMarkers->setActive(m_store.filterHandMarkers());
}

void FilterSectionView::refreshTags()
{
    const QStringList &tags = m_store.usedTags();
    // Rows are rebuilt only when the list changed; a clip change that leaves the tags alone keeps
    // the existing rows.
    if (tags != m_shownTags) {
        m_shownTags = tags;
        while (m_tagRows.size() > 1) {
            FilterRow *row = m_tagRows.takeLast();
            m_tagList->removeWidget(row);
            // The row is hidden at once, since deleteLater frees it only when control returns to
            // the event loop.
            row->hide();
            row->deleteLater();
        }
        const FilterRow::ColorSource accent = [this] { return m_settings.accentColor(); };
        for (const QString &tag : tags) {
            auto *row = new FilterRow(tag, tagColor(tag), accent, m_tagBlock);
            connect(row, &FilterRow::activated, this,
                    [this, tag] { m_store.setFilterTag(m_store.filterTag() == tag ? std::nullopt : std::optional<QString>(tag)); });
            m_tagList->addWidget(row);
            row->show();
            // A widget made now would come last in the window's Tab order,
            // after the grid; its place is after the row above it.
            QWidget::setTabOrder(m_tagRows.constLast(), row);
            m_tagRows.append(row);
        }
    }
    // This runs even when the rows stayed, so the active row follows the current tag filter.
    refreshFilters();
}

void FilterSectionView::scanForMarkers()
{
    // Only the marker flag counts; clips with stacked hands ("special") do not.
    m_anyMarker = m_store.clipStats().markerCount > 0;
}
