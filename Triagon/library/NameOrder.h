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

    // Whether the clip at position `a` of the list last ordered comes before
    // the one at `b` (names that compare equal do not).
    bool before(qsizetype a, qsizetype b) const { return m_keys[size_t(a)].compare(m_keys[size_t(b)]) < 0; }

private:
    void appendFrom(const QList<Clip> &clips, qsizetype first);
    void rebuild(const QList<Clip> &clips);

    QList<qsizetype> m_order;
    // The names the order was made of, by position, with their keys.
    QStringList m_names;
    std::vector<QCollatorSortKey> m_keys;
    // Keys of one locale's collation do not compare with another's.
    QLocale m_locale;
};
