/*
 * Opens a media file or a byte buffer with the demuxer and keeps what its readers learn of it.
 * openAs picks the route by Opening: openFile or openBytes build the input, openInput the demuxer
 * context, and finishOpening or finishOpeningForDecoding read or skip the stream information
 * before setUpKeyframes. When setUpKeyframes fails, reopen closes everything, opens the same way
 * again and carries over the stream discards, keyframes and other learnt facts, with the file
 * marked as refusing seeks. sendNextPacket is one step of a read loop: it reads a packet, notes
 * run and encryption facts, and feeds the chosen stream's packets to a decoder, draining it at the
 * end. Times convert between seconds and stream ticks around zeroTimestamp, the video's first
 * presented frame when that is known.
 */
#include "media/container/FFmpegFormat.h"

#include "media/container/EncryptedMedia.h"
#include "media/base/FFmpegError.h"
#include "media/base/FFmpegErrorLog.h"
#include "media/base/FFmpegFourCC.h"
#include "media/picture/FFmpegFrameConverter.h"
#include "media/base/MediaFileInput.h"
#include "media/base/ReadMemory.h"
#include "media/base/ReadWatch.h"
#include "media/container/MatroskaTracks.h"

#include <QByteArrayList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

void FFmpegFormat::initialize()
{
    // call_once sets the log level and installs the error log only for the first caller, even when
    // several threads open files at once.
    static std::once_flag once;
    std::call_once(once, [] {
        // Any positive value keeps warnings; an unset, zero or non-numeric variable leaves only
        // fatal messages.
        av_log_set_level(qEnvironmentVariableIntValue("TRIAGON_FFMPEG_LOG") > 0 ? AV_LOG_WARNING : AV_LOG_FATAL);
        FFmpegErrorLog::install();
    });
}

// Media bytes read through FFmpeg's custom I/O: the bytes, the read
// position and the I/O context with its buffer.
struct FFmpegFormat::MemoryInput
{
    QByteArray bytes;
    // The next byte read hands out; read and seek keep it within 0..bytes.size().
    qint64 position = 0;
    AVIOContext *io = nullptr;

    // Frees the buffer through io->buffer, which the I/O context may have reallocated while
    // reading, rather than the pointer first allocated.
    ~MemoryInput()
    {
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Copies at most what is left: with 100 bytes left and a 64 KiB request it returns 100, and
    // the next call returns AVERROR_EOF.
    static int read(void *opaque, uint8_t *buffer, int size)
    {
        auto *self = static_cast<MemoryInput *>(opaque);
        const qint64 left = self->bytes.size() - self->position;
        if (left <= 0)
            return AVERROR_EOF;
        const int count = int(std::min<qint64>(left, size));
        std::memcpy(buffer, self->bytes.constData() + self->position, size_t(count));
        self->position += count;
        return count;
    }

    // AVSEEK_FORCE is masked off because the bytes can always be sought, and AVSEEK_SIZE reports
    // the length without moving. A target outside 0..size fails and leaves the position as it was;
    // exactly the end is allowed, so the next read returns EOF.
    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        auto *self = static_cast<MemoryInput *>(opaque);
        const qint64 size = self->bytes.size();
        qint64 target = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = self->position + offset;
            break;
        case SEEK_END:
            target = size + offset;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (target < 0 || target > size)
            return AVERROR(EINVAL);
        self->position = target;
        return target;
    }
};

bool FFmpegFormat::openFile(const QString &path, QString *error)
{
    initialize();
    m_path = path;
    // m_path is set before this check, so path() reports what was asked even when opening fails.
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file given");
        return false;
    }
    // Our own reads of the file (only a regular file is opened), so that its
    // reader's owner can interrupt them and see them wait.
    m_file = MediaFileInput::open(path, m_interrupt, error);
    if (!m_file)
        return false;
    // The "file:" prefix keeps a name such as "http:x.mp4" a local file name
    // for the demuxer's probe, which weighs the name's extension.
    if (openInput(QByteArrayLiteral("file:") + path.toUtf8(), m_file->io(), error))
        return true;
    // Without a context nothing else uses the file reader, so it is released with the failure.
    m_file.reset();
    // The demuxer refuses some encrypted files (sub-sample details it
    // cannot read): their boxes tell why better than its error does.
    if (error && EncryptedMedia::boxesDeclareEncryption(path))
        *error = EncryptedMedia::errorText();
    return false;
}

