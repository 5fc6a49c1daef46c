/*
 * Turns clip data into the toolbar's display strings: codec names from four-character codes,
 * whole-second durations, and totals marked when some clips lack a value. truncatedSeconds feeds
 * formatTotalDuration, and qualifiedTotal wraps an already formatted total with "Unknown" or "≥ "
 * from the clip and unknown counts.
 */
#include "library/model/ClipDisplayTexts.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <limits>

qint64 truncatedSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    // Just below the largest qint64, so the cast below stays in range; 3.9 gives 3 and -3.9 gives
    // -3.
    constexpr double limit = 9.2e18;
    if (seconds >= limit)
        return static_cast<qint64>(limit);
    if (seconds <= -limit)
        return -static_cast<qint64>(limit);
    return static_cast<qint64>(std::trunc(seconds));
}

QString codecName(quint32 fourCC)
{
    switch (fourCC) {
    case 0x61766331:
        return QStringLiteral("H.264"); // avc1
    case 0x68766331:
        return QStringLiteral("HEVC"); // hvc1
    case 0x6D757861:
        return QStringLiteral("HEVC Alpha"); // muxa
    case 0x6D703476:
        return QStringLiteral("MPEG-4"); // mp4v
    case 0x6A706567:
        return QStringLiteral("MJPEG"); // jpeg
    case 0x61706368:
        return QStringLiteral("ProRes 422 HQ"); // apch
    case 0x6170636E:
        return QStringLiteral("ProRes 422"); // apcn
    case 0x61706373:
        return QStringLiteral("ProRes 422 LT"); // apcs
    case 0x6170636F:
        return QStringLiteral("ProRes 422 Proxy"); // apco
    case 0x61703468:
        return QStringLiteral("ProRes 4444"); // ap4h
    case 0x61703478:
        return QStringLiteral("ProRes 4444 XQ"); // ap4x
    default:
        break;
    }
    QString text;
    // Unlisted codes are spelled out one byte per character, highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        text.append(QChar(static_cast<char16_t>((fourCC >> shift) & 0xFF)));
    // Trim tabs and space separators only.
    auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    // Only the ends are trimmed, so a tag ending in a space byte, such as "abc ", shows as "abc".
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    text = text.mid(start, end - start);
    // A tag with a NUL, a control or an invisible format byte is not a name
    // anyone could read; showing those bytes would only garble the card.
    const bool printable = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
    return text.isEmpty() || !printable ? QStringLiteral("Unknown") : text;
}

QString formatTotalDuration(double seconds)
{
    const qint64 t = truncatedSeconds(seconds);
    // Minutes keep counting past 60 below the threshold: 725 gives "12m 5s" and 3659 gives "60m
    // 59s".
    if (t < 3660)
        return QString::number(t / 60) + QStringLiteral("m ") + QString::number(t - 60 * (t / 60)) + QStringLiteral("s");
    // 3725 gives 1 hour and (62 % 60) = 2 minutes, that is "1h 2m"; leftover seconds are dropped.
    return QString::number(t / 3600) + QStringLiteral("h ") + QString::number((t / 60) % 60) + QStringLiteral("m");
}

QString qualifiedTotal(const QString &text, int count, int unknown)
{
    // With no clips at all (count 0), the plain text comes back rather than "Unknown".
    if (count >= 1 && unknown == count)
        return QStringLiteral("Unknown");
    return unknown >= 1 ? QString(QChar(0x2265)) + QLatin1Char(' ') + text : text;
}
