/*
 * Maps FFmpeg codec ids and codec tags to FourCCs with the first character in the high byte, and
 * names a codec for messages. For QuickTime-family files the container's tag is preferred;
 * elsewhere the code is derived from the codec.
 */
#include "media/base/FFmpegFourCC.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>

quint32 fourCCForCodec(int codecId, int profile)
{
    switch (AVCodecID(codecId)) {
    case AV_CODEC_ID_H264:
        return fourCC('a', 'v', 'c', '1');
    case AV_CODEC_ID_HEVC:
        return fourCC('h', 'v', 'c', '1');
    case AV_CODEC_ID_MPEG4:
        return fourCC('m', 'p', '4', 'v');
    case AV_CODEC_ID_MJPEG:
        return fourCC('j', 'p', 'e', 'g');
    case AV_CODEC_ID_PRORES:
        switch (profile) {
        case FF_PROFILE_PRORES_PROXY:
            return fourCC('a', 'p', 'c', 'o');
        case FF_PROFILE_PRORES_LT:
            return fourCC('a', 'p', 'c', 's');
        case FF_PROFILE_PRORES_HQ:
            return fourCC('a', 'p', 'c', 'h');
        case FF_PROFILE_PRORES_4444:
            return fourCC('a', 'p', '4', 'h');
        case FF_PROFILE_PRORES_XQ:
            return fourCC('a', 'p', '4', 'x');
        default:
            // Any ProRes profile not listed above, including an unknown one, gets 'apcn'.
            return fourCC('a', 'p', 'c', 'n');
        }
    case AV_CODEC_ID_VP9:
        return fourCC('v', 'p', '0', '9');
    case AV_CODEC_ID_VP8:
        return fourCC('v', 'p', '0', '8');
    case AV_CODEC_ID_AV1:
        return fourCC('a', 'v', '0', '1');
    case AV_CODEC_ID_MPEG2VIDEO:
        return fourCC('m', 'p', '2', 'v');
    case AV_CODEC_ID_MPEG1VIDEO:
        return fourCC('m', 'p', '1', 'v');
    case AV_CODEC_ID_DNXHD:
        return fourCC('A', 'V', 'd', 'n');
    case AV_CODEC_ID_DVVIDEO:
        return fourCC('d', 'v', 'c', ' ');
    case AV_CODEC_ID_H263:
        return fourCC('s', '2', '6', '3');
    case AV_CODEC_ID_PNG:
        return fourCC('p', 'n', 'g', ' ');
    case AV_CODEC_ID_RAWVIDEO:
        return fourCC('r', 'a', 'w', ' ');
    default:
        return 0;
    }
}

quint32 videoFourCC(const AVFormatContext *format, const AVCodecParameters *parameters)
{
    if (!parameters)
        return 0;
    // FFmpeg's QuickTime/MP4 demuxer is the one whose name contains "mov"; any other demuxer or a
    // missing one leaves quickTime false.
    const bool quickTime = format && format->iformat && format->iformat->name && std::strstr(format->iformat->name, "mov");
    if (quickTime && parameters->codec_tag != 0)
        return fourCCFromCodecTag(parameters->codec_tag);
    if (const quint32 derived = fourCCForCodec(parameters->codec_id, parameters->profile))
        return derived;
    // No QuickTime code exists for this codec: the container's own tag, reordered, and 0 when it
    // has none.
    return fourCCFromCodecTag(parameters->codec_tag);
}

QString codecText(const AVCodecParameters *parameters)
{
    QString tag;
    // Reading from the low byte up gives the characters in order; the loop stops at the first byte
    // outside printable ASCII. For example, codec_tag 0 stops at once, leaving the tag empty.
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char((parameters->codec_tag >> shift) & 0xFFu);
        if (c < 0x20 || c > 0x7e)
            break;
        tag += QLatin1Char(c);
    }
    // Only four printable characters that are not all spaces count as a tag; otherwise FFmpeg's
    // codec name is used.
    if (tag.size() == 4 && tag.trimmed().size() > 0)
        return tag;
    return QString::fromUtf8(avcodec_get_name(parameters->codec_id));
}
