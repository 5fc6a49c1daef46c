/*
 * Decodes EBML element headers from a buffer that begins at a known file offset. It also fetches
 * bytes through an AVIOContext, which readAt and segment use to parse headers straight from the
 * file. Fetching seeks the context, so callers lose its read position.
 */
#include "media/container/MatroskaElement.h"

extern "C" {
#include <libavformat/avio.h>
}

#include <limits>

std::optional<MatroskaElement> MatroskaElement::read(const QByteArray &bytes, qint64 base, qint64 at)
{
    const auto byteAt = [&](qint64 offset) -> std::optional<uchar> {
        const qint64 index = offset - base;
        if (index < 0 || index >= bytes.size())
            return std::nullopt;
        return uchar(bytes[qsizetype(index)]);
    };
    // The count of leading zero bits plus one gives the field's length: 0x1A has three leading
    // zeros, so it takes four bytes, and a zero byte gives 9.
    const auto length = [](uchar first) {
        int bytes = 1;
        while (bytes <= 8 && !(first & (0x80 >> (bytes - 1))))
            ++bytes;
        return bytes;
    };
    const std::optional<uchar> firstId = byteAt(at);
    // IDs take at most four bytes.
    if (!firstId || length(*firstId) > 4)
        return std::nullopt;
    MatroskaElement element;
    const int idLength = length(*firstId);
    for (int i = 0; i < idLength; ++i) {
        const std::optional<uchar> byte = byteAt(at + i);
        if (!byte)
            return std::nullopt;
        element.id = (element.id << 8) | *byte;
    }
    const std::optional<uchar> firstSize = byteAt(at + idLength);
    if (!firstSize || length(*firstSize) > 8)
        return std::nullopt;
    const int sizeLength = length(*firstSize);
    // The length marker bit is masked off, so a one-byte 0x82 gives a size of 2.
    quint64 size = *firstSize & (0xFF >> sizeLength);
    // An unknown size has all its data bits set, as a lone 0xFF has.
    bool unknown = size == quint64(0xFF >> sizeLength);
    for (int i = 1; i < sizeLength; ++i) {
        const std::optional<uchar> byte = byteAt(at + idLength + i);
        if (!byte)
            return std::nullopt;
        size = (size << 8) | *byte;
        unknown = unknown && *byte == 0xFF;
    }
    element.dataStart = at + idLength + sizeLength;
    if (!unknown) {
        // Rejects sizes whose end would overflow qint64.
        if (size > quint64(std::numeric_limits<qint64>::max() - element.dataStart))
            return std::nullopt;
        element.end = element.dataStart + qint64(size);
    }
    return element;
}

QByteArray MatroskaElement::bytesAt(AVIOContext *io, qint64 at, int count)
{
    if (!io || at < 0 || count <= 0 || avio_seek(io, at, SEEK_SET) != at)
        return {};
    QByteArray bytes(count, Qt::Uninitialized);
    int got = 0;
    while (got < count) {
        const int read = avio_read(io, reinterpret_cast<unsigned char *>(bytes.data() + got), count - got);
        if (read <= 0)
            break;
        got += read;
    }
    // A short read at the end of the file keeps the bytes it got.
    bytes.truncate(got);
    return bytes;
}

std::optional<MatroskaElement> MatroskaElement::readAt(AVIOContext *io, qint64 at)
{
    // The bytes begin at `at`, so `at` also serves as the base.
    return read(bytesAt(io, at, maxHeaderBytes), at, at);
}

std::optional<MatroskaElement> MatroskaElement::segment(AVIOContext *io)
{
    const std::optional<MatroskaElement> header = readAt(io, 0);
    // The segment directly follows the EBML header, so that header's size must be known.
    if (!header || header->id != ebmlId || !header->end)
        return std::nullopt;
    const std::optional<MatroskaElement> segment = readAt(io, *header->end);
    return segment && segment->id == segmentId ? segment : std::nullopt;
}

std::optional<quint64> MatroskaElement::unsignedValue(const QByteArray &bytes, qint64 base) const
{
    // Needs a known size of at most 8 bytes that lies wholly inside `bytes`; an empty element
    // reads as 0.
    if (!end || *end - dataStart > 8 || dataStart < base || *end - base > bytes.size())
        return std::nullopt;
    quint64 value = 0;
    for (qint64 at = dataStart; at < *end; ++at)
        value = (value << 8) | uchar(bytes[qsizetype(at - base)]);
    return value;
}
