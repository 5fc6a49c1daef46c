// triagon-bench reads FILE: the bytes each reader of one file reads from
// it (the read calls of the process, /proc/self/io's rchar, page cache
// included): the probe, the import's poster, a fresh decoder's landing at
// half the file, the sound's landing there, a scrub player's hovers, the
// full player's timeline clicks and two seconds of reverse at 1x. Each
// reader opens the file afresh, as the application's do; the first reader
// of a file whose container keeps no index pays the pass that indexes it.
#include "Bench.h"

#include "media/decode/AudioStreamDecoder.h"
#include "media/decode/FFmpegVideoDecoder.h"
#include "media/container/MediaProbe.h"
#include "media/playback/ShuttleController.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/playback/VideoPlayer.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

double readMb()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toDouble() / (1024.0 * 1024.0);
    }
    return 0;
}

// Runs `work` and prints the megabytes read meanwhile under `name`, to the
// kilobyte.
void measure(const char *name, const std::function<void()> &work)
{
    const double before = readMb();
    work();
    bench::print(name, readMb() - before, 3);
}

bool seekAndWait(VideoPlayer &player, double seconds)
{
    bool done = false;
    player.seek(seconds, [&](bool) { done = true; });
    return bench::waitFor([&] { return done; }, 120000);
}

std::shared_ptr<VideoPlayer> readyPlayer(const QString &path, const VideoPlayer::Options &options)
{
    auto player = std::make_shared<VideoPlayer>(path, options);
    player->setTargetSize(QSize(640, 360));
    player->pause();
    bench::waitFor([&] { return player->isReadyForDisplay() || !player->errorText().isEmpty(); }, 120000);
    return player;
}

int run(const QStringList &arguments)
{
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: triagon-bench reads FILE\n");
        return 2;
    }
    const QString path = QFileInfo(arguments.first()).absoluteFilePath();
    bench::print("file_mb", QFileInfo(path).size() / (1024.0 * 1024.0), 1);
    double duration = 0;
    measure("probe_mb", [&] { duration = MediaProbe::probeClip(path).duration; });
    bench::print("duration_s", duration, 1);
    measure("poster_mb", [&] {
        ThumbnailGenerator generator;
        generator.thumbnail(path, duration * 0.25, QSize(480, 270)).waitForFinished();
    });
    measure("fresh_landing_mb", [&] {
        FFmpegVideoDecoder decoder;
        if (decoder.open(path, 1))
            decoder.seekExact(duration * 0.5);
    });
    measure("sound_landing_mb", [&] {
        AudioStreamDecoder sound;
        if (sound.open(path, 16000, 1) == AudioStreamDecoder::OpenResult::Opened)
            sound.seek(duration * 0.5);
    });
    measure("scrub_hovers_mb", [&] {
        const auto player = readyPlayer(path, VideoPlayer::Options::pooledScrub());
        for (const double part : {0.9, 0.3, 0.6})
            seekAndWait(*player, duration * part);
    });
    const auto player = readyPlayer(path, VideoPlayer::Options::fullPlayer());
    measure("player_click_late_mb", [&] { seekAndWait(*player, duration * 0.8); });
    measure("player_click_early_mb", [&] { seekAndWait(*player, duration * 0.2); });
    measure("player_click_middle_mb", [&] { seekAndWait(*player, duration * 0.55); });
    const quint64 framesBefore = FFmpegVideoDecoder::framesDecodedInProcess();
    measure("reverse_1x_2s_mb", [&] {
        ShuttleController shuttle;
        shuttle.attach(player, duration, player->frameRate());
        shuttle.shuttleReverse();
        bench::runFor(2000);
        shuttle.shuttleStop();
    });
    bench::print("reverse_frames_decoded", double(FFmpegVideoDecoder::framesDecodedInProcess() - framesBefore), 0);
    return 0;
}

const BenchCommand command("reads", "FILE   bytes read by each reader of the file: probe, poster, landings, scrub, player clicks, reverse",
                           run);

} // namespace
