// triagon-bench import-background FOLDER HOVER HOVER_TWIN CLICK CLICK_TWIN
// [CUELESS CUELESS_TWIN]: a cold import of FOLDER as the window sees it, on a
// slow disk (the shared tools' thrfs, USB profile), every card asking for its
// poster and then its sound peaks as the cards do. Prints how long the GUI
// thread was away from its event loop at most during the import (and how much
// of that it ran, waited for a processor, and was blocked); then, once
// the posters are in and while the peaks are read, hovers (a scrub player's
// seeks into HOVER_TWIN) and timeline clicks (the full player's seeks into
// CLICK_TWIN) against the same actions on HOVER and CLICK (copies of their
// twins, read cold) with no background reading; given a
// Matroska file without cues, its poster against `ffmpeg -ss` on the same
// mount, alone and while the peaks run. TRIAGON_BENCH_NO_PAUSE=1 keeps the
// background reading from standing still (the old behaviour). As root it
// drops the page cache before each cold step.
#include "Bench.h"
#include "LoopWatch.h"

#include "library/ClipStore.h"
#include "media/MediaEngines.h"
#include "media/container/MediaProbe.h"
#include "media/playback/ScrubPlayerPool.h"
#include "media/playback/VideoPlayer.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/sound/WaveformCache.h"
#if __has_include("media/base/ForegroundReads.h")
#include "media/base/ForegroundReads.h"
#define TRIAGON_BENCH_HAS_PAUSING 1
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <unistd.h>

namespace {

void dropPageCache()
{
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (drop.open(QIODevice::WriteOnly))
        drop.write("3\n");
}

double lengthOf(const QString &path)
{
    return MediaProbe::probeClip(path).duration;
}

// Where the hovers and clicks land, as fractions of the clip.
constexpr double positions[] = {0.2, 0.35, 0.5, 0.65, 0.8};

// Hovers: a scrub player of the pool (its first frame opens it), one seek
// after the other; the mean milliseconds of a frame.
double hoverMs(ScrubPlayerPool &pool, const QString &path, double length)
{
    std::shared_ptr<VideoPlayer> player = pool.player(path);
    QElapsedTimer timer;
    timer.start();
    for (double at : positions) {
        bool done = false;
        pool.seek(player, at * length, [&] { done = true; });
        bench::waitFor([&] { return done; }, 120000);
    }
    return timer.nsecsElapsed() / 1e6 / std::size(positions);
}

// Timeline clicks in the full player, opened at rest beforehand; the mean.
double clickMs(const QString &path, double length)
{
    auto player = std::make_shared<VideoPlayer>(path, VideoPlayer::Options::fullPlayer());
    player->setTargetSize(QSize(1000, 562));
    player->pause();
    bench::waitFor([&] { return !player->currentFrame().isNull(); }, 120000);
    QElapsedTimer timer;
    timer.start();
    for (double at : positions) {
        bool done = false;
        player->seek(at * length, [&](bool) { done = true; });
        bench::waitFor([&] { return done; }, 120000);
    }
    return timer.nsecsElapsed() / 1e6 / std::size(positions);
}

double posterMs(ThumbnailGenerator &generator, const QString &path, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    QFuture<QImage> poster = generator.thumbnail(path, seconds, QSize(480, 270));
    bench::waitFor([&] { return poster.isFinished(); }, 120000);
    return timer.nsecsElapsed() / 1e6;
}

double ffmpegSeekMs(const QString &path, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), QString::number(seconds),
                                            QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"),
                                            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    ffmpeg.waitForFinished(120000);
    return timer.nsecsElapsed() / 1e6;
}

