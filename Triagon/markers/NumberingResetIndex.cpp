/*
 * Keeps what the numbering-reset rule needs to know about each clip (id, date, file number,
 * folder) in m_clips, in list order. Facts about each folder are stored once and shared through
 * m_folderIndex. Clips are grouped by source through m_groupIndex. Each clip taken in marks its
 * group in m_changedGroups, and resets() reorders and rescans only those groups before gathering
 * every group's resets into one list. Collation keys are made lazily by makeKeys and must exist
 * before earlier() compares two clips, because earlier() reads them without checking. A change of
 * locale drops every key and forces each group to be sorted whole again.
 */
#include "markers/NumberingResetIndex.h"

#include "library/model/FinderOrder.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

// Also takes the current locale again, and leaves size() at 0 so the next append takes in the
// whole list.
void NumberingResetIndex::clear()
{
    m_clips.clear();
    m_folders.clear();
    m_folderIndex.clear();
    m_groups.clear();
    m_groupIndex.clear();
    m_changedGroups.clear();
    m_resets.clear();
    m_locale = QLocale();
}

// Starting at size() skips the clips already held; a list no longer than size() adds nothing.
void NumberingResetIndex::append(const QList<Clip> &clips)
{
    for (qsizetype i = size(); i < clips.size(); ++i)
        takeIn(clips.at(i));
}

void NumberingResetIndex::takeIn(const Clip &clip)
{
    // Read before the push_back at the end, so a clip's index in m_clips equals its position in
    // the list.
    const qsizetype position = size();
    ClipFacts facts;
    facts.id = clip.id;
    if (clip.numberingResetReview)
        facts.reviewedPrevious = clip.numberingResetReview->previousClipID;
    facts.hasDate = clip.recordedAt && clip.recordedAt->isValid();
    // An undated clip gets the smallest qint64, so a sort by date puts it before every dated clip.
    facts.date = facts.hasDate ? clip.recordedAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    facts.missing = clip.isMissing;
    facts.name = clip.urlFileName();
    facts.number = MarkerDetector::clipNumber(facts.name);

    // A folder's facts and source are worked out for its first clip only.
    const QUrl folder = MarkerDetector::folderURL(clip.url);
    auto known = m_folderIndex.constFind(folder);
    if (known == m_folderIndex.constEnd()) {
        // Created on the folder's first clip; later clips of the folder only store its index into
        // m_folders.
        FolderFacts where{folder.path(QUrl::FullyDecoded), folder.toString(QUrl::FullyEncoded), MarkerDetector::cameraFolder(folder), {}};
        known = m_folderIndex.insert(folder, qsizetype(m_folders.size()));
        m_folders.push_back(std::move(where));
    }
    facts.folder = *known;
    const MarkerDetector::Source source = MarkerDetector::sourceOf(folder, m_folders[size_t(facts.folder)].camera);
    auto group = m_groupIndex.constFind(source);
    if (group == m_groupIndex.constEnd()) {
        group = m_groupIndex.insert(source, qsizetype(m_groups.size()));
        m_groups.push_back(Group{});
        // Set once, when the group is created, from the source's cameraFolderSuffix.
        m_groups.back().cameraFolders = source.cameraFolderSuffix.has_value();
    }
    Group &joined = m_groups[size_t(*group)];
    joined.members.append(position);
    // A group with any undated member cannot be ordered by date (see findResets).
    if (!facts.hasDate)
        ++joined.undated;
    m_changedGroups.insert(*group);
    m_clips.push_back(std::move(facts));
}

const QList<NumberingReset> &NumberingResetIndex::resets()
{
    // m_locale is compared with the locale now in use, so a change of locale since the keys were
    // made is caught on the next call.
    if (!isOfCurrentLocale()) {
        // Every order is made again with the keys of the new locale.
        m_locale = QLocale();
        for (ClipFacts &clip : m_clips)
            clip.nameKey.reset();
        for (FolderFacts &folder : m_folders)
            folder.pathKey.reset();
        for (qsizetype g = 0; g < qsizetype(m_groups.size()); ++g) {
            // Setting ordered to 0 makes placeMembers sort the whole group, which it must do
            // because the old keys were just dropped.
            m_groups[size_t(g)].ordered = 0;
            m_changedGroups.insert(g);
        }
    }
    // With nothing changed, the list built last time is returned as it is.
    if (m_changedGroups.isEmpty())
        return m_resets;
    for (const qsizetype g : std::as_const(m_changedGroups))
        findResets(m_groups[size_t(g)]);
    m_changedGroups.clear();
    std::vector<std::pair<QString, NumberingReset>> all;
    for (const Group &group : m_groups) {
        for (const NumberingReset &reset : group.resets)
            all.emplace_back(uuidText(reset.firstClipID), reset);
    }
    // The sort is stable, so two resets with the same first-clip text keep the order of their
    // groups.
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    m_resets.clear();
    m_resets.reserve(qsizetype(all.size()));
    for (const auto &[text, reset] : all)
        m_resets.append(reset);
    return m_resets;
}

void NumberingResetIndex::makeKeys(qsizetype clip)
{
    ClipFacts &facts = m_clips[size_t(clip)];
    // Folder keys are shared, so a folder's path is collated once, however many clips it holds.
    if (!facts.nameKey)
        facts.nameKey = FinderOrder::sortKey(facts.name);
    FolderFacts &folder = m_folders[size_t(facts.folder)];
    if (!folder.pathKey)
        folder.pathKey = FinderOrder::sortKey(folder.path);
}

