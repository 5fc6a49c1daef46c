/*
 * Copies a media file's packets into a new container through libavformat without decoding, after
 * an optional edit of the packets in memory. The three deleters let unique_ptr close the input,
 * close and free the output, and free the option dictionary on every early return, while errorText
 * and fail turn an error code into the message handed back. The whole source is read before the
 * output is opened, so source and target may be one file. The copy goes to a "copying-" file
 * beside the target, both contexts are closed, and only then does the copy replace the target.
 */
#include "support/PacketRewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

struct InputCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct OutputCloser
{
    void operator()(AVFormatContext *context) const
    {
        // pb stays null until avio_open succeeds, so a context freed before that has no file to
        // close.
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct DictionaryFreer
{
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};

QString errorText(const char *what, int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromUtf8(buffer);
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool PacketRewrite::rewrite(const QString &source, const QString &target, const Edit &edit, const QStringList &muxerOptions, QString *error)
{
    AVFormatContext *rawInput = nullptr;
    int result = avformat_open_input(&rawInput, QFile::encodeName(source).constData(), nullptr, nullptr);
    if (result < 0)
        return fail(error, errorText("cannot open the file to copy", result));
    std::unique_ptr<AVFormatContext, InputCloser> input(rawInput);
    if ((result = avformat_find_stream_info(input.get(), nullptr)) < 0)
        return fail(error, errorText("cannot read its streams", result));
    // The value is negative when the file has no video stream, and the edit receives it as it is.
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);

    std::vector<PacketPtr> packets;
    while (true) {
        PacketPtr packet(av_packet_alloc());
        if (!packet)
            return fail(error, QStringLiteral("out of memory"));
        result = av_read_frame(input.get(), packet.get());
        if (result == AVERROR_EOF)
            break;
        if (result < 0)
            return fail(error, errorText("cannot read a packet", result));
        packets.push_back(std::move(packet));
    }
    if (edit && !edit(packets, video, error))
        return false;

    // The copy is written under a prefixed name, so the source stays readable while it is made,
    // even when the source is the target.
    const QString partial = QFileInfo(target).dir().filePath(QStringLiteral("copying-") + QFileInfo(target).fileName());
    AVFormatContext *rawOutput = nullptr;
    result = avformat_alloc_output_context2(&rawOutput, nullptr, nullptr, QFile::encodeName(target).constData());
    if (result < 0 || !rawOutput)
        return fail(error, errorText("cannot make the copy", result));
    std::unique_ptr<AVFormatContext, OutputCloser> output(rawOutput);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream *stream = avformat_new_stream(output.get(), nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, input->streams[i]->codecpar) < 0)
            return fail(error, QStringLiteral("cannot copy stream %1").arg(i));
        // A zero tag lets the muxer choose the tag its own container uses, since the source
        // container's tag may not be valid there.
        stream->codecpar->codec_tag = 0;
        // The time base is only a request: the muxer may pick another when the header is written,
        // which is why each packet is rescaled later.
        stream->time_base = input->streams[i]->time_base;
    }
    AVDictionary *rawOptions = nullptr;
    for (const QString &option : muxerOptions) {
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        // "movflags=faststart" gives the name movflags and the value faststart; for text without
        // '=', indexOf returns -1, so the name and the value are both the whole text.
        av_dict_set(&rawOptions, option.left(equals).toUtf8().constData(), option.mid(equals + 1).toUtf8().constData(), 0);
    }
    std::unique_ptr<AVDictionary, DictionaryFreer> options(rawOptions);
    if ((result = avio_open(&output->pb, QFile::encodeName(partial).constData(), AVIO_FLAG_WRITE)) < 0)
        return fail(error, errorText("cannot write the copy", result));
    // avformat_write_header may replace the dictionary with one holding the options it did not
    // use, so the unique_ptr gives up ownership for the call and takes the returned dictionary
    // back to free it.
    rawOptions = options.release();
    result = avformat_write_header(output.get(), &rawOptions);
    options.reset(rawOptions);
    if (result < 0)
        return fail(error, errorText("cannot write its header", result));
    for (PacketPtr &packet : packets) {
        const int index = packet->stream_index;
        // Times go from the source stream's base into the base the header settled on; the indices
        // match because the streams were created in the source's order.
        av_packet_rescale_ts(packet.get(), input->streams[index]->time_base, output->streams[index]->time_base);
        if ((result = av_interleaved_write_frame(output.get(), packet.get())) < 0)
            return fail(error, errorText("cannot write a packet", result));
    }
    if ((result = av_write_trailer(output.get())) < 0)
        return fail(error, errorText("cannot finish the copy", result));
    // Both files are closed before the swap, since the source may be the target being replaced.
    output.reset();
    input.reset();
    QFile::remove(target);
    if (!QFile::rename(partial, target))
        return fail(error, QStringLiteral("cannot put the copy in place"));
    return true;
}
