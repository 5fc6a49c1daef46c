#pragma once

#include <atomic>
#include <string>

// FFmpeg's log as a source of facts: the damage a decoder conceals, and why
// it refused a packet. Its error concealment (H.264, MPEG-4 Part 2, MPEG-2
// and their kin) says in the log which picture it mended ("concealing N DC,
// N AC, N MV errors"), from whichever thread decodes it; the flag it puts on
// the frame (decode_error_flags) is copied before the picture is finished
// when frame threads decode ahead, so that it comes and goes. Other errors
// in the log are not counted: many are of frames never shown (the B-frames
// before an open group's keyframe after a seek). The first one is kept: the
// reason a decoder that makes no picture at all gives ("Cannot decode
// non-keyframe without valid keyframe"), which its return code does not
// ("Invalid data found when processing input"). Installing is not
// thread-safe; the counting is.
class FFmpegErrorLog
{
public:
    // The concealments logged by the decoder contexts whose `opaque` is this
    // counter (set before avcodec_open2, so that its frame threads' copies
    // have it too), while the counter lives. It must outlive the contexts.
    class Counter
    {
    public:
        Counter();
        ~Counter();
        Counter(const Counter &) = delete;
        Counter &operator=(const Counter &) = delete;
        int count() const { return m_count.load(std::memory_order_relaxed); }
        // The first error the decoder logged, besides concealment; empty
        // while it logged none.
        std::string firstError() const;

    private:
        friend class FFmpegErrorLog;
        std::atomic_int m_count{0};
        std::string m_firstError; // guarded by the log's lock
    };

    // Puts the counting in front of FFmpeg's own log callback; idempotent.
    static void install();
};
