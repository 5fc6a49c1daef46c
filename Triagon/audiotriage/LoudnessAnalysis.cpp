/*
 * Decodes a file's audio into the mono 16-bit format the meter expects, feeds each delivered piece
 * to a LoudnessMeter, then sorts how the decode ended into an outcome. Once a decode has been
 * tried, the metrics are taken from the meter whatever the outcome, so a partial read still
 * reports what it saw. The checks run in order: no audio stream comes before cancellation,
 * cancellation before a partial read, and a file gone during the read is told apart from one that
 * cannot be read.
 */
#include "audiotriage/LoudnessAnalysis.h"

#include "app/Loggers.h"
#include "audiotriage/LoudnessMeter.h"
#include "media/decode/FFmpegAudioDecoder.h"

#include <QFileInfo>

LoudnessAnalysis::Result LoudnessAnalysis::measure(const QString &path, const std::atomic_bool *cancel,
                                                   const std::function<void()> &betweenReads)
{
    // Called before the existence check too, so the caller can yield to foreground reads before
    // this touches the disk at all.
    if (betweenReads)
        betweenReads();
    Result result;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        result.outcome = Outcome::FileMissing;
        return result;
    }

    FFmpegAudioFormat format;
    // The meter's own sample rate, so its figures need no further conversion.
    format.sampleRate = LoudnessMeter::sampleRate;
    format.channels = 1;
    format.sampleType = FFmpegAudioFormat::SampleType::Int16;
    format.mapping = FFmpegAudioFormat::ChannelMapping::MeanToMono;

    LoudnessMeter meter;
    QString error;
    FFmpegAudioDecoder::Report report;
    // Only the frames that the resampler returned reach the meter.
    const bool complete = FFmpegAudioDecoder::decode(
        path, format,
        [&](const void *samples, int frames) {
            if (betweenReads)
                betweenReads();
            meter.add(static_cast<const qint16 *>(samples), frames);
            return true;
        },
        &error, cancel, &report);
    result.metrics = meter.metrics();

    const QString fileName = QFileInfo(path).fileName();
    // Success needs both a full decode and an empty read error in the report; a decode that
    // finished but recorded a read error counts as stopped early.
    if (complete && report.readError.isEmpty())
        return result;
    if (report.noAudioStream) {
        result.outcome = Outcome::NoAudio;
    } else if (cancel && cancel->load()) {
        result.outcome = Outcome::Cancelled;
    } else if (complete || report.deliveredFrames > 0) {
        // What was read before the failure is kept.
        result.outcome = Outcome::StoppedEarly;
        // When the decode itself finished, the reason is in the report's read error; otherwise it
        // is in the error string.
        qCCritical(audioLogger(), "Loudness analysis: reading %s stopped early: %s", qUtf8Printable(fileName),
                   qUtf8Printable(complete ? report.readError : error));
    } else if (!QFileInfo::exists(path)) {
        result.outcome = Outcome::FileMissing; // went offline while it was opened
    } else {
        result.outcome = Outcome::Unreadable;
        qCCritical(audioLogger(), "Loudness analysis: cannot read %s: %s", qUtf8Printable(fileName), qUtf8Printable(error));
    }
    return result;
}
