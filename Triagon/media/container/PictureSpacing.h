#pragma once

extern "C" {
#include <libavutil/rational.h>
}

#include <QtGlobal>

#include <vector>

// How a video's pictures lie in time, worked out from their times alone:
// the rate they step at and the span from the first to the end of the last.
//
// The rate is the spacing most pictures share, when most share one (a
// constant-rate file's own rate; dropped or doubled pictures do not move
// it). Where the time base cannot hold that spacing exactly (29.97 pictures
// a second in milliseconds step 33, 33, 34 ms), the spacings differ by a tick
// and the rate is the one the file states, else a common rate, that fits
// them all; else their mean. Where no spacing is shared (a variable rate),
// it is the pictures over their whole span, the last one's duration
// included. No pictures, no rate: 0.
class PictureSpacing
{
public:
    struct Picture
    {
        qint64 time = 0;     // in ticks of the time base
        qint64 duration = 0; // 0 when unknown
    };

    // `pictures` in any order; `statedRates` the rates the file states,
    // the most trusted first.
    static PictureSpacing measure(std::vector<Picture> pictures, AVRational timeBase, const std::vector<AVRational> &statedRates);

    int count() const { return m_count; }
    // Pictures per second; 0 without pictures or a usable time base.
    double frameRate() const { return m_rate; }
    // From the first picture to the end of the last, in seconds; 0 without pictures.
    double spanSeconds() const { return m_span; }

private:
    int m_count = 0;
    double m_rate = 0;
    double m_span = 0;
};
