#include "media/container/PictureSpacing.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Rates cameras and encoders write, tried where the time base blurs the spacing.
constexpr AVRational commonRates[] = {{24000, 1001}, {24, 1},        {25, 1},  {30000, 1001}, {30, 1}, {48, 1}, {50, 1}, {60000, 1001},
                                      {60, 1},       {120000, 1001}, {120, 1}, {240, 1},      {15, 1}, {12, 1}, {10, 1}};

// Below this share of pictures off the usual spacing, those are gaps or
// rounding in the file, not a spacing the time base cannot hold.
constexpr double blurredShare = 0.1;
// Spacings this close to the usual one (or a tick) are that spacing,
// blurred by the time base or the recorder's clock.
constexpr double blurredBy = 0.05;

// The first rate the file states; 0 when it states none.
double firstStated(const std::vector<AVRational> &statedRates)
{
    for (const AVRational rate : statedRates) {
        if (rate.num > 0 && rate.den > 0)
            return av_q2d(rate);
    }
    return 0;
}

struct Step
{
    double ticks = 0;      // the spacing most pictures share, in ticks
    AVRational rate{0, 1}; // that spacing as the rate it was matched to, when one was
};

// The usual spacing of `deltas` (sorted copies are made), when most share one.
std::optional<Step> sharedStep(const std::vector<qint64> &deltas, double tick, const std::vector<AVRational> &statedRates)
{
    std::vector<qint64> sorted = deltas;
    std::sort(sorted.begin(), sorted.end());
    qint64 mode = sorted.front();
    size_t modeCount = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        if (j - i > modeCount) {
            modeCount = j - i;
            mode = sorted[i];
        }
        i = j;
    }
    const qint64 blur = std::max<qint64>(1, qint64(double(mode) * blurredBy));
    size_t shared = 0;
    size_t runs = 0;
    double sum = 0;
    qint64 low = mode;
    qint64 high = mode;
    bool inRun = false;
    for (const qint64 delta : deltas) {
        const bool near = std::llabs(delta - mode) <= blur;
        if (near) {
            ++shared;
            sum += double(delta);
            runs += inRun ? 0 : 1;
            low = std::min(low, delta);
            high = std::max(high, delta);
        }
        inRun = near;
    }
    if (2 * shared <= deltas.size())
        return std::nullopt;
    if (double(shared - modeCount) < blurredShare * double(shared))
        return Step{double(mode), {0, 1}};
    // Each unbroken run of spacings is off in all by at most as much as
    // they differ (a tick, where the time base blurs them): so is their
    // sum, and a rate fits when its spacing lies that close to the mean.
    const double mean = sum / double(shared);
    const double slack = double(runs) * double(std::max<qint64>(1, high - low)) / double(shared) + 1e-9;
    const auto ticksOf = [tick](AVRational rate) { return 1.0 / (av_q2d(rate) * tick); };
    for (const AVRational rate : statedRates) {
        if (rate.num > 0 && rate.den > 0 && std::abs(ticksOf(rate) - mean) <= slack)
            return Step{ticksOf(rate), rate};
    }
    std::optional<Step> best;
    for (const AVRational rate : commonRates) {
        const double distance = std::abs(ticksOf(rate) - mean);
        if (distance <= slack && (!best || distance < std::abs(best->ticks - mean)))
            best = Step{ticksOf(rate), rate};
    }
    return best ? *best : Step{mean, {0, 1}};
}

} // namespace

PictureSpacing PictureSpacing::measure(std::vector<Picture> pictures, AVRational timeBase, const std::vector<AVRational> &statedRates)
{
    PictureSpacing result;
    const double tick = av_q2d(timeBase);
    if (pictures.empty() || !(tick > 0) || !std::isfinite(tick))
        return result;
    const auto earlier = [](const Picture &a, const Picture &b) { return a.time < b.time; };
    if (!std::is_sorted(pictures.begin(), pictures.end(), earlier))
        std::sort(pictures.begin(), pictures.end(), earlier);
    // The same time twice is one picture (a doubled timestamp).
    pictures.erase(std::unique(pictures.begin(), pictures.end(), [](const Picture &a, const Picture &b) { return a.time == b.time; }),
                   pictures.end());
    result.m_count = int(pictures.size());
    std::vector<qint64> deltas;
    deltas.reserve(pictures.size());
    for (size_t i = 1; i < pictures.size(); ++i)
        deltas.push_back(pictures[i].time - pictures[i - 1].time);

    std::optional<Step> step = deltas.empty() ? std::nullopt : sharedStep(deltas, tick, statedRates);
    // The last picture lasts its own duration, else the usual spacing (the
    // median one where none is shared), else what the file states.
    double lastTicks = double(pictures.back().duration);
    if (!(lastTicks > 0) && step) {
        lastTicks = step->ticks;
    } else if (!(lastTicks > 0) && !deltas.empty()) {
        std::vector<qint64> sorted = deltas;
        std::nth_element(sorted.begin(), sorted.begin() + qsizetype(sorted.size() / 2), sorted.end());
        lastTicks = double(sorted[sorted.size() / 2]);
    } else if (!(lastTicks > 0) && firstStated(statedRates) > 0) {
        lastTicks = 1.0 / (firstStated(statedRates) * tick);
    }
    const double span = (double(pictures.back().time - pictures.front().time) + lastTicks) * tick;
    result.m_span = std::isfinite(span) && span > 0 ? span : 0;
    double rate = 0;
    if (deltas.empty()) {
        // One picture steps at no rate of its own: the file's, if it states one.
        rate = firstStated(statedRates);
        if (!(rate > 0) && result.m_span > 0)
            rate = 1.0 / result.m_span;
    } else if (step) {
        rate = step->rate.num > 0 ? av_q2d(step->rate) : 1.0 / (step->ticks * tick);
    } else if (result.m_span > 0) {
        rate = double(pictures.size()) / result.m_span;
    }
    result.m_rate = std::isfinite(rate) && rate > 0 ? rate : 0;
    return result;
}
