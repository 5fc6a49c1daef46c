/*
 * Adds known clip lengths and counts the clips without one, then formats the sum through the
 * shared display helpers.
 */
#include "library/model/FootageTotal.h"

#include "library/model/ClipDisplayTexts.h"

void FootageTotal::add(const Clip &clip)
{
    ++clipCount;
    // A known but negative length also counts as unknown.
    if (clip.isDurationKnown() && clip.duration >= 0)
        seconds += clip.duration;
    else
        ++unknownCount;
}

QString FootageTotal::text() const
{
    return qualifiedTotal(formatTotalDuration(seconds), clipCount, unknownCount);
}