int importBackground(const QStringList &arguments)
{
    if (arguments.size() != 5 && arguments.size() != 7) {
        std::fprintf(stderr, "usage: triagon-bench import-background FOLDER HOVER HOVER_TWIN CLICK CLICK_TWIN [CUELESS CUELESS_TWIN]\n");
        return 2;
    }
    QStringList files;
    for (const QString &argument : arguments)
        files.append(QFileInfo(argument).absoluteFilePath());
    const QUrl folder = QUrl::fromLocalFile(files[0]);
    const QString hover = files[1], hoverTwin = files[2], click = files[3], clickTwin = files[4];
    const QString cueless = files.value(5), cuelessTwin = files.value(6);
#ifdef TRIAGON_BENCH_HAS_PAUSING
    ForegroundReads::setPausingEnabled(qEnvironmentVariableIntValue("TRIAGON_BENCH_NO_PAUSE") == 0);
#endif
    dropPageCache();
    const double hoverLength = lengthOf(hover);
    const double clickLength = lengthOf(click);
    const double cuelessLength = cueless.isEmpty() ? 0 : lengthOf(cueless);

    MediaEngines engines;
    ClipStore store;
    store.setMediaEngines(&engines);

    // Each action with no background reading, cold, at its own times.
    dropPageCache();
    const double hoverAlone = hoverMs(*engines.scrubPlayerPool(), hover, hoverLength);
    const double clickAlone = clickMs(click, clickLength);
    bench::print("hover_ms_no_background", hoverAlone);
    bench::print("click_ms_no_background", clickAlone);
    if (!cueless.isEmpty()) {
        ThumbnailGenerator generator;
        dropPageCache();
        bench::print("cueless_poster_ms_no_background", posterMs(generator, cueless, cuelessLength * 0.5));
        dropPageCache();
        bench::print("cueless_ffmpeg_ss_ms_no_background", ffmpegSeekMs(cueless, cuelessLength * 0.5));
    }

    // The import, cold, with the cards' posters and then their peaks.
    dropPageCache();
    QSet<QUuid> asked;
    int peaksAsked = 0;
    int peaksAnswered = 0;
    QObject::connect(&store, &ClipStore::clipsChanged, &store, [&] {
        for (const Clip &clip : store.clips()) {
            if (asked.contains(clip.id))
                continue;
            asked.insert(clip.id);
            const QString path = clip.path();
            engines.thumbnailGenerator()->thumbnail(path, 0.25 * clip.duration, QSize(480, 270), &store, [&, path](const QImage &) {
                ++peaksAsked;
                engines.waveformCache()->peaks(path, nullptr, [&](const QList<AudioPeak> &) { ++peaksAnswered; });
            });
        }
    });
    // How late a 5 ms timer comes: the longest the GUI thread was away, with
    // how much of that it ran and how much it waited for a processor.
    LoopWatch watch;
    QElapsedTimer importTimer;
    importTimer.start();
    store.addURLs(folder, {});
    bench::waitFor([&] { return !store.isLoading(); }, 60 * 60 * 1000);
    const double importSeconds = importTimer.elapsed() / 1000.0;
    watch.stop();
    bench::print("clips", store.clips().size(), 0);
    bench::print("import_s", importSeconds);
    bench::print("gui_longest_away_ms", double(watch.longestAwayMs), 0);
    bench::print("gui_longest_away_running_ms", watch.longestAwaySchedule.runningNs / 1e6, 0);
    bench::print("gui_longest_away_waiting_for_cpu_ms", watch.longestAwaySchedule.waitingNs / 1e6, 0);
    bench::print("gui_longest_blocked_ms", double(watch.longestBlockedMs), 0);
    bench::print("gui_longest_blocked_page_faults", double(watch.longestBlockedFaults), 0);

    // Once the cards have their posters, while the peaks are read: the same
    // actions on the twins.
    bench::waitFor([&] { return peaksAsked == store.clips().size(); }, 60 * 60 * 1000);
    bench::print("posters_in_s", importTimer.elapsed() / 1000.0);
    bench::print("peaks_waiting_at_hover", peaksAsked - peaksAnswered, 0);
    const double hoverBusy = hoverMs(*engines.scrubPlayerPool(), hoverTwin, hoverLength);
    const double clickBusy = clickMs(clickTwin, clickLength);
    bench::print("hover_ms_peaks_running", hoverBusy);
    bench::print("click_ms_peaks_running", clickBusy);
    bench::print("hover_ratio", hoverBusy / hoverAlone);
    bench::print("click_ratio", clickBusy / clickAlone);
    if (!cueless.isEmpty()) {
        ThumbnailGenerator generator;
        bench::print("peaks_waiting_at_cueless", peaksAsked - peaksAnswered, 0);
        const double poster = posterMs(generator, cuelessTwin, cuelessLength * 0.5);
        dropPageCache();
        const double seek = ffmpegSeekMs(cueless, cuelessLength * 0.5);
        bench::print("cueless_poster_ms_peaks_running", poster);
        bench::print("cueless_ffmpeg_ss_ms_peaks_running", seek);
        bench::print("cueless_poster_ratio_to_ffmpeg", poster / seek);
    }
    QElapsedTimer rest;
    rest.start();
    bench::waitFor([&] { return peaksAnswered == store.clips().size(); }, 60 * 60 * 1000);
    bench::print("peaks_after_actions_s", rest.elapsed() / 1000.0);
    return 0;
}

const BenchCommand command("import-background", "FOLDER HOVER_FILE CLICK_FILE [CUELESS_MKV]", importBackground);

} // namespace