bool FFmpegFormat::open(const QString &path, QString *error, bool readStreamInfo)
{
    // close() first, so no stream choice, keyframes or refusal of seeks from a previous file
    // carries into the new one.
    close();
    return openAs(readStreamInfo ? Opening::Streams : Opening::Header, path, {}, error);
}

bool FFmpegFormat::openForDecoding(const QString &path, QString *error)
{
    close();
    return openAs(Opening::Decoding, path, {}, error);
}

bool FFmpegFormat::openMemory(const QByteArray &bytes, QString *error)
{
    close();
    return openAs(Opening::Memory, {}, bytes, error);
}

bool FFmpegFormat::openAs(Opening opening, const QString &path, const QByteArray &bytes, QString *error)
{
    // Kept before opening, so that reopen() can repeat the same route later.
    m_opening = opening;
    switch (opening) {
    case Opening::Memory:
    case Opening::MemoryHeader:
        // Memory reads the stream information; MemoryHeader, which headerCopy uses, reads the
        // header only.
        return openBytes(bytes, error) && finishOpening(opening == Opening::Memory, error);
    case Opening::Streams:
    case Opening::Header:
    case Opening::Decoding:
        break;
    }
    // An opening may read the header again in a copy of its own (the first
    // packets, the length): once from the file.
    const ReadMemory::Bind remember(path);
    // Decoding goes through finishOpeningForDecoding; Streams reads the stream information and
    // Header does not.
    return openFile(path, error)
           && (opening == Opening::Decoding ? finishOpeningForDecoding(error) : finishOpening(opening == Opening::Streams, error));
}

bool FFmpegFormat::reopen(QString *error)
{
    // Opened again as it was, with what was learnt of it: which streams are
    // read, the keyframes, that its seeks fail.
    const Opening opening = m_opening;
    const QString path = m_path;
    const QByteArray bytes = m_memory ? m_memory->bytes : QByteArray();
    // Discards are saved by stream index because openDecoder set them and a new context starts
    // without them; they are restored only when the stream count matches.
    std::vector<AVDiscard> discards;
    for (unsigned i = 0; m_context && i < m_context->nb_streams; ++i)
        discards.push_back(m_context->streams[i]->discard);
    const std::shared_ptr<KeyframeIndex> keyframes = m_keyframes;
    const qint64 keyframeOffset = m_keyframeOffset;
    const std::optional<bool> intraOnly = m_intraOnly;
    const std::optional<std::optional<double>> scannedDuration = m_scannedDuration;
    const std::optional<PictureFacts> pictureFacts = m_pictureFacts;
    const bool encryptedPackets = m_encryptedPackets;
    // The seekless index is taken before close() destroys m_seekless, so the reopened reader goes
    // by the same index instead of building one again.
    std::shared_ptr<SeeklessIndex> seekless = m_seekless ? m_seekless->index() : nullptr;
    close();
    // Set after close(), which clears it, and before openAs runs.
    m_seeksRefused = true;
    if (!openAs(opening, path, bytes, error))
        return false;
    readWithoutSeeks(std::move(seekless));
    // A different stream count means the file changed between the two openings: the saved discards
    // and keyframes would describe other streams.
    if (m_context->nb_streams != discards.size()) {
        close();
        if (error)
            *error = QStringLiteral("The file changed while it was read");
        return false;
    }
    for (unsigned i = 0; i < m_context->nb_streams; ++i)
        m_context->streams[i]->discard = discards[i];
    if (keyframes)
        m_keyframes = keyframes;
    // The larger offset wins: if the fresh opening found 0 and the earlier one 2002, the result is
    // 2002.
    m_keyframeOffset = std::max(m_keyframeOffset, keyframeOffset);
    m_intraOnly = intraOnly;
    m_scannedDuration = scannedDuration;
    m_pictureFacts = pictureFacts;
    m_encryptedPackets = encryptedPackets;
    // Marks the file as read and sought to its start with nothing read since; the next
    // sendNextPacket clears m_atStart.
    m_read = true;
    m_atStart = true;
    return true;
}

