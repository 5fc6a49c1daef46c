/*
 * Pumps one decoder until it yields a frame, ends, fails or is stopped. It alternates
 * avcodec_receive_frame() with file.sendNextPacket() whenever the decoder asks for more input.
 * Errors from receiving and sending add to *decodeErrors, which the caller owns and which lasts
 * across calls. More than ffmpegMaxConsecutiveDecodeErrors of them gives Failed, and a packet the
 * decoder takes resets the count only when goodPacketForgives is set. The stop check runs before
 * each receive or only before each send, as stopBeforeEachReceive picks.
 */
#include "media/decode/FFmpegFrameReceive.h"

#include "media/container/FFmpegFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <optional>

FFmpegReceiveResult receiveFrame(FFmpegFormat &file, AVCodecContext *codec, AVPacket *packet, int streamIndex, AVFrame *frame,
                                 bool *draining, int *decodeErrors, int *ffmpegError, const FFmpegReceiveOptions &options)
{
    const auto stopped = [&] { return options.stop && options.stop(); };
    while (true) {
        if (options.stopBeforeEachReceive && stopped())
            return FFmpegReceiveResult::Stopped;
        const int result = avcodec_receive_frame(codec, frame);
        if (result == 0)
            return FFmpegReceiveResult::Frame;
        if (result == AVERROR_EOF)
            return FFmpegReceiveResult::End;
        if (result != AVERROR(EAGAIN)) {
            // A damaged frame: keep going until the decoder gives up for good.
            if (options.errorsSeen)
                ++*options.errorsSeen;
            *ffmpegError = result;
            if (++*decodeErrors > ffmpegMaxConsecutiveDecodeErrors)
                return FFmpegReceiveResult::Failed;
            continue;
        }
        // While draining no packet is left to send, so a decoder asking for input has ended.
        if (*draining)
            return FFmpegReceiveResult::End;
        if (!options.stopBeforeEachReceive && stopped())
            return FFmpegReceiveResult::Stopped;
        const std::optional<int> sent = file.sendNextPacket(codec, packet, streamIndex, draining, options.beforeSend);
        // No result from sendNextPacket(): the loop goes back to the decoder.
        if (!sent)
            continue;
        // A send answered with EAGAIN counts neither as good nor as an error.
        if (*sent >= 0) {
            if (options.goodPacketForgives)
                *decodeErrors = 0;
        } else if (*sent != AVERROR(EAGAIN)) {
            if (options.errorsSeen)
                ++*options.errorsSeen;
            *ffmpegError = *sent;
            if (++*decodeErrors > ffmpegMaxConsecutiveDecodeErrors)
                return FFmpegReceiveResult::Failed;
        }
    }
}
