#pragma once

#include "library/model/Clip.h"

#include <QList>
#include <QString>

// Totals of a clip list: count, known running time and known bytes, and how
// many clips lack a duration or a size.
struct ExportTotals
{
    int clipCount = 0;
    double duration = 0;
    qint64 bytes = 0;
    int unknownDurationCount = 0;
    int unknownSizeCount = 0;

    friend bool operator==(const ExportTotals &, const ExportTotals &) = default;

    // "12 min 7 sec", "2 hr 2 min" (whole seconds rounded half away from
    // zero), "Unknown" when no clip's duration is known, "≥ " before a total
    // that leaves clips out.
    QString durationText() const;
    // The byte count in decimal units ("1.5 GB"), with "Unknown" and "≥ " as above.
    QString sizeText() const;

    // Counts one more clip: its duration when finite and above zero, its size
    // when above zero; the byte sum saturates at the largest qint64.
    void add(const Clip &clip);
};

// The totals of the clips, added in list order.
ExportTotals exportTotals(const QList<Clip> &clips);