FFmpegFormat FFmpegFormat::headerCopy() const
{
    FFmpegFormat copy;
    // A memory copy gets the same bytes and a file copy opens m_path anew; errors are dropped, and
    // a copy that failed to open comes back unopened.
    if (m_memory)
        copy.openAs(Opening::MemoryHeader, {}, m_memory->bytes, nullptr);
    else
        copy.openAs(Opening::Header, m_path, {}, nullptr);
    // Its streams are the ones chosen here, where the stream information
    // told which holds pictures.
    if (copy.isOpen() && copy.m_context->nb_streams == m_context->nb_streams) {
        copy.m_videoStream = m_videoStream;
        copy.m_audioStream = m_audioStream;
    }
    return copy;
}

bool FFmpegFormat::openBytes(const QByteArray &bytes, QString *error)
{
    initialize();
    m_path.clear();
    // The I/O buffer the demuxer reads through; MemoryInput::read fills it.
    constexpr int bufferSize = 64 * 1024;
    auto memory = std::make_shared<MemoryInput>();
    memory->bytes = bytes;
    auto *buffer = static_cast<unsigned char *>(av_malloc(bufferSize));
    // A write flag of 0 and no write callback make the context read-only; the raw MemoryInput
    // pointer is the opaque value both callbacks receive.
    memory->io = buffer ? avio_alloc_context(buffer, bufferSize, 0, memory.get(), &MemoryInput::read, nullptr, &MemoryInput::seek)
                        : nullptr;
    if (!memory->io) {
        // Covers a buffer that was allocated when the context was not; av_free accepts null.
        av_free(buffer);
        if (error)
            *error = QStringLiteral("Out of memory");
        return false;
    }
    m_memory = std::move(memory);
    // An empty URL passes null to avformat_open_input, so the demuxer probes the custom I/O alone.
    if (!openInput(QByteArray(), m_memory->io, error)) {
        m_memory.reset();
        return false;
    }
    return true;
}

bool FFmpegFormat::openInput(const QByteArray &url, AVIOContext *pb, QString *error)
{
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw) {
        av_dict_free(&options);
        if (error)
            *error = QStringLiteral("Out of memory");
        return false;
    }
    if (pb) {
        raw->pb = pb;
        // AVFMT_FLAG_CUSTOM_IO keeps avformat_close_input from closing pb, which MemoryInput or
        // MediaFileInput owns.
        raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    // Memory input sets no interrupt callback; a file input passes its reader's own.
    if (m_file)
        raw->interrupt_callback = m_file->interruptCallback();
    // On failure avformat_open_input frees the context itself.
    const int result = avformat_open_input(&raw, url.isEmpty() ? nullptr : url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        if (error)
            *error = ffmpegErrorText(QStringLiteral("Cannot open the file"), result);
        return false;
    }
    // Only a successful open is owned here; on failure raw was already freed by the demuxer.
    m_context.reset(raw);
    return true;
}

bool FFmpegFormat::finishOpening(bool readStreamInfo, QString *error)
{
    // Without stream information, 0 stands for success.
    const int result = readStreamInfo ? avformat_find_stream_info(m_context.get(), nullptr) : 0;
    if (result < 0) {
        if (error)
            *error = ffmpegErrorText(QStringLiteral("Cannot read the streams"), result);
        close();
        return false;
    }
    findStreams();
    if (readStreamInfo)
        placeFirstPicture();
    // A failed setUpKeyframes lost the read position, so the file is opened again from scratch.
    return setUpKeyframes(false) || reopen(error);
}

bool FFmpegFormat::headerIsComplete() const
{
    const AVInputFormat *input = m_context->iformat;
    // Only the mov family qualifies, and only when its demuxer read a real header:
    // AVFMTCTX_NOHEADER means streams appear only as packets are read.
    if (!input || !input->name || !QByteArray(input->name).split(',').contains("mov") || (m_context->ctx_flags & AVFMTCTX_NOHEADER))
        return false;
    const AVStream *video = videoStream();
    // The video must state codec, size and frame rate, and every audio and video stream a start
    // time, from which the container start is derived below.
    if (!video || video->codecpar->codec_id == AV_CODEC_ID_NONE || video->codecpar->width <= 0 || video->codecpar->height <= 0
        || statedFrameRate(video) <= 0)
        return false;
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        const AVStream *stream = m_context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if ((type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) && stream->start_time == AV_NOPTS_VALUE)
            return false;
    }
    return true;
}

