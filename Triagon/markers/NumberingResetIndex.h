#pragma once

#include "library/model/Clip.h"
#include "library/model/NumberingReset.h"
#include "markers/MarkerDetector.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

// The numbering resets of a clip list, kept while the list grows at its
// end (an import's batches): each clip's folder, source and file number are
// read once, when it is taken in, and only the sequences that clips joined
// are looked at again; a sequence keeps its shooting order and takes each
// new clip into it where it belongs. What the resets are is
// MarkerDetector::numberingResets's rule.
class NumberingResetIndex
{
public:
    // Takes in the clips after those it holds: `clips` is the list it was
    // given before with clips appended (all of it the first time).
    void append(const QList<Clip> &clips);
    // How many clips, from the first, it holds.
    qsizetype size() const { return qsizetype(m_clips.size()); }
    void clear();
    // The resets among the clips it holds, sorted by the first clip's UUID
    // text; valid until the next change.
    const QList<NumberingReset> &resets();
    // Whether its collation keys are those of the locale now in use.
    bool isOfCurrentLocale() const { return m_locale == QLocale(); }

    // The positions of the clips in shooting order (MarkerDetector::sequenceOrder).
    static QList<qsizetype> sequenceOrder(const QList<Clip> &clips, bool useDates);

private:
    // What the rule reads of one clip.
    struct ClipFacts
    {
        QUuid id;
        std::optional<QUuid> reviewedPrevious; // the clip a review of this one settles
        qint64 date = 0;                       // milliseconds; the smallest value without a date
        bool hasDate = false;
        bool missing = false;
        qsizetype folder = 0;
        std::optional<MarkerDetector::ClipNumber> number;
        QString name; // the file's own name
        std::optional<QCollatorSortKey> nameKey;
    };
    struct FolderFacts
    {
        QString path; // decoded
        QString text; // encoded, to tell apart folders whose paths compare equal
        std::optional<MarkerDetector::CameraFolder> camera;
        std::optional<QCollatorSortKey> pathKey;
    };
    // The clips of one source: one camera's sequence.
    struct Group
    {
        bool cameraFolders = false;
        QList<qsizetype> members; // positions, in list order
        qsizetype undated = 0;
        // The first `ordered` members in shooting order, by date or not.
        std::vector<qsizetype> order;
        qsizetype ordered = 0;
        bool orderedByDate = false;
        QList<NumberingReset> resets;
    };

    void takeIn(const Clip &clip);
    void makeKeys(qsizetype clip);
    bool earlier(qsizetype a, qsizetype b, bool byDate) const;
    void placeMembers(Group &group, bool byDate);
    void findResets(Group &group);

    std::vector<ClipFacts> m_clips;
    std::vector<FolderFacts> m_folders;
    QHash<QUrl, qsizetype> m_folderIndex;
    std::vector<Group> m_groups; // in order of first appearance
    QHash<MarkerDetector::Source, qsizetype> m_groupIndex;
    QSet<qsizetype> m_changedGroups;
    QList<NumberingReset> m_resets;
    QLocale m_locale;
};
