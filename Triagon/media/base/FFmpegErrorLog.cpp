/*
 * Hooks FFmpeg's log callback so that each decoder context can count its concealment messages and
 * keep its first error line. A Counter adds its own address to a shared set when it is constructed
 * and removes it when it is destroyed. The callback reads a codec context's opaque pointer and
 * writes through it only when that address is in the set. One lock guards both the set and each
 * counter's first-error text. Every message still reaches FFmpeg's default callback.
 */
#include "media/base/FFmpegErrorLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

// How error concealment begins its report of a mended picture (libavcodec/error_resilience.c).
constexpr char concealing[] = "concealing ";

// The counters alive: `opaque` is the caller's, so only a pointer found here is written to.
struct Counters
{
    std::mutex mutex;
    std::unordered_set<const void *> live;
};

Counters &counters()
{
    static Counters *const instance = new Counters; // never destroyed: decoders log until the very end
    return *instance;
}

} // namespace

FFmpegErrorLog::Counter::Counter()
{
    Counters &all = counters();
    std::lock_guard lock(all.mutex);
    all.live.insert(this);
}

FFmpegErrorLog::Counter::~Counter()
{
    Counters &all = counters();
    std::lock_guard lock(all.mutex);
    all.live.erase(this);
}

std::string FFmpegErrorLog::Counter::firstError() const
{
    Counters &all = counters();
    std::lock_guard lock(all.mutex);
    return m_firstError;
}

void FFmpegErrorLog::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_callback([](void *context, int level, const char *format, va_list arguments) {
            // A context counts as a codec context only when its first field, the AVClass pointer,
            // is the codec class; demuxers and other objects give null.
            void *opaque = context && format && *static_cast<const AVClass **>(context) == avcodec_get_class()
                               ? static_cast<AVCodecContext *>(context)->opaque
                               : nullptr;
            const bool concealment = opaque && std::strncmp(format, concealing, sizeof concealing - 1) == 0;
            if (concealment || (opaque && level <= AV_LOG_ERROR)) {
                Counters &all = counters();
                std::lock_guard lock(all.mutex);
                // The lookup and the write happen under one lock, so the destructor, which erases
                // under the same lock, cannot free the counter in between.
                auto *counter = all.live.count(opaque) ? static_cast<Counter *>(opaque) : nullptr;
                if (counter && concealment) {
                    counter->m_count.fetch_add(1, std::memory_order_relaxed);
                } else if (counter && counter->m_firstError.empty()) {
                    // As FFmpeg writes its log lines, without the context's prefix.
                    char text[256] = {};
                    int prefix = 0;
                    va_list copy;
                    va_copy(copy, arguments);
                    // Formats from a copy because the default callback below consumes arguments
                    // again; a prefix of 0 leaves the context's name out.
                    av_log_format_line2(context, level, format, copy, text, sizeof text, &prefix);
                    va_end(copy);
                    counter->m_firstError = text;
                    while (!counter->m_firstError.empty() && std::isspace(static_cast<unsigned char>(counter->m_firstError.back())))
                        counter->m_firstError.pop_back();
                }
            }
            av_log_default_callback(context, level, format, arguments);
        });
    });
}