bool FFmpegFormat::finishOpeningForDecoding(QString *error)
{
    findStreams();
    if (headerIsComplete()) {
        // The container's start that reading the stream information would
        // give: the earliest start of the file's audio and video streams.
        qint64 start = AV_NOPTS_VALUE;
        for (unsigned i = 0; i < m_context->nb_streams; ++i) {
            const AVStream *stream = m_context->streams[i];
            const AVMediaType type = stream->codecpar->codec_type;
            if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO)
                continue;
            const qint64 streamStart = av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q);
            // The earliest start wins: a video start of 0.5 s and an audio start of 0.3 s give
            // 300000 in AV_TIME_BASE units.
            start = start == AV_NOPTS_VALUE ? streamStart : std::min(start, streamStart);
        }
        m_headerStartTime = start == AV_NOPTS_VALUE ? 0 : start;
        return setUpKeyframes(true) || reopen(error);
    }
    // Streams chosen from the header are cleared, so findStreams chooses afresh from what the
    // stream information adds.
    m_videoStream = -1;
    m_audioStream = -1;
    const int result = avformat_find_stream_info(m_context.get(), nullptr);
    if (result < 0) {
        if (error)
            *error = ffmpegErrorText(QStringLiteral("Cannot read the streams"), result);
        close();
        return false;
    }
    findStreams();
    placeFirstPicture();
    return setUpKeyframes(true) || reopen(error);
}

void FFmpegFormat::setInterruptFlag(const std::atomic_bool *flag)
{
    // Remembered for readers opened later (openFile passes m_interrupt) and passed on to a reader
    // already open.
    m_interrupt = flag;
    if (m_file)
        m_file->setInterruptFlag(flag);
}

bool FFmpegFormat::interrupted() const
{
    const ReadWatch *watch = ReadWatch::current();
    // Either the reader's own flag or a stopped watch on the current thread counts.
    return (m_interrupt && m_interrupt->load()) || (watch && watch->isStopped());
}

void FFmpegFormat::close()
{
    // The context goes first: its custom I/O points into m_memory or m_file, which are released
    // only after it.
    m_context.reset();
    m_memory.reset();
    m_file.reset();
    m_videoStream = -1;
    m_audioStream = -1;
    // m_path, m_opening and m_interrupt are not reset, so a flag set earlier still reaches the
    // next file reader.
    m_headerStartTime.reset();
    m_read = false;
    m_readError = 0;
    m_keyframes.reset();
    m_runStart.reset();
    m_runFromFileStart = true;
    m_keyframeOffset = 0;
    m_intraOnly.reset();
    m_scannedDuration.reset();
    m_pictureFacts.reset();
    m_checksIndex = false;
    m_sharesReadIndex = false;
    m_entriesToEnd = false;
    m_indexedKeyframes.clear();
    m_indexedNonKeyframes.clear();
    m_seeksRefused = false;
    m_encryptedPackets = false;
    m_seeksChecked = false;
    m_cuelessTaken = 0;
    m_seekless.reset();
    m_atStart = false;
    m_runFirstPacket.reset();
}

