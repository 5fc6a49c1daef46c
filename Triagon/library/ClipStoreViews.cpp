#include "library/ClipStore.h"

#include "library/model/FinderOrder.h"
#include "library/model/PlainTextOrder.h"
#include "markers/NumberingResetIndex.h"
#include "organize/FolderPlan.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

// ---- Derived views ----------------------------------------------------------------

// The same list as positions in clips(): what the grid lays out, without
// copying a single clip.
const QList<qsizetype> &ClipStore::sortedAndFilteredPositions() const
{
    GrowingCache<QList<qsizetype>> &cache = m_sortedAndFilteredPositionsCache;
    if (cache.value && cache.clips == m_clips.size())
        return *cache.value;

    // The grid reads this after every filter, sort and clip change: the clips
    // are filtered and sorted as positions, and nothing of a clip is copied.
    // Clips appended since the last read are sorted among themselves and
    // merged in: a stable sort of the whole list puts them after the clips
    // they tie with, which lie further up the list.
    const qsizetype first = cache.value ? cache.clips : 0;
    QList<qsizetype> shown;
    shown.reserve(m_clips.size() - first);
    for (qsizetype i = first; i < m_clips.size(); ++i) {
        if (m_view.shows(m_clips[i]))
            shown.append(i);
    }

    std::function<bool(qsizetype, qsizetype)> before;
    switch (m_view.sortOrder) {
    case SortOrder::name: {
        // The clips in name order, filtered: the same as sorting the shown
        // clips stably, since ties keep the store's order in both.
        before = [this](qsizetype a, qsizetype b) { return m_nameOrder.before(a, b); };
        if (first > 0) {
            // The new names' keys are all a merge needs.
            if (m_namesKept)
                m_nameOrder.takeIn(m_clips);
            else
                nameOrder();
            std::stable_sort(shown.begin(), shown.end(), before);
            break;
        }
        const QList<qsizetype> &names = nameOrder();
        QList<qsizetype> sorted;
        if (shown.size() == m_clips.size()) {
            sorted = names;
        } else {
            sorted.reserve(shown.size());
            std::vector<bool> isShown(size_t(m_clips.size()), false);
            for (const qsizetype i : std::as_const(shown))
                isShown[size_t(i)] = true;
            for (const qsizetype i : names) {
                if (isShown[size_t(i)])
                    sorted.append(i);
            }
        }
        shown = std::move(sorted);
        break;
    }
    case SortOrder::duration:
        // Longest first; a clip whose length is not known (not probed yet, or
        // not a number, which would break the order a sort relies on) after
        // every clip whose length is.
        before = [this](qsizetype a, qsizetype b) {
            const auto length = [this](qsizetype i) {
                const Clip &clip = m_clips[i];
                return clip.isDurationKnown() ? clip.duration : -std::numeric_limits<double>::infinity();
            };
            return length(a) > length(b);
        };
        std::stable_sort(shown.begin(), shown.end(), before);
        break;
    case SortOrder::rating:
        before = [this](qsizetype a, qsizetype b) { return m_clips[a].rating > m_clips[b].rating; };
        std::stable_sort(shown.begin(), shown.end(), before);
        break;
    }
    if (first > 0) {
        // On a tie the clip further up the list, the one shown before, goes first.
        QList<qsizetype> merged;
        merged.reserve(cache.value->size() + shown.size());
        std::merge(cache.value->cbegin(), cache.value->cend(), shown.cbegin(), shown.cend(), std::back_inserter(merged), before);
        shown = std::move(merged);
    }
    cache.value = std::move(shown);
    cache.clips = m_clips.size();
    return *cache.value;
}

const QList<qsizetype> &ClipStore::nameOrder() const
{
    m_namesKept = true;
    return m_nameOrder.of(m_clips);
}

// The clips the grid shows: filtered (untouched, rating, tag, hand
// markers) and sorted stably by sortOrder, ties in store order.
const QList<Clip> &ClipStore::sortedAndFilteredClips() const
{
    if (!m_sortedAndFilteredCache) {
        // A clip is large: copied once, into a list of exactly their number.
        const QList<qsizetype> &shown = sortedAndFilteredPositions();
        QList<Clip> result;
        result.reserve(shown.size());
        for (const qsizetype i : shown)
            result.append(m_clips[i]);
        m_sortedAndFilteredCache = std::move(result);
    }
    return *m_sortedAndFilteredCache;
}

const QHash<QUuid, qsizetype> &ClipStore::clipIndex() const
{
    GrowingCache<QHash<QUuid, qsizetype>> &cache = m_clipIndexCache;
    if (!cache.value) {
        cache.value.emplace();
        cache.value->reserve(m_clips.size());
    }
    // In list order, so that of two clips with one id the later wins.
    for (; cache.clips < m_clips.size(); ++cache.clips)
        cache.value->insert(m_clips[cache.clips].id, cache.clips);
    return *cache.value;
}

