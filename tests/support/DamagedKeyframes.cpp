/*
 * Damages video files in place for tests. `videoPackets` reads every packet through libavformat
 * and maps each video packet's display time, measured from the earliest video packet, to its byte
 * offset and size in the file. `damage` picks the keyframe nearest each wanted time and overwrites
 * the middle of it with seeded random bytes. `zeroStretch` zeroes the whole byte range covered by
 * the packets shown in a time window.
 */
#include "support/DamagedKeyframes.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <map>

namespace {

// The byte offset and length of one packet in the file, taken from the packet's `pos` and `size`.
struct Packet
{
    qint64 position = -1;
    int size = 0;
};

// The video keyframe packets of a file (every video packet unless
// `keyframesOnly`) by the time they are shown, in seconds from the first one.
std::map<double, Packet> videoPackets(const QString &path, QString *error, bool keyframesOnly = true)
{
    std::map<double, Packet> keyframes;
    AVFormatContext *context = nullptr;
    // On either failure an empty map is returned, which `damage` treats as nothing to damage.
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0
        || avformat_find_stream_info(context, nullptr) < 0) {
        avformat_close_input(&context);
        if (error)
            *error = QStringLiteral("cannot read ") + path;
        return keyframes;
    }
    // Negative when there is no video stream. The loop then reads nothing and the map stays empty.
    const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket *packet = av_packet_alloc();
    std::map<double, Packet> byTime;
    // The minimum is taken over every video packet with a timestamp, keyframe or not. Example:
    // packets at 2.0 s (key), 2.5 s and 4.0 s give keyframes at 0.0 and 2.0.
    double first = INFINITY;
    while (video >= 0 && av_read_frame(context, packet) >= 0) {
        if (packet->stream_index == video && packet->pts != AV_NOPTS_VALUE) {
            const double seconds = double(packet->pts) * av_q2d(context->streams[video]->time_base);
            first = std::min(first, seconds);
            // Packets whose file offset is unknown (`pos` < 0) cannot be located and are left out.
            // A repeated time keeps the last packet read.
            if ((!keyframesOnly || (packet->flags & AV_PKT_FLAG_KEY)) && packet->pos >= 0)
                byTime[seconds] = Packet{packet->pos, packet->size};
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    // The shift waits until the end because the earliest time is known only after every packet has
    // been read.
    for (const auto &[seconds, keyframe] : byTime)
        keyframes[seconds - first] = keyframe;
    return keyframes;
}

} // namespace

bool DamagedKeyframes::damage(const QString &path, const QList<double> &seconds, int bytes, QString *error, QList<double> *damaged)
{
    const std::map<double, Packet> keyframes = videoPackets(path, error);
    QFile file(path);
    // `videoPackets` may already have set a more precise message, so this one fills in only an
    // empty error.
    if (keyframes.empty() || !file.open(QIODevice::ReadWrite)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("no keyframes to damage in ") + path;
        return false;
    }
    // The packet's first bytes (its NAL unit's length and header) stay: the
    // decoder reads into the picture before it meets the damage.
    constexpr int keptHead = 16;
    // A fixed seed gives the same noise on every run.
    QRandomGenerator random(20260611);
    for (const double wanted : seconds) {
        // Takes the keyframe at or after `wanted`, or the one before when that is strictly closer;
        // ties go to the later one. With keyframes at 0, 2 and 4, a wanted 2.9 picks 2 (0.9 <
        // 1.1), while 3.0 picks 4.
        const auto after = keyframes.lower_bound(wanted);
        auto nearest = after;
        if (after == keyframes.end() || (after != keyframes.begin() && wanted - std::prev(after)->first < after->first - wanted))
            nearest = std::prev(after);
        const Packet &packet = nearest->second;
        // A packet of 16 bytes or fewer has no room past its kept head and is skipped.
        const int length = std::min(bytes, packet.size - keptHead);
        if (length <= 0)
            continue;
        QByteArray noise(length, '\0');
        for (char &byte : noise)
            byte = char(random.bounded(256));
        // The noise is centred in what follows the head. Example: size 116 and bytes 40 write 40
        // bytes at offset pos + 16 + (100 − 40) / 2 = pos + 46.
        if (!file.seek(packet.position + keptHead + (packet.size - keptHead - length) / 2) || file.write(noise) != length) {
            if (error)
                *error = QStringLiteral("cannot write ") + path;
            return false;
        }
        if (damaged)
            *damaged << nearest->first;
    }
    return true;
}

bool DamagedKeyframes::zeroStretch(const QString &path, double from, double to, QString *error)
{
    const std::map<double, Packet> packets = videoPackets(path, error, false);
    qint64 start = -1;
    qint64 end = -1;
    // The small margin takes in a packet exactly at `from` despite rounding. Packets at `to`
    // itself are excluded.
    for (auto it = packets.lower_bound(from - 1e-6); it != packets.end() && it->first < to - 1e-6; ++it) {
        // File positions need not rise with display time, so the range is the minimum start and
        // maximum end over all the packets.
        start = start < 0 ? it->second.position : std::min(start, it->second.position);
        end = std::max(end, it->second.position + it->second.size);
    }
    QFile file(path);
    // A window with no packets leaves `start` at -1 and fails. The zeroes also cover any other
    // stream's data lying between those packets.
    if (start < 0 || !file.open(QIODevice::ReadWrite) || !file.seek(start) || file.write(QByteArray(end - start, '\0')) != end - start) {
        if (error)
            *error = QStringLiteral("cannot zero the stretch of ") + path;
        return false;
    }
    return true;
}
