#pragma once

#include "library/model/ExportTotals.h"
#include "library/model/FootageTotal.h"

// The session summary that the main window shows (the store's clipStats()).
struct ClipStats
{
    int ratedCount = 0;               // rating greater than 0
    int taggedCount = 0;              // at least one tag
    FootageTotal totalDuration;       // every clip
    FootageTotal shortlistedDuration; // the shortlisted clips
    ExportTotals shortlistTotals;     // totals of the shortlisted clips
    bool hasShortlisted = false;
    int exportSkippedCount = 0; // not shortlisted
    int portraitCount = 0;      // width smaller than height
    int totalCount = 0;
    int offlineCount = 0; // the file is missing
    int markerCount = 0;  // flagged as a hand marker (stacked hands do not count)

    friend bool operator==(const ClipStats &, const ClipStats &) = default;
};