std::optional<qsizetype> ClipStore::indexOfClip(const QUuid &id) const
{
    const QHash<QUuid, qsizetype> &index = clipIndex();
    const auto it = index.constFind(id);
    if (it == index.constEnd())
        return std::nullopt;
    return *it;
}

const QSet<QString> &ClipStore::carriedTags() const
{
    GrowingCache<QSet<QString>> &cache = m_carriedTagsCache;
    if (!cache.value)
        cache.value.emplace();
    const qsizetype known = cache.value->size();
    for (; cache.clips < m_clips.size(); ++cache.clips) {
        for (const QString &tag : m_clips[cache.clips].tags)
            cache.value->insert(tag);
    }
    // A tag no clip carried before changes the list of used tags.
    if (cache.value->size() != known)
        m_usedTagsCache.reset();
    return *cache.value;
}

// The tags that clips carry: the catalog's first in catalog order, then
// the others in plain text order.
const QStringList &ClipStore::usedTags() const
{
    const QSet<QString> &carried = carriedTags();
    if (m_usedTagsCache)
        return *m_usedTagsCache;
    QStringList result;
    QSet<QString> inCatalog;
    for (const QString &tag : m_availableTags) {
        // A catalog may hold a name twice (default tags are taken as given);
        // the list of used tags names each tag once.
        if (inCatalog.contains(tag))
            continue;
        inCatalog.insert(tag);
        if (carried.contains(tag))
            result.append(tag);
    }
    QStringList others;
    for (const QString &tag : carried) {
        if (!inCatalog.contains(tag))
            others.append(tag);
    }
    PlainTextOrder::sort(others);
    result += others;
    m_usedTagsCache = std::move(result);
    return *m_usedTagsCache;
}

void ClipStore::clearFilters()
{
    setFilterRating(0);
    setFilterTag(std::nullopt);
    setFilterHandMarkers(false);
    setHideUntouched(false);
}

const ClipStore::ClipStats &ClipStore::clipStats() const
{
    GrowingCache<ClipStats> &cache = m_clipStatsCache;
    if (!cache.value)
        cache.value.emplace();
    // One pass in store order; the clips appended since the last read carry
    // the sums on in that order, so that they come out as one pass would.
    ClipStats &stats = *cache.value;
    for (; cache.clips < m_clips.size(); ++cache.clips) {
        const Clip &clip = m_clips[cache.clips];
        if (clip.rating > 0)
            ++stats.ratedCount;
        if (!clip.tags.isEmpty())
            ++stats.taggedCount;
        if (clip.width < clip.height)
            ++stats.portraitCount;
        if (clip.isMissing)
            ++stats.offlineCount;
        if (clip.markerFlag && clip.markerFlag->isMarker())
            ++stats.markerCount;
        if (isShortlisted(clip)) {
            stats.shortlistTotals.add(clip);
            stats.shortlistedDuration.add(clip);
            stats.hasShortlisted = true;
        } else {
            ++stats.exportSkippedCount;
        }
        stats.totalDuration.add(clip);
    }
    stats.totalCount = int(m_clips.size());
    return stats;
}

const QList<MarkerDetector::NumberingReset> &ClipStore::numberingResets() const
{
    // The index holds the clips before the ones appended since it was read.
    if (m_numberingResets->size() > m_clips.size())
        m_numberingResets->clear();
    m_numberingResets->append(m_clips);
    return m_numberingResets->resets();
}

// The planned folders of the shortlisted clips under folderOrganization;
// no value when no clip is shortlisted.
const std::optional<QList<ClipStore::ExportFolder>> &ClipStore::exportPreviewTree() const
{
    if (!m_exportPreviewTreeCache) {
        const QList<Clip> shortlist = clipsInScope(ExportScope::shortlisted);
        if (shortlist.isEmpty())
            m_exportPreviewTreeCache.emplace(std::nullopt);
        else
            m_exportPreviewTreeCache.emplace(FolderPlan::folderPlan(shortlist, m_folderOrganization));
    }
    return *m_exportPreviewTreeCache;
}

// The clips an organize of the scope covers: shortlisted and selected in
// store order, the filtered view as the grid shows it, or all clips.
QList<Clip> ClipStore::clipsInScope(ExportScope scope) const
{
    switch (scope) {
    case ExportScope::shortlisted: {
        QList<Clip> result;
        for (const Clip &clip : m_clips) {
            if (isShortlisted(clip))
                result.append(clip);
        }
        return result;
    }
    case ExportScope::filtered:
        return sortedAndFilteredClips();
    case ExportScope::selected: {
        QList<Clip> result;
        if (m_view.selectedClipIDs.isEmpty())
            return result;
        for (const Clip &clip : m_clips) {
            if (m_view.selectedClipIDs.contains(clip.id))
                result.append(clip);
        }
        return result;
    }
    case ExportScope::all:
        return m_clips;
    }
    return {};
}
