// One frame of an AVI read by its index entry. The AVI demuxer's seek goes
// back to the chunk of sound that plays with the frame sought and reads
// every chunk from there: a compact camera writes a second of PCM in one
// chunk, so each frame of its MJPEG costs the pictures of that second too.
// A reader of the pictures alone (the frames of an all-intra stream, one
// at a time) reads the frame's chunk where the index puts it.
#include "media/container/FFmpegFormat.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <cstring>

namespace {
// A chunk's header: its stream's number and kind in four characters, then its size.
constexpr int chunkHeaderBytes = 8;
// No frame of a camera's file is larger; an index entry that says so is damaged.
constexpr int maxFrameBytes = 64 * 1024 * 1024;

bool isAvi(const AVFormatContext *context)
{
    return context && context->iformat && context->iformat->name && std::strcmp(context->iformat->name, "avi") == 0;
}
} // namespace

bool FFmpegFormat::readIndexedFrame(qint64 timestamp, AVPacket *packet)
{
    AVStream *video = videoStream();
    if (!isAvi(m_context.get()) || !video || m_keyframes || m_seekless || m_seeksRefused || m_sharesReadIndex || !m_context->pb)
        return false;
    const int index = av_index_search_timestamp(video, timestamp, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry *entry = index >= 0 ? avformat_index_get_entry(video, index) : nullptr;
    if (!entry || entry->pos < 0 || entry->size <= 0 || entry->size > maxFrameBytes)
        return false;
    m_read = true;
    m_atStart = false;
    restartRun(false);
    AVIOContext *io = m_context->pb;
    uint8_t header[chunkHeaderBytes];
    if (avio_seek(io, entry->pos, SEEK_SET) < 0 || avio_read(io, header, chunkHeaderBytes) != chunkHeaderBytes)
        return false;
    // The chunk the entry names: the video stream's number ("00dc") and the entry's size.
    const int number = (header[0] - '0') * 10 + (header[1] - '0');
    if (header[0] < '0' || header[0] > '9' || header[1] < '0' || header[1] > '9' || number != m_videoStream
        || AV_RL32(header + 4) != quint32(entry->size))
        return false;
    av_packet_unref(packet);
    if (av_get_packet(io, packet, entry->size) != entry->size) {
        av_packet_unref(packet);
        return false;
    }
    packet->stream_index = m_videoStream;
    packet->pts = entry->timestamp;
    packet->dts = entry->timestamp;
    packet->pos = entry->pos;
    packet->flags |= AV_PKT_FLAG_KEY;
    m_runFirstPacket = entry->timestamp;
    return true;
}
