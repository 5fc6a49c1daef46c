#pragma once

#include "library/model/Clip.h"

#include <QCollatorSortKey>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <vector>

// The positions of a clip list in the file manager's order of the clips'
// names, names that compare equal in list order: the order the grid shows
// when it sorts by name. Kept across changes of the list: each name's
// collation key is made once and kept while the name is there, and clips
// appended to the list (an import's batches) are ordered among themselves
// and merged in, so that such a change costs the keys of its own names, not
// a sort of the whole list.
class NameOrder
{
public:
    // The order of these clips' names.
    const QList<qsizetype> &of(const QList<Clip> &clips);
    // Takes in the names of the clips after those it holds, without a look
    // at those: `clips` is the list it was given before with clips appended.
    // Their keys are made now; the order takes them in when next asked for.
    void takeIn(const QList<Clip> &clips);

    // Whether the clip at position `a` of the list last taken in comes
    // before the one at `b` (names that compare equal do not).
    bool before(qsizetype a, qsizetype b) const { return m_keys[size_t(a)].compare(m_keys[size_t(b)]) < 0; }

private:
    void mergeNew();
    void rebuild(const QList<Clip> &clips);

    // The names taken in, by position, with their keys.
    QStringList m_names;
    std::vector<QCollatorSortKey> m_keys;
    // The order of the first `m_ordered` of them.
    QList<qsizetype> m_order;
    qsizetype m_ordered = 0;
    // Keys of one locale's collation do not compare with another's.
    QLocale m_locale;
};
