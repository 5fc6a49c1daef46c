#include "library/model/ExportTotals.h"

#include "library/model/ClipDisplayTexts.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// Whole seconds of a running time, rounded half away from zero. The cap is
// applied to the double before it becomes an integer, so no value (a huge or
// infinite sum, or NaN from a hand-set field) reaches an undefined conversion.
qint64 roundedSeconds(double seconds)
{
    constexpr double cap = 4611686018427387904.0; // 2^62
    if (std::isnan(seconds) || seconds <= 0)
        return 0;
    const double rounded = std::round(seconds);
    return rounded >= cap ? static_cast<qint64>(cap) : static_cast<qint64>(rounded);
}

} // namespace

void ExportTotals::add(const Clip &clip)
{
    ++clipCount;
    if (std::isfinite(clip.duration) && clip.duration > 0)
        duration += clip.duration;
    else
        ++unknownDurationCount;
    constexpr qint64 maxBytes = std::numeric_limits<qint64>::max();
    if (clip.fileSize > 0)
        bytes = clip.fileSize > maxBytes - bytes ? maxBytes : bytes + clip.fileSize;
    else
        ++unknownSizeCount;
}

ExportTotals exportTotals(const QList<Clip> &clips)
{
    ExportTotals totals;
    for (const Clip &clip : clips)
        totals.add(clip);
    return totals;
}

QString ExportTotals::durationText() const
{
    const qint64 t = roundedSeconds(duration);
    QString text;
    if (t >= 3600)
        text = QString::number(t / 3600) + QStringLiteral(" hr ") + QString::number((t % 3600) / 60) + QStringLiteral(" min");
    else if (t >= 60)
        text = QString::number(t / 60) + QStringLiteral(" min ") + QString::number(t % 60) + QStringLiteral(" sec");
    else
        text = QString::number(t) + QStringLiteral(" sec");
    return qualifiedTotal(text, clipCount, unknownDurationCount);
}

// Decimal units (1 kB = 1000 bytes) with one decimal from kilobytes up, as the
// desktop's file manager shows sizes ("1.5 GB", "12.3 MB", "999 bytes"). The
// number follows the user's locale; a single byte reads "1 byte".
QString ExportTotals::sizeText() const
{
    const qint64 b = bytes < 0 ? 0 : bytes;
    return qualifiedTotal(b == 1 ? QStringLiteral("1 byte") : QLocale().formattedDataSize(b, 1, QLocale::DataSizeSIFormat), clipCount,
                          unknownSizeCount);
}
