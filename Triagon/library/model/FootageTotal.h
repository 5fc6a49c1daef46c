#pragma once

#include "library/model/Clip.h"

#include <QString>

// The running time of clips as the toolbar shows it: the sum of the lengths
// that are known, and how many clips have none (a clip whose file could not
// be read yet, or a length that is no number of seconds). Such a clip adds
// nothing, rather than a false 0.
struct FootageTotal
{
    double seconds = 0;
    int clipCount = 0;
    int unknownCount = 0;

    friend bool operator==(const FootageTotal &, const FootageTotal &) = default;

    void add(const Clip &clip);
    // formatTotalDuration of the known seconds: "≥ " before it when it leaves
    // clips out, "Unknown" when no clip's length is known.
    QString text() const;
};
