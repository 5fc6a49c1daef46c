#pragma once

#include "media/base/FFmpegPointers.h"

#include <QtGlobal>

// A frame the video decoder handed out, with the facts learnt of it as it
// came out. The decoder keeps a few (the frame on show, the one before it,
// the one put aside by backing up) and moves each as one value between
// those places, so that a picture and its facts never part. Move-only: it
// owns its AVFrame, which is allocated once and reused for later pictures.
struct DecodedFrame
{
    DecodedFrame() : picture(makeFFmpegFrame()) {}
    DecodedFrame(DecodedFrame &&) noexcept = default;
    DecodedFrame &operator=(DecodedFrame &&) noexcept = default;
    DecodedFrame(const DecodedFrame &) = delete;
    DecodedFrame &operator=(const DecodedFrame &) = delete;

    // Drops the picture and forgets its facts; the AVFrame stays allocated.
    void clear()
    {
        if (picture)
            av_frame_unref(picture.get());
        timestamp = AV_NOPTS_VALUE;
        end = AV_NOPTS_VALUE;
        endStated = false;
        isFirst = false;
        damaged = false;
    }

    FFmpegFramePtr picture;            // null only when it could not be allocated
    qint64 timestamp = AV_NOPTS_VALUE; // when it is shown, in stream ticks
    qint64 end = AV_NOPTS_VALUE;       // when its duration runs out
    bool endStated = false;            // its duration is the container's, not one step at the frame rate
    bool isFirst = false;              // it is the stream's first frame
    bool damaged = false;              // FFmpegVideoDecoder::frameIsDamaged()
};
