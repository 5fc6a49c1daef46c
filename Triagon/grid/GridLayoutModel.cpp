/*
 * Computes the clip grid's geometry. setSections and setGeometry only store their inputs, and
 * relayout must run after them before any query. relayout turns those inputs into column width,
 * cells, rows, headers and content height in one top-to-bottom pass. A card's measured height,
 * kept per section title and clip, replaces the estimate until the column width changes. Band
 * queries binary-search the rows or headers, and firstCellOf builds a lazy clip-to-cell index that
 * relayout discards.
 */
#include "grid/GridLayoutModel.h"

#include <algorithm>
#include <cmath>

void GridLayoutModel::setSections(QList<Section> sections, bool showHeaders)
{
    m_sections = std::move(sections);
    m_showHeaders = showHeaders;
}

void GridLayoutModel::setGeometry(qreal width, int columns, double tileAspectRatio, qreal headerHeight)
{
    // A non-finite width counts as 0; relayout then floors the column width at 10.
    m_width = std::isfinite(width) ? width : 0;
    m_columns = std::max(columns, 1);
    // A zero, negative or NaN ratio falls back to 16:9.
    m_aspect = std::isfinite(tileAspectRatio) && tileAspectRatio > 0 ? tileAspectRatio : 16.0 / 9.0;
    m_headerHeight = headerHeight;
}

qreal GridLayoutModel::estimatedCellHeight(qreal width, int columns, double tileAspectRatio)
{
    const int c = std::max(columns, 1);
    const double a = tileAspectRatio > 0 ? tileAspectRatio : 16.0 / 9.0;
    // Example: width 1000 and 3 columns give (1000 − 40 − 32) / 3 ≈ 309.3; at 16:9 that is 174
    // tall, plus 70, giving 244.
    const double w = (width - 2 * padding - spacing * (c - 1)) / c;
    const double h = w / a + 70;
    // The floor of 80 covers very narrow widths, and also results that are not finite.
    return std::isfinite(h) ? std::max(h, 80.0) : 80.0;
}

bool GridLayoutModel::recordMeasuredHeight(const CellKey &key, qreal height)
{
    // Written as !(height > 0) so that NaN is rejected along with zero and negative values;
    // infinity is rejected by the second test.
    if (!(height > 0) || !std::isfinite(height))
        return false;
    // operator[] inserts a 0 entry when the key is new, so a first valid height always reports a
    // change.
    qreal &stored = m_measured[key.section][key.clipID];
    if (stored == height)
        return false;
    stored = height;
    return true;
}

std::optional<qreal> GridLayoutModel::measuredHeight(const CellKey &key) const
{
    const auto section = m_measured.constFind(key.section);
    if (section == m_measured.constEnd())
        return std::nullopt;
    const auto it = section->constFind(key.clipID);
    if (it == section->constEnd())
        return std::nullopt;
    return *it;
}

GridLayoutModel::CellKey GridLayoutModel::keyOf(int cellIndex) const
{
    // The index must come from the current layout; at() does not extend the list.
    const Cell &cell = m_cells.at(cellIndex);
    return CellKey{m_sections.at(cell.section).title, cell.clipID};
}

