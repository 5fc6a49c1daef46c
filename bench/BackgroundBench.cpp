// triagon-bench background HOVER_FILE PEAK_FILE...: how long the reads the
// user waits for take while the cards' sound peaks are read in the
// background. Times a row of foreground frames of HOVER_FILE (each a fresh
// open, seek and decode, as a hover frame or a timeline click is) with no
// background reading, then while the peaks of half the PEAK_FILEs are read
// without standing still (as before), then while the other half's are read
// standing still for foreground reads. Point it at files on a slow disk (the
// shared tools' thrfs); as root it drops the page cache before each row.
#include "Bench.h"

#include "media/base/ForegroundReads.h"
#include "media/container/MediaProbe.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/sound/WaveformCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int framesPerRow = 8;

void dropPageCache()
{
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (drop.open(QIODevice::WriteOnly))
        drop.write("3\n");
}

// Median milliseconds of one row of foreground frames, at times no other row asks for.
double frameRow(const QString &hover, double duration, int row)
{
    ThumbnailGenerator generator;
    std::vector<double> times;
    for (int i = 0; i < framesPerRow; ++i) {
        const double seconds = duration * (i + 0.25 + 0.2 * row) / (framesPerRow + 1);
        QElapsedTimer timer;
        timer.start();
        QFuture<QImage> frame = generator.thumbnail(hover, seconds, QSize(480, 270));
        bench::waitFor([&] { return frame.isFinished(); }, 120000);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return (times[framesPerRow / 2 - 1] + times[framesPerRow / 2]) / 2;
}

int background(const QStringList &arguments)
{
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: triagon-bench background HOVER_FILE PEAK_FILE...\n");
        return 2;
    }
    const QString hover = QFileInfo(arguments[0]).absoluteFilePath();
    const double duration = MediaProbe::probeClip(hover).duration;
    if (!(duration > 0)) {
        std::fprintf(stderr, "background: %s has no length\n", qUtf8Printable(hover));
        return 1;
    }
    const QStringList peakFiles = arguments.mid(1);
    const qsizetype half = peakFiles.size() / 2;

    dropPageCache();
    const double alone = frameRow(hover, duration, 0);
    bench::print("frame_ms_no_background", alone);

    struct Row
    {
        const char *name;
        bool pausing;
        QStringList files;
    };
    for (const Row &row : {Row{"unpaused", false, peakFiles.mid(0, half)}, Row{"paused", true, peakFiles.mid(half)}}) {
        dropPageCache();
        ForegroundReads::setPausingEnabled(row.pausing);
        WaveformCache cache;
        int answered = 0;
        for (const QString &file : row.files)
            cache.peaks(QFileInfo(file).absoluteFilePath(), nullptr, [&](const QList<AudioPeak> &) { ++answered; });
        // The analyses are under way, three at a time, when the frames are asked for.
        bench::waitFor([] { return false; }, 1500);
        const double busy = frameRow(hover, duration, row.pausing ? 2 : 1);
        bench::print((QByteArray("frame_ms_peaks_") + row.name).constData(), busy);
        bench::print((QByteArray("frame_ratio_peaks_") + row.name).constData(), busy / alone);
        QElapsedTimer rest;
        rest.start();
        bench::waitFor([&] { return answered == row.files.size(); }, 600000);
        bench::print((QByteArray("peaks_files_") + row.name).constData(), row.files.size(), 0);
        bench::print((QByteArray("peaks_rest_s_") + row.name).constData(), rest.elapsed() / 1000.0);
    }
    ForegroundReads::setPausingEnabled(true);
    return 0;
}

const BenchCommand command("background", "HOVER_FILE PEAK_FILE...", background);

} // namespace
