/*
 * Reads one clip's facts through FFmpegFormat. probeClip opens the file while a ReadWatch and a
 * ReadMemory binding are active, and readFacts fills the duration, the video facts and the
 * recording date. If the watch saw the file lost, the result is cleared to hold only that error.
 * probeBytes runs readFacts on bytes in memory, with no watch and no cancellation. The recording
 * date is taken from two metadata keys in turn and parsed into UTC by parseRecordingDate.
 */
#include "media/container/MediaProbe.h"

#include "library/model/ClipDisplayTexts.h"
#include "media/container/FFmpegFormat.h"
#include "media/base/FFmpegFourCC.h"
#include "media/base/ReadMemory.h"
#include "media/base/ReadWatch.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

bool isCancelled(const std::atomic_bool *cancelled)
{
    // A null flag means the probe cannot be cancelled.
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

// The creation date as the camera wrote it: Apple's own key (local time
// with its zone) before the movie header's time.
std::optional<QDateTime> recordingDateOf(const FFmpegFormat &format)
{
    // An empty or unparseable value falls through to the next key, so a malformed Apple date still
    // lets creation_time count.
    for (const char *key : {"com.apple.quicktime.creationdate", "creation_time"}) {
        const QString text = format.metadata(key);
        if (text.isEmpty())
            continue;
        if (auto date = MediaProbe::parseRecordingDate(text))
            return date;
    }
    return std::nullopt;
}

qint64 fileSizeOf(const QString &path)
{
    const QFileInfo info(path);
    // A directory or missing path counts as 0 bytes.
    return info.isFile() ? std::max<qint64>(0, info.size()) : 0;
}

} // namespace

std::optional<QDateTime> MediaProbe::parseRecordingDate(const QString &text)
{
    // The pattern is compiled once and anchored at both ends. The fraction has 1 to 9 digits, and
    // the zone is Z, ±hh, ±hhmm or ±hh:mm.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?(Z|[+-]\\d{2}(?::?\\d{2})?)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    int milliseconds = 0;
    if (match.hasCaptured(7)) {
        // The fraction is padded and cut to three digits, so ".5" gives 500 ms and ".123456" gives
        // 123. Digits past milliseconds are dropped, not rounded.
        const QString fraction = (match.captured(7) + QStringLiteral("00")).left(3);
        milliseconds = fraction.toInt();
    }
    const QTime time(number(4), number(5), number(6), milliseconds);
    // QDate and QTime reject fields the pattern lets through, such as month 13 or hour 24.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = match.captured(8);
    int offsetSeconds = 0;
    if (zone != QLatin1String("Z")) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        // "+05:30" becomes "0530", which is 5 h 30 min or 19800 s. "-03" becomes "03", with
        // minutes 0 and an offset of -10800 s.
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
        // The pattern allows two digits up to 99 for both fields.
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (hours * 3600 + minutes * 60);
    }
    const QDateTime result(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!result.isValid())
        return std::nullopt;
    // "2024-05-01T10:20:30+02:00" gives 08:20:30 UTC.
    return result.toUTC();
}

std::optional<QDateTime> MediaProbe::loadRecordingDate(const QString &path, const std::atomic_bool *cancelled)
{
    if (isCancelled(cancelled))
        return std::nullopt;
    FFmpegFormat format;
    if (!format.open(path, nullptr, false))
        return std::nullopt;
    return recordingDateOf(format);
}

namespace {

// The facts read from an opened file; the file size is the caller's.
void readFacts(const FFmpegFormat &format, ProbeResult &result, const std::atomic_bool *cancelled)
{
    // Size, rate and codec are set only when there is a video stream; otherwise they stay 0 and
    // empty.
    result.duration = format.durationSeconds();
    if (const AVStream *video = format.videoStream()) {
        const QSize size = format.displaySize();
        result.width = std::max(0, size.width());
        result.height = std::max(0, size.height());
        result.frameRate = format.frameRate();
        result.fourCC = videoFourCC(format.context(), video->codecpar);
        result.codec = result.fourCC ? codecName(result.fourCC) : QString();
    }
    // Cancellation is checked only here, so facts already read are kept and only the date is
    // skipped.
    if (isCancelled(cancelled))
        return;
    result.recordedAt = recordingDateOf(format);
}

} // namespace

ProbeResult MediaProbe::probeClip(const QString &path, const std::atomic_bool *cancelled)
{
    // The probe's own watch tells a file that could not be read (gone, or
    // its disk pulled) from one that holds nothing to show.
    const auto watch = std::make_shared<ReadWatch>();
    ProbeResult result;
    {
        // The bindings and the format live in this block, so all of them are destroyed before the
        // watch is read below.
        const ReadWatch::Bind bind(watch);
        // Its openings of the file read each byte of it once.
        const ReadMemory::Bind remember(path);
        result.fileSize = fileSizeOf(path);
        FFmpegFormat format;
        if (format.open(path))
            readFacts(format, result, cancelled);
    }
    if (const int lost = watch->lostError()) {
        // A lost read throws away every partial fact, the file size included.
        result = ProbeResult{};
        result.lostError = lost;
    }
    return result;
}

ProbeResult MediaProbe::probeBytes(const QByteArray &bytes)
{
    ProbeResult result;
    result.fileSize = bytes.size();
    FFmpegFormat format;
    if (format.openMemory(bytes))
        readFacts(format, result, nullptr);
    return result;
}
