#include "library/NameOrder.h"

#include "library/model/FinderOrder.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

// The same text buffer is the same name; a name held here keeps its buffer
// alive, so no other name can take its place there.
bool sameName(const QString &was, const QString &is)
{
    return (was.constData() == is.constData() && was.size() == is.size()) || was == is;
}

} // namespace

const QList<qsizetype> &NameOrder::of(const QList<Clip> &clips)
{
    const qsizetype kept = std::min(m_names.size(), clips.size());
    qsizetype same = 0;
    while (same < kept && sameName(m_names.at(same), clips.at(same).filename))
        ++same;
    if (same == m_names.size()) {
        takeIn(clips);
        mergeNew();
    } else {
        rebuild(clips);
    }
    return m_order;
}

void NameOrder::takeIn(const QList<Clip> &clips)
{
    if (m_locale != QLocale()) {
        m_locale = QLocale();
        m_names.clear();
        m_keys.clear();
        m_order.clear();
        m_ordered = 0;
    }
    for (qsizetype i = m_names.size(); i < clips.size(); ++i) {
        m_names.append(clips.at(i).filename);
        m_keys.push_back(FinderOrder::sortKey(clips.at(i).filename));
    }
}

void NameOrder::mergeNew()
{
    // The new names among themselves, then merged into the order: on equal
    // names the one further up the list (the order's) goes first, as a
    // stable sort of the whole list would have it.
    if (m_ordered == m_names.size())
        return;
    const auto earlier = [this](qsizetype a, qsizetype b) { return before(a, b); };
    QList<qsizetype> added(m_names.size() - m_ordered);
    std::iota(added.begin(), added.end(), m_ordered);
    std::stable_sort(added.begin(), added.end(), earlier);
    QList<qsizetype> merged;
    merged.reserve(m_names.size());
    std::merge(m_order.cbegin(), m_order.cend(), added.cbegin(), added.cend(), std::back_inserter(merged), earlier);
    m_order = std::move(merged);
    m_ordered = m_names.size();
}

void NameOrder::rebuild(const QList<Clip> &clips)
{
    // Names that stayed keep their keys (a rename or a removal makes none
    // for the others).
    QHash<QString, qsizetype> known;
    known.reserve(m_names.size());
    for (qsizetype i = 0; i < m_names.size(); ++i)
        known.insert(m_names.at(i), i);
    QStringList names;
    names.reserve(clips.size());
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(clips.size()));
    for (const Clip &clip : clips) {
        const auto it = known.constFind(clip.filename);
        keys.push_back(it != known.constEnd() ? m_keys[size_t(*it)] : FinderOrder::sortKey(clip.filename));
        names.append(clip.filename);
    }
    m_names = std::move(names);
    m_keys = std::move(keys);
    QList<qsizetype> order(clips.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) { return before(a, b); });
    m_order = std::move(order);
    m_ordered = m_names.size();
}