FFmpegCodecContextPtr FFmpegFormat::openDecoder(AVStream *stream, int threadCount, QString *error, FFmpegErrorLog::Counter *concealments,
                                                AVDictionary **options)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        if (error)
            *error = QStringLiteral("The codec %1 is not supported").arg(MatroskaTracks::codecName(m_context.get(), stream));
        return nullptr;
    }
    FFmpegCodecContextPtr context(avcodec_alloc_context3(codec));
    // Each step runs only while the previous one succeeded; a failed allocation is reported as
    // ENOMEM through the same error path.
    int result = context ? avcodec_parameters_to_context(context.get(), stream->codecpar) : AVERROR(ENOMEM);
    if (result >= 0) {
        context->pkt_timebase = stream->time_base;
        // The counter rides in the context's opaque pointer, null when none was given.
        context->opaque = concealments;
        // A negative count becomes 0, which lets FFmpeg choose the number of threads.
        context->thread_count = std::max(0, threadCount);
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        // Frames that stand alone decode fastest one at a time across
        // slices: frame threads hold each frame back until as many more
        // were sent, which a seek to a single frame pays in full.
        if (stream == videoStream() && isIntraOnly() && (codec->capabilities & AV_CODEC_CAP_SLICE_THREADS))
            context->thread_type = FF_THREAD_SLICE;
        result = avcodec_open2(context.get(), codec, options);
    }
    if (result < 0) {
        if (error) {
            const QString what = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? QStringLiteral("Cannot open the audio decoder")
                                                                                    : QStringLiteral("Cannot open the video decoder");
            *error = ffmpegErrorText(what, result);
        }
        return nullptr;
    }
    // Every other stream, audio included when opening video, is discarded so the demuxer drops its
    // packets; reopen carries these settings over.
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        if (m_context->streams[i] != stream)
            m_context->streams[i]->discard = AVDISCARD_ALL;
    }
    return context;
}

std::optional<int> FFmpegFormat::sendNextPacket(AVCodecContext *decoder, AVPacket *packet, int streamIndex, bool *draining,
                                                const std::function<bool(const AVPacket &)> &beforeSend)
{
    // Any read attempt, even a failing one, marks the file as read and no longer just reopened.
    m_read = true;
    m_atStart = false;
    const int result = readPacket(packet);
    // EAGAIN means no packet yet, not the end: nothing is sent and *draining stays unset.
    if (result == AVERROR(EAGAIN))
        return std::nullopt;
    if (result < 0) {
        // Only a real error is kept for readError(); EOF is noted as the end. Either way the flush
        // packet makes the decoder give back the frames it holds.
        if (result != AVERROR_EOF)
            m_readError = result;
        else
            observeEndOfFile();
        *draining = true;
        avcodec_send_packet(decoder, nullptr);
        return std::nullopt;
    }
    observePacket(*packet);
    // The first timed video packet of a run records where a seek landed; packets without either
    // time are passed over until one has a time.
    if (packet->stream_index == m_videoStream && !m_runFirstPacket && (packet->dts != AV_NOPTS_VALUE || packet->pts != AV_NOPTS_VALUE)) {
        m_runFirstPacket = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    }
    // Encryption is noted from any video packet read, even one not sent to this decoder.
    if (packet->stream_index == m_videoStream && av_packet_get_side_data(packet, AV_PKT_DATA_ENCRYPTION_INFO, nullptr))
        m_encryptedPackets = true;
    std::optional<int> sent;
    if (packet->stream_index == streamIndex) {
        // A refused packet ends the stream as EOF would: it is released unsent and the decoder is
        // flushed.
        if (beforeSend && !beforeSend(*packet)) {
            av_packet_unref(packet);
            *draining = true;
            avcodec_send_packet(decoder, nullptr);
            return std::nullopt;
        }
        sent = avcodec_send_packet(decoder, packet);
    }
    // The packet is unreferenced in every case, so the caller's packet is empty again after each
    // call.
    av_packet_unref(packet);
    return sent;
}

double FFmpegFormat::videoStartSeconds() const
{
    const AVStream *video = videoStream();
    if (!video || video->start_time == AV_NOPTS_VALUE)
        return 0;
    const double seconds = double(video->start_time) * av_q2d(video->time_base);
    // A broken time base that yields a non-finite value falls back to 0.
    return std::isfinite(seconds) ? seconds : 0;
}

double FFmpegFormat::durationSeconds() const
{
    if (!m_context)
        return 0;
    // The header, the first packets and the stretches of the end that the
    // length is measured from are read once, whichever copies read them.
    std::optional<ReadMemory::Bind> remember;
    if (!m_path.isEmpty())
        remember.emplace(m_path);
    // A duration guessed from the bit rate counts as none: the scan of the file's end comes first,
    // and the guess is used only when the scan finds nothing.
    const bool guessed = m_context->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    const double stated = statedDurationSeconds();
    if (stated > 0 && !guessed)
        return heldDurationSeconds(stated);
    return scannedDurationSeconds().value_or(stated);
}