// The shooting order: by date when the sequence uses dates, then by folder
// path and file name in Finder order, then by position. A total order over
// whole keys, so that sorting is well defined for any clips (folders whose
// paths compare equal in Finder order are kept apart by their exact text).
bool NumberingResetIndex::earlier(qsizetype a, qsizetype b, bool byDate) const
{
    const ClipFacts &x = m_clips[size_t(a)];
    const ClipFacts &y = m_clips[size_t(b)];
    if (byDate && x.date != y.date)
        return x.date < y.date;
    if (x.folder != y.folder) {
        const FolderFacts &xf = m_folders[size_t(x.folder)];
        const FolderFacts &yf = m_folders[size_t(y.folder)];
        // The pathKey and nameKey dereferences below require that makeKeys ran for both clips.
        if (const int c = xf.pathKey->compare(*yf.pathKey))
            return c < 0;
        if (const int c = QString::compare(xf.text, yf.text))
            return c < 0;
    }
    if (const int c = x.nameKey->compare(*y.nameKey))
        return c < 0;
    // Position is the last tie-break, so two different clips never compare equal.
    return a < b;
}

void NumberingResetIndex::placeMembers(Group &group, bool byDate)
{
    const qsizetype count = group.members.size();
    const auto before = [this, byDate](qsizetype a, qsizetype b) { return earlier(a, b, byDate); };
    // A few clips joining a long sequence each go where they belong; a
    // sequence seen for the first time, or in another order, is sorted whole.
    if (group.ordered == 0 || group.orderedByDate != byDate || count - group.ordered > group.ordered) {
        group.order.assign(group.members.cbegin(), group.members.cend());
        for (const qsizetype clip : group.order)
            makeKeys(clip);
        std::sort(group.order.begin(), group.order.end(), before);
    } else {
        // Every joining clip lies after the ones in the order, so none
        // compares equal to one of them.
        for (qsizetype i = group.ordered; i < count; ++i) {
            const qsizetype clip = group.members.at(i);
            makeKeys(clip);
            group.order.insert(std::upper_bound(group.order.begin(), group.order.end(), clip, before), clip);
        }
    }
    group.ordered = count;
    group.orderedByDate = byDate;
}

void NumberingResetIndex::findResets(Group &group)
{
    group.resets.clear();
    // The pattern spans four clips in shooting order, so a smaller group has no resets. They were
    // just cleared, so it reports none.
    if (group.members.size() < 4)
        return;
    // Dates are used when every clip of the sequence has one; a plain folder
    // without them has no order to go by.
    const bool useDates = group.undated == 0;
    if (!useDates && !group.cameraFolders)
        return;
    placeMembers(group, useDates);

    // Two file numbers follow each other when they share prefix, suffix and extension and the
    // second is the first plus one. The max check keeps value + 1 from overflowing.
    const auto consecutive = [](const ClipFacts &a, const ClipFacts &b) {
        const auto &first = a.number;
        const auto &second = b.number;
        return first && second && first->prefix == second->prefix && first->suffix == second->suffix && first->ext == second->ext
               && first->value != std::numeric_limits<qint64>::max() && second->value == first->value + 1;
    };
    const std::vector<qsizetype> &order = group.order;
    for (size_t i = 0; i + 3 < order.size(); ++i) {
        const ClipFacts &c0 = m_clips[size_t(order[i])];
        const ClipFacts &c1 = m_clips[size_t(order[i + 1])];
        const ClipFacts &c2 = m_clips[size_t(order[i + 2])];
        const ClipFacts &c3 = m_clips[size_t(order[i + 3])];
        if (c0.missing || c1.missing || c2.missing || c3.missing)
            continue;
        // The window needs a consecutive pair on each side of the reset, and each pair must lie
        // within one folder.
        if (!consecutive(c0, c1) || !consecutive(c2, c3))
            continue;
        if (c0.folder != c1.folder || c2.folder != c3.folder)
            continue;
        const MarkerDetector::ClipNumber &before = *c1.number;
        const MarkerDetector::ClipNumber &after = *c2.number;
        if (before.prefix != after.prefix || before.suffix != after.suffix || before.ext != after.ext || before.digits != after.digits)
            continue;
        // The number after the reset must be small and the one before it at least ten times the
        // next value. Example: before 123, after 2 passes, since 2 ≤ 9 and 123 ≥ 30. Before 25,
        // after 2 is skipped, since 25 < 30.
        if (after.value > 9 || before.value < (after.value + 1) * 10)
            continue;
        // A review already made for this pair keeps it from being reported again.
        if (c2.reviewedPrevious && *c2.reviewedPrevious == c1.id)
            continue;
        const auto &camera1 = m_folders[size_t(c1.folder)].camera;
        const auto &camera2 = m_folders[size_t(c2.folder)].camera;
        const bool sameFolderByDate = useDates && c1.folder == c2.folder;
        // Across folders, a reset is accepted only when the second folder is the next numbered
        // camera folder with the same root and suffix.
        const bool nextCameraFolder = camera1 && camera2 && camera1->root == camera2->root && camera1->suffix == camera2->suffix
                                      && camera2->number == camera1->number + 1;
        if (!sameFolderByDate && !nextCameraFolder)
            continue;
        // With dates, all four clips must be strictly later one after another.
        if (useDates && !(c0.date < c1.date && c1.date < c2.date && c2.date < c3.date))
            continue;
        group.resets.append(NumberingReset{c1.id, c2.id});
    }
}

QList<qsizetype> NumberingResetIndex::sequenceOrder(const QList<Clip> &clips, bool useDates)
{
    NumberingResetIndex index;
    index.append(clips);
    QList<qsizetype> order(clips.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Every key is made before sorting because earlier() reads the keys of any two clips it
    // compares.
    for (const qsizetype clip : std::as_const(order))
        index.makeKeys(clip);
    std::sort(order.begin(), order.end(), [&index, useDates](qsizetype a, qsizetype b) { return index.earlier(a, b, useDates); });
    return order;
}