void GridLayoutModel::relayout()
{
    const int c = m_columns;
    // Measured heights are only valid for this width, hence the comparison that follows.
    m_columnWidth = std::max<qreal>(10, (m_width - 2 * padding - spacing * (c - 1)) / c);
    // A card's height follows its width: heights measured at another width
    // would give wrong placeholders, so they are forgotten.
    if (m_columnWidth != m_measuredForWidth) {
        m_measured.clear();
        m_measuredForWidth = m_columnWidth;
    }
    const qreal estimate = estimatedHeight();

    m_cells.clear();
    m_rows.clear();
    m_headers.clear();
    // Cell indices change with this pass, so the lazy clip index is rebuilt on next use.
    m_firstCell.reset();
    qsizetype total = 0;
    for (const Section &section : std::as_const(m_sections))
        total += section.clipIDs.size();
    m_cells.reserve(total);

    qreal y = padding;
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections.at(s);
        if (m_showHeaders) {
            // Section spacing goes only between sections, never above the first.
            if (s > 0)
                y += sectionSpacing;
            m_headers.append(Header{s, section.title, section.clipIDs.size(),
                                    QRectF(padding, y, std::max<qreal>(0, m_width - 2 * padding), m_headerHeight)});
            y += m_headerHeight + headerGap;
        }
        // Looked up by title, so sections sharing a title share measured heights.
        const auto measured = m_measured.constFind(section.title);
        const bool anyMeasured = measured != m_measured.constEnd();
        const int count = static_cast<int>(section.clipIDs.size());
        for (int rowStart = 0; rowStart < count; rowStart += c) {
            const int rowEnd = std::min(rowStart + c, count);
            qreal rowHeight = 0;
            const qsizetype firstOfRow = m_cells.size();
            for (int i = rowStart; i < rowEnd; ++i) {
                const QUuid &id = section.clipIDs.at(i);
                qreal h = estimate;
                if (anyMeasured) {
                    const auto it = measured->constFind(id);
                    if (it != measured->constEnd())
                        h = *it;
                }
                // A row is as tall as its tallest card.
                rowHeight = std::max(rowHeight, h);
                const int column = i - rowStart;
                m_cells.append(Cell{id, s, QRectF(padding + column * (m_columnWidth + spacing), y, m_columnWidth, h)});
            }
            // A short card in a row is centred vertically like the grid's cells.
            for (qsizetype k = firstOfRow; k < m_cells.size(); ++k) {
                QRectF &r = m_cells[k].rect;
                // Example: a 200-tall card in a 244-tall row moves down by 22.
                r.moveTop(y + (rowHeight - r.height()) / 2);
            }
            m_rows.append(Row{y, y + rowHeight, static_cast<int>(firstOfRow), static_cast<int>(m_cells.size())});
            y += rowHeight;
            // No spacing after a section's last row; the next header's sectionSpacing takes its
            // place.
            if (rowEnd < count)
                y += spacing;
        }
        if (!m_showHeaders)
            break; // the flat grid has exactly one section
    }
    // With no cells and no headers, y is still the padding, so the content is 40 tall.
    m_contentHeight = y + padding;
}

std::pair<int, int> GridLayoutModel::cellsInBand(qreal top, qreal bottom) const
{
    // First row whose bottom lies strictly below top. For rows 20–264 and 280–524 and band (264,
    // 300), the first row is skipped because its bottom equals 264.
    const auto first = std::upper_bound(m_rows.cbegin(), m_rows.cend(), top,
                                        [](qreal value, const Row &row) { return value < row.bottom; });
    // Searching from first, last is the first row whose top is at or below bottom; in the example
    // the second row's top 280 is above 300, so last is the end.
    const auto last = std::lower_bound(first, m_rows.cend(), bottom, [](const Row &row, qreal value) { return row.top < value; });
    // No row overlaps the band, so the answer is an empty run.
    if (first == last)
        return {0, 0};
    // Rows hold contiguous cell runs, so the first row's start and the last row's end bound every
    // cell between.
    return {first->firstCell, (last - 1)->endCell};
}

std::pair<int, int> GridLayoutModel::headersInBand(qreal top, qreal bottom) const
{
    const auto first = std::upper_bound(m_headers.cbegin(), m_headers.cend(), top,
                                        [](qreal value, const Header &h) { return value < h.rect.bottom(); });
    const auto last = std::lower_bound(first, m_headers.cend(), bottom, [](const Header &h, qreal value) { return h.rect.top() < value; });
    // Same open-band test on header rectangles; equal indices mean no header overlaps.
    return {static_cast<int>(first - m_headers.cbegin()), static_cast<int>(last - m_headers.cbegin())};
}

int GridLayoutModel::firstCellOf(const QUuid &clipID) const
{
    if (!m_firstCell) {
        QHash<QUuid, int> first;
        first.reserve(m_cells.size());
        // Backwards, so that the first cell of a clip is the one kept.
        for (int i = static_cast<int>(m_cells.size()) - 1; i >= 0; --i)
            first.insert(m_cells.at(i).clipID, i);
        m_firstCell = std::move(first);
    }
    // -1 for a clip that has no cell in the current layout.
    return m_firstCell->value(clipID, -1);
}

int GridLayoutModel::cellOf(const CellKey &key) const
{
    // A clip's cells follow one another in section order from its first.
    for (int i = firstCellOf(key.clipID); i >= 0 && i < m_cells.size(); ++i) {
        // Compares section title and clip; a -1 from firstCellOf skips the loop, and the scan may
        // run to the last cell.
        if (keyOf(i) == key)
            return i;
    }
    return -1;
}