double FFmpegFormat::statedDurationSeconds() const
{
    double seconds = 0;
    const AVStream *video = videoStream();
    const bool containerKnown = m_context->duration != AV_NOPTS_VALUE && m_context->duration > 0;
    if (video && video->duration != AV_NOPTS_VALUE && video->duration > 0) {
        // From the first frame shown to the end of the last one.
        seconds = double(video->duration) * av_q2d(video->time_base);
    } else if (video && video->start_time != AV_NOPTS_VALUE && containerKnown) {
        // Matroska knows only where its timeline ends, counted from 0;
        // other containers count their duration from their start.
        const double containerStart = m_context->start_time == AV_NOPTS_VALUE ? 0 : double(m_context->start_time) / AV_TIME_BASE;
        const double duration = double(m_context->duration) / AV_TIME_BASE;
        // With a container start of 10 s and a duration of 60 s the end is 70 s, and video
        // starting at 10.5 s lasts 59.5 s; a start under one second, such as 0.2 s, is taken as
        // counted from 0, giving an end of 60 s.
        const double end = std::abs(containerStart) < 1.0 ? duration : containerStart + duration;
        seconds = end - videoStartSeconds();
        // A non-positive or NaN span falls back to the container's duration.
        if (!(seconds > 0))
            seconds = duration;
    } else if (containerKnown) {
        seconds = double(m_context->duration) / AV_TIME_BASE;
    } else {
        // Some containers only know their streams' durations: those of
        // pictures and sound count, never a subtitle's or data's.
        for (unsigned i = 0; i < m_context->nb_streams; ++i) {
            const AVStream *stream = m_context->streams[i];
            const AVMediaType type = stream->codecpar->codec_type;
            // The longest of the video and audio durations wins.
            if ((type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                seconds = std::max(seconds, stream->duration * av_q2d(stream->time_base));
        }
    }
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

qint64 FFmpegFormat::startTime() const
{
    if (!m_context)
        return 0;
    // The video's own start comes first, then the start worked out from the header, then the
    // container's.
    if (const AVStream *video = videoStream(); video && video->start_time != AV_NOPTS_VALUE)
        return av_rescale_q(video->start_time, video->time_base, AV_TIME_BASE_Q);
    if (m_headerStartTime)
        return *m_headerStartTime;
    if (m_context->start_time == AV_NOPTS_VALUE)
        return 0;
    return m_context->start_time;
}

qint64 FFmpegFormat::zeroTimestamp(const AVStream *stream) const
{
    if (!stream)
        return 0;
    if (const AVStream *video = videoStream(); video && video->start_time != AV_NOPTS_VALUE) {
        if (stream == video)
            return video->start_time;
        // For any other stream the video's start is rescaled, and rounded, into that stream's
        // ticks, so only the video's zero is exact.
        return av_rescale_q(video->start_time, video->time_base, stream->time_base);
    }
    return av_rescale_q(startTime(), AV_TIME_BASE_Q, stream->time_base);
}

qint64 FFmpegFormat::toStreamTimestamp(double seconds, const AVStream *stream) const
{
    if (!stream || !std::isfinite(seconds))
        return AV_NOPTS_VALUE;
    // Keep the product inside the 64-bit range: a century is more than any clip.
    seconds = std::clamp(seconds, -3.0e9, 3.0e9);
    const double tick = av_q2d(stream->time_base);
    if (!(tick > 0))
        return AV_NOPTS_VALUE;
    // The tick at or before the time (a time between two ticks is not yet
    // the later one), with a little slack for times made from ticks.
    const double ticks = std::clamp(seconds / tick, -9.0e17, 9.0e17);
    return zeroTimestamp(stream) + qint64(std::floor(ticks + 1e-3));
}

double FFmpegFormat::toSeconds(qint64 timestamp, const AVStream *stream) const
{
    if (!stream || timestamp == AV_NOPTS_VALUE)
        return 0;
    // Ticks before the zero point give negative seconds; a missing timestamp gives 0 rather than
    // an error.
    return double(timestamp - zeroTimestamp(stream)) * av_q2d(stream->time_base);
}
